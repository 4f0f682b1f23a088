/*
 * Holds the editor's open project, selection and message line as plain members that callers read
 * directly. Opening a project resets the undo history and everything tied to the former piece,
 * while an edit adds a step to that history. Messages reported by key remember the key and its
 * parameters, so they can be put into another language later.
 */
#include "editor/editor_state.h"

#include <algorithm>

namespace plivora {

EditorState::EditorState(const Translator& translator) : translator_(&translator) {
    for (const InstrumentPtr& instrument : builtInInstruments()) {
        instrumentOrder.push_back(instrument->id);
        instruments.emplace(instrument->id, instrument);
    }
    // Needs at least one built-in instrument; the first in catalogue order is the starting choice.
    instrumentId = instrumentOrder.front();
}

void EditorState::applyEdit(ProjectPtr project) {
    // An operation with nothing to do hands back the present project itself.
    if (!project || project == history.present()) return;
    history.commit(std::move(project));
    message.reset();
}

void EditorState::showMessage(MessageKind kind, std::string text) { message = Message{kind, std::move(text), {}, {}}; }

void EditorState::report(MessageKind kind, std::string key, TextParams params) {
    // The text is looked up first, because key and params are moved into the message on the next
    // line.
    std::string text = translator_->text(key, params);
    message = Message{kind, std::move(text), std::move(key), std::move(params)};
}

void EditorState::retranslateMessage() {
    if (message && !message->key.empty()) message->text = translator_->text(message->key, message->params);
}

void EditorState::select(const std::vector<int>& ids, SelectMode mode) {
    if (mode == SelectMode::Replace) {
        selection = std::set<int>(ids.begin(), ids.end());
        return;
    }
    // Toggling flips ids one by one, so an id listed twice ends as it began.
    for (int id : ids) {
        auto it = selection.find(id);
        if (it != selection.end())
            selection.erase(it);
        else
            selection.insert(id);
    }
}

void EditorState::openProject(ProjectPtr project, std::string name, std::optional<std::string> path) {
    if (!project) return;
    ++openCount;
    // The count and the instrument id are read before the project pointer is moved into the
    // history. A project without an instrument keeps the current choice.
    std::size_t count = project->notes.size();
    std::string id = project->instrument ? project->instrument->id : instrumentId;
    savedProject = project;
    history.reset(std::move(project));
    selection.clear();
    registerBar.reset();
    fileName = std::move(name);
    filePath = std::move(path);
    instrumentId = std::move(id);
    report(MessageKind::Info, "opened", {{"count", std::to_string(count)}});
}

void EditorState::setPxPerBeat(double value) { prefs.pxPerBeat = std::clamp(value, kMinPxPerBeat, kMaxPxPerBeat); }

// With 480 ticks per quarter the grid is 120 ticks; without a project kPpq stands in.
int EditorState::grid() const { return (project() ? project()->ppq : kPpq) / 4; }

}  // namespace plivora
