/*
 * Runs each operation on the editor's state and then turns the changes the state has collected
 * into signals. The methods share one path: change the state, take its changes, emit one signal
 * per kind. The playhead is kept outside the state and signals for itself. A progress report from
 * the state starts a busy cursor that lasts until the next round of signals has been delivered.
 */
#include "app/shell/editor_controller.h"

#include "app/shell/busy_cursor.h"

namespace plivora::app {

EditorController::EditorController(Translator translator, QObject* parent)
    : QObject(parent), translator_(std::move(translator)), state_(translator_) {
    state_.setProgressShown([this](std::size_t done, std::size_t total) {
        // Only the first report of a piece of work makes the cursor; later ones find it and just
        // pass their numbers on.
        if (!working_) working_ = std::make_unique<BusyCursor>();
        emit workProgressed(done, total);
    });
}

EditorController::~EditorController() = default;

QString EditorController::text(std::string_view key, const TextParams& params) const {
    return QString::fromStdString(translator_.text(key, params));
}

std::shared_ptr<const ProjectDerived> EditorController::derived() {
    return state_.project() ? derived_.of(state_.project()) : nullptr;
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
    emit languageChanged();
    // Every text is shown again, the message line's too.
    tell(state_.takeChanges() | Changes::Message);
}

void EditorController::setPlayhead(std::optional<Tick> tick) {
    // Setting the same tick again emits nothing, so the views are not redrawn for it.
    if (tick == playhead_) return;
    playhead_ = tick;
    emit playheadChanged();
}

void EditorController::update(const std::function<void(EditorState&)>& change) {
    // A command may arrange or export a long piece before it returns.
    BusyCursor busy;
    // `busy` lives until the function returns, so the cursor also covers the redrawing done by the
    // slots that `changed()` calls.
    change(state_);
    changed();
}

void EditorController::changed() { tell(state_.takeChanges()); }

void EditorController::tell(Changes changes) {
    if (changes.has(Changes::Project)) emit projectChanged();
    if (changes.has(Changes::Selection)) emit selectionChanged();
    if (changes.has(Changes::Message)) emit messageChanged();
    if (changes.has(Changes::View)) emit viewChanged();
    if (changes.has(Changes::Dialog)) emit dialogChanged();
    // The views have drawn from the new project: the work is done.
    if (working_) {
        // This is reached even when no change was reported, so any call of `changed()` ends the
        // work. The cursor goes first, and slots of `workEnded` run without it.
        working_.reset();
        emit workEnded();
    }
}

}  // namespace plivora::app
