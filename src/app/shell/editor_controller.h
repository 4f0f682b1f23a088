#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/state/derived_data.h"
#include "editor/state/editor_state.h"
#include "editor/state/translator.h"

namespace plivora::app {

class BusyCursor;

// Owns the editor's state; every change goes through it, and it tells what
// the state's operations report as changed, so each widget redraws only what
// its signal concerns:
// - projectChanged: the present project, the file's name and path, an open,
//   an import under way;
// - selectionChanged: the selected notes, the bar whose register is edited;
// - playheadChanged: where playback is;
// - messageChanged: the message line;
// - languageChanged: every visible text (each widget's retranslate());
// - viewChanged: the view preferences (zoom, names, chord style, octave
//   numbering, orientation, the toolbar's instrument and left-hand system);
// - dialogChanged: a dialog opens or closes;
// - workProgressed, workEnded: long work on the interface thread (opening,
//   arranging, exporting) has come so far, with the busy cursor; it ended
//   with the changes told after it.
class EditorController : public QObject {
    Q_OBJECT
public:
    explicit EditorController(Translator translator, QObject* parent = nullptr);
    ~EditorController() override;

    const EditorState& state() const { return state_; }
    const ProjectPtr& project() const { return state_.project(); }
    const Translator& translator() const { return translator_; }
    QString text(std::string_view key, const TextParams& params = {}) const;
    // What the views read from the present project, computed once per project
    // value; null without a project.
    std::shared_ptr<const ProjectDerived> derived();
    std::optional<Tick> playhead() const { return playhead_; }

    void applyEdit(ProjectPtr project);
    void undo();
    void redo();
    void openProject(ProjectPtr project, std::string name, std::optional<std::string> path);
    void select(const std::vector<int>& ids, SelectMode mode);
    void showMessage(MessageKind kind, std::string text);
    // Switches every text to the language (one the translator has) and
    // hands the choice to the store, which keeps it for the next start.
    void setLanguage(const std::string& code);
    void setLanguageStore(std::function<void(const std::string&)> store) { storeLanguage_ = std::move(store); }
    void setPlayhead(std::optional<Tick> tick);

    // Any other change of the state: `change` runs its operations, then what
    // they changed is told. Workflows that answer later (opening a file) hold
    // the state's guard and call `changed()` when they have changed it.
    void update(const std::function<void(EditorState&)>& change);
    void changed();
    // The derived data of any project value, cached.
    DerivedData& derivedCache() { return derived_; }

signals:
    void projectChanged();
    void selectionChanged();
    void playheadChanged();
    void messageChanged();
    void languageChanged();
    void viewChanged();
    void dialogChanged();
    // `done` of `total` steps, or a total of 0 while how far is not known.
    // Connected widgets paint what they show at once: the event loop is not
    // back before the work ends.
    void workProgressed(std::size_t done, std::size_t total);
    void workEnded();

private:
    // Emits the signal of each change.
    void tell(Changes changes);

    Translator translator_;
    EditorState state_;
    DerivedData derived_;
    std::optional<Tick> playhead_;
    std::function<void(const std::string&)> storeLanguage_;
    // The busy cursor of the work under way, if any.
    std::unique_ptr<BusyCursor> working_;
};

}  // namespace plivora::app
