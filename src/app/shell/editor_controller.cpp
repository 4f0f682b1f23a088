#include "app/shell/editor_controller.h"

namespace plivora::app {

EditorController::EditorController(Translator translator, QObject* parent)
    : QObject(parent), translator_(std::move(translator)), state_(translator_), seen_(seenOf(state_)) {}

QString EditorController::text(std::string_view key, const TextParams& params) const {
    return QString::fromStdString(translator_.text(key, params));
}

const ProjectDerived* EditorController::derived() {
    return state_.project() ? &derived_.of(state_.project()) : nullptr;
}

void EditorController::applyEdit(ProjectPtr project) {
    state_.applyEdit(std::move(project));
    changed();
}

void EditorController::undo() {
    state_.undo();
    changed();
}

void EditorController::redo() {
    state_.redo();
    changed();
}

void EditorController::openProject(ProjectPtr project, std::string name, std::optional<std::string> path) {
    state_.openProject(std::move(project), std::move(name), std::move(path));
    changed();
}

void EditorController::select(const std::vector<int>& ids, SelectMode mode) {
    state_.select(ids, mode);
    changed();
}

void EditorController::showMessage(MessageKind kind, std::string text) {
    state_.showMessage(kind, std::move(text));
    changed();
}

void EditorController::setLanguage(const std::string& code) {
    if (code == translator_.language() || !translator_.hasLanguage(code)) return;
    translator_.setLanguage(code);
    if (storeLanguage_) storeLanguage_(code);
    state_.retranslateMessage();
    seen_.message = state_.message;
    emit languageChanged();
    emit messageChanged();
}

void EditorController::setPlayhead(std::optional<Tick> tick) {
    if (tick == playhead_) return;
    playhead_ = tick;
    emit playheadChanged();
}

void EditorController::update(const std::function<void(EditorState&)>& change) {
    change(state_);
    changed();
}

EditorController::Seen EditorController::seenOf(const EditorState& s) {
    return {s.project(),
            s.savedProject,
            s.fileName,
            s.filePath,
            s.openCount,
            s.importing,
            {s.pendingSources.has_value(), s.infoOpen, s.fingeringOpen, s.libraryOpen, s.accompanyOpen, s.printOpen},
            s.selection,
            s.registerBar,
            s.message,
            s.prefs,
            s.instrumentId};
}

void EditorController::changed() {
    Seen now = seenOf(state_);
    const Seen before = std::exchange(seen_, now);
    if (now.project != before.project || now.saved != before.saved || now.fileName != before.fileName ||
        now.filePath != before.filePath || now.openCount != before.openCount || now.importing != before.importing)
        emit projectChanged();
    if (now.selection != before.selection || now.registerBar != before.registerBar) emit selectionChanged();
    if (now.message != before.message) emit messageChanged();
    if (now.prefs != before.prefs || now.instrumentId != before.instrumentId) emit viewChanged();
    if (now.dialogs != before.dialogs) emit dialogChanged();
}

}  // namespace plivora::app
