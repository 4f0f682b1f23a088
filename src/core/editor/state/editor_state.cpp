/*
 * Keeps the editor's state behind methods that return which parts changed. Most setters compare
 * the new value with the held one and return an empty Changes when they match; otherwise they
 * store it and pass the matching flags through record. Larger operations such as openProject call
 * the smaller setters and combine their flags, so one return value covers the whole step.
 */
#include "editor/state/editor_state.h"

#include <algorithm>

#include "base/file_names.h"

namespace plivora {

EditorState::EditorState(const Translator& translator) : translator_(&translator) {
    for (const InstrumentPtr& instrument : builtInInstruments()) {
        instrumentOrder_.push_back(instrument->id);
        instruments_.emplace(instrument->id, instrument);
    }
    instrumentId_ = instrumentOrder_.front();
}

Changes EditorState::applyEdit(ProjectPtr project) {
    // An operation with nothing to do hands back the present project itself.
    if (!project || project == history_.present()) return {};
    history_.commit(std::move(project));
    // The Message flag is included only if there was a message to clear.
    return record(Changes::Project | clearMessage());
}

Changes EditorState::undo() {
    // Checked first, so that an undo with nothing to go back to reports no change.
    if (!history_.canUndo()) return {};
    history_.undo();
    return record(Changes::Project);
}

Changes EditorState::redo() {
    if (!history_.canRedo()) return {};
    history_.redo();
    return record(Changes::Project);
}

Changes EditorState::openProject(ProjectPtr project, std::string name, std::optional<std::string> path) {
    if (!project) return {};
    ++openCount_;
    // Read now, because the pointer is moved into the history before the message is made.
    std::size_t count = project->notes.size();
    Changes changes = Changes::Project;
    // A project without an instrument leaves the current choice as it is.
    if (project->instrument) changes |= setInstrument(project->instrument->id);
    // The saved project and the history's present one become the same object, which is how a
    // freshly opened project counts as saved.
    savedProject_ = project;
    history_.reset(std::move(project));
    changes |= select({}, SelectMode::Replace);
    changes |= setRegisterBar(std::nullopt);
    fileName_ = std::move(name);
    filePath_ = std::move(path);
    changes |= report(MessageKind::Info, "opened", {{"count", std::to_string(count)}});
    return record(changes);
}

Changes EditorState::markSaved(ProjectPtr saved, const std::string& path) {
    // This is the project the caller passes in, which need not be the one now present in the
    // history.
    savedProject_ = std::move(saved);
    filePath_ = path;
    fileName_ = baseName(path);
    return record(Changes::Project);
}

Changes EditorState::startImport(std::string name) {
    // Starting again under the same name is no change; another name replaces the one held.
    if (importing_ == name) return {};
    importing_ = std::move(name);
    return record(Changes::Project);
}

Changes EditorState::finishImport() {
    if (!importing_) return {};
    importing_.reset();
    return record(Changes::Project);
}

Changes EditorState::select(const std::vector<int>& ids, SelectMode mode) {
    std::set<int> selection;
    if (mode == SelectMode::Replace) {
        selection = std::set<int>(ids.begin(), ids.end());
    } else {
        // Toggling works on a copy, so the result can be compared with the old selection. Toggling
        // the same id twice in one call therefore reports nothing.
        selection = selection_;
        for (int id : ids) {
            auto it = selection.find(id);
            if (it != selection.end())
                selection.erase(it);
            else
                selection.insert(id);
        }
    }
    if (selection == selection_) return {};
    selection_ = std::move(selection);
    return record(Changes::Selection);
}

Changes EditorState::setRegisterBar(std::optional<RegisterBar> bar) {
    if (bar == registerBar_) return {};
    registerBar_ = bar;
    return record(Changes::Selection);
}

Changes EditorState::showMessage(MessageKind kind, std::string text) {
    Message message{kind, std::move(text), {}, {}};
    // Compared before the move below empties the new message. The message is stored even when it
    // looks the same, since its key and parameters may differ and a later translation uses them.
    const bool same = message_ == message;
    message_ = std::move(message);
    return same ? Changes{} : record(Changes::Message);
}

Changes EditorState::report(MessageKind kind, std::string key, TextParams params) {
    // The lookup must come before key and params are moved into the message.
    std::string text = translator_->text(key, params);
    Message message{kind, std::move(text), std::move(key), std::move(params)};
    const bool same = message_ == message;
    message_ = std::move(message);
    return same ? Changes{} : record(Changes::Message);
}

Changes EditorState::clearMessage() {
    if (!message_) return {};
    message_.reset();
    return record(Changes::Message);
}

Changes EditorState::retranslateMessage() {
    // A message shown as plain text has no key and stays in the language it was given in.
    if (!message_ || message_->key.empty()) return {};
    std::string text = translator_->text(message_->key, message_->params);
    if (text == message_->text) return {};
    message_->text = std::move(text);
    return record(Changes::Message);
}

Changes EditorState::setPxPerBeat(double value) {
    ViewPreferences prefs = prefs_;
    prefs.pxPerBeat = std::clamp(value, kMinPxPerBeat, kMaxPxPerBeat);
    return setPreferences(prefs);
}

Changes EditorState::setPreferences(const ViewPreferences& prefs) {
    ViewPreferences kept = prefs;
    // Clamping comes before the comparison, so asking for a zoom beyond the limit while already at
    // it reports no change.
    kept.pxPerBeat = std::clamp(kept.pxPerBeat, kMinPxPerBeat, kMaxPxPerBeat);
    if (kept == prefs_) return {};
    prefs_ = kept;
    return record(Changes::View);
}

Changes EditorState::setLeftSystem(LeftSystem system) {
    // Starts from a copy of the present preferences, so the other settings survive and
    // setPreferences decides whether anything changed.
    ViewPreferences prefs = prefs_;
    prefs.leftSystem = system;
    return setPreferences(prefs);
}

Changes EditorState::setInstrument(const std::string& instrumentId) {
    if (instrumentId == instrumentId_) return {};
    instrumentId_ = instrumentId;
    return record(Changes::View);
}

Changes EditorState::addInstrument(InstrumentPtr instrument) {
    if (!instrument) return {};
    // A known id keeps its place in the order while its definition is replaced; a new id goes to
    // the end.
    if (!instruments_.count(instrument->id)) instrumentOrder_.push_back(instrument->id);
    instruments_[instrument->id] = std::move(instrument);
    return record(Changes::View);
}

Changes EditorState::openDialog(OpenDialog dialog) {
    // The same dialog with another errand stays where it is.
    const bool other = dialog.index() != dialog_.index();
    dialog_ = std::move(dialog);
    return other ? record(Changes::Dialog) : Changes{};
}

// The empty alternative stands for no dialog, so closing when none is open reports nothing.
Changes EditorState::closeDialog() { return openDialog(std::monostate{}); }

// A quarter of a beat in whole ticks: 480 per beat gives 120.
int EditorState::grid() const { return (project() ? project()->ppq : kPpq) / 4; }

}  // namespace plivora
