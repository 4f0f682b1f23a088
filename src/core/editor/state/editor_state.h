#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/progress.h"
#include "editor/state/project_history.h"
#include "editor/state/translator.h"
#include "instrument/instrument.h"
#include "instrument/names.h"
#include "project/project.h"

namespace plivora {

enum class MessageKind { Info, Error };

// The message line: one message at a time, already translated. A message
// given by key is translated again when the language changes.
struct Message {
    MessageKind kind = MessageKind::Info;
    std::string text;
    std::string key{};
    TextParams params{};
    // The same message as far as the line shows it.
    friend bool operator==(const Message& a, const Message& b) { return a.kind == b.kind && a.text == b.text; }
};

enum class InstrumentView { Front, Player };
enum class SelectMode { Replace, Toggle };
enum class ExportKind { File, Library };

struct RegisterBar {
    Hand hand = Hand::R;
    int bar = 1;
    friend bool operator==(const RegisterBar&, const RegisterBar&) = default;
};

// How the views show the piece: they live as long as the window.
struct ViewPreferences {
    InstrumentView view = InstrumentView::Front;
    OctaveNumbering octaves = OctaveNumbering::Ordinal;
    NoteNames names = NoteNames::Letters;
    ChordStyle chords = ChordStyle::Standard;
    LeftSystem leftSystem = LeftSystem::Auto;  // given to the next import
    double pxPerBeat = 48;                     // the zoom of roll, lane and staff
    friend bool operator==(const ViewPreferences&, const ViewPreferences&) = default;
};

// The dialogs of the editor, each with what it is open for. At most one is
// open at a time; a new dialog is one more alternative of `OpenDialog`.
namespace dialog {
// Staves and hands: the sources of `project` get their hands.
struct Sources {
    ProjectPtr project;
    bool importing = false;  // an import waits for it; otherwise the present project changes
    std::string name;
};
// The piece's title, composer and so on; an export may wait for it.
struct ScoreInfo {
    std::optional<ExportKind> exportAfter;
};
struct Fingering {};
struct Library {};
struct Accompany {};
struct PrintSettings {};
}  // namespace dialog

using OpenDialog = std::variant<std::monostate, dialog::Sources, dialog::ScoreInfo, dialog::Fingering, dialog::Library,
                                dialog::Accompany, dialog::PrintSettings>;

// What an operation of the state changed, one flag per kind of change the
// window redraws for.
class Changes {
public:
    enum Flag : unsigned {
        Project = 1u << 0,    // the present project, the saved one, the file's name and path, an import
        Selection = 1u << 1,  // the selected notes, the bar whose register is edited
        Message = 1u << 2,    // the message line
        View = 1u << 3,       // the view preferences, the toolbar's instrument
        Dialog = 1u << 4,     // a dialog opened or closed
    };

    constexpr Changes() = default;
    constexpr Changes(Flag flag) : bits_(flag) {}  // NOLINT: a flag is a set of one

    constexpr bool has(Flag flag) const { return (bits_ & flag) != 0; }
    constexpr bool none() const { return bits_ == 0; }
    constexpr Changes& operator|=(Changes other) {
        bits_ |= other.bits_;
        return *this;
    }
    friend constexpr Changes operator|(Changes a, Changes b) { return a |= b; }
    friend constexpr Changes operator|(Changes::Flag a, Changes::Flag b) { return Changes(a) | Changes(b); }
    friend constexpr bool operator==(Changes, Changes) = default;

private:
    unsigned bits_ = 0;
};

// The one editor object: the undo history of immutable projects, the
// selection, the view preferences, the open dialog and the message line.
// Only the interface thread touches it, and only through its operations:
// each returns what it changed and adds it to the changes not yet taken, so
// that a command made of several operations reports them all.
class EditorState {
public:
    static constexpr double kMinPxPerBeat = 12;
    static constexpr double kMaxPxPerBeat = 240;

    // `translator` must outlive the state; it gives every text the state shows.
    explicit EditorState(const Translator& translator);
    EditorState(const EditorState&) = delete;
    EditorState& operator=(const EditorState&) = delete;

    // --- what the state holds
    const ProjectHistory& history() const { return history_; }
    const ProjectPtr& project() const { return history_.present(); }
    // The project as it was last opened or saved: anything else is unsaved.
    const ProjectPtr& savedProject() const { return savedProject_; }
    const std::string& fileName() const { return fileName_; }
    const std::optional<std::string>& filePath() const { return filePath_; }
    // The toolbar's instrument: the next open or import is for it.
    const std::string& instrumentId() const { return instrumentId_; }
    const std::set<int>& selection() const { return selection_; }
    const std::optional<RegisterBar>& registerBar() const { return registerBar_; }
    const std::optional<Message>& message() const { return message_; }
    const ViewPreferences& prefs() const { return prefs_; }
    const OpenDialog& dialog() const { return dialog_; }
    // The open dialog if it is a `D`, else null.
    template <class D>
    const D* dialogAs() const {
        return std::get_if<D>(&dialog_);
    }
    // The export that waits for the score-info dialog, if that is open for one.
    std::optional<ExportKind> exportAfterInfo() const {
        const dialog::ScoreInfo* info = dialogAs<dialog::ScoreInfo>();
        return info ? info->exportAfter : std::nullopt;
    }
    // The file a LilyPond import is running for: the window shows the run and
    // offers to stop it.
    const std::optional<std::string>& importing() const { return importing_; }
    // How many projects were opened so far: the window learns of each open.
    int openCount() const { return openCount_; }
    const std::map<std::string, InstrumentPtr>& instruments() const { return instruments_; }
    const std::vector<std::string>& instrumentOrder() const { return instrumentOrder_; }  // catalogue order

    // A dialog or a LilyPond run waits for the user: opening another file
    // or saving must wait too.
    bool busy() const { return !std::holds_alternative<std::monostate>(dialog_) || importing_; }
    bool hasUnsavedChanges() const { return project() && project() != savedProject_; }
    const Translator& translator() const { return *translator_; }
    // The snapping grid: a sixteenth note of the present project.
    int grid() const;

    // --- the operations
    // Commits the edit and clears the message line. A null project, or the
    // present one itself (an edit that produced nothing new), changes nothing
    // and keeps the message.
    Changes applyEdit(ProjectPtr project);
    Changes undo();
    Changes redo();
    // The common last step of every open and import.
    Changes openProject(ProjectPtr project, std::string name, std::optional<std::string> path);
    // `saved` was written to `path`: it is the file's project from now on.
    Changes markSaved(ProjectPtr saved, const std::string& path);
    // A LilyPond run starts for the file `name`, or ends.
    Changes startImport(std::string name);
    Changes finishImport();

    Changes select(const std::vector<int>& ids, SelectMode mode);
    Changes setRegisterBar(std::optional<RegisterBar> bar);

    Changes showMessage(MessageKind kind, std::string text);
    // Shows the text of `key` in the interface language.
    Changes report(MessageKind kind, std::string key, TextParams params = {});
    Changes clearMessage();
    // The message given by key, in the language now in force.
    Changes retranslateMessage();

    Changes setPxPerBeat(double value);
    Changes setPreferences(const ViewPreferences& prefs);
    Changes setLeftSystem(LeftSystem system);
    // The toolbar's instrument (an opened project may bring one outside the catalogue).
    Changes setInstrument(const std::string& instrumentId);
    // One more instrument to choose from; the catalogue is built at start.
    Changes addInstrument(InstrumentPtr instrument);

    // Opens `dialog` in place of any open one.
    Changes openDialog(OpenDialog dialog);
    Changes closeDialog();

    // Long work on the interface thread (opening, arranging, exporting) tells
    // how far it has come through `progress`; the window shows it at once, as
    // the event loop is not back before the work ends. It changes nothing the
    // state holds. Nobody listens unless `setProgressShown` was called.
    void setProgressShown(ProgressReport shown) { progress_ = std::move(shown); }
    const ProgressReport& progress() const { return progress_; }
    // Work starts whose extent is not known.
    void showWorking() const { tellProgress(progress_, 0, 0); }

    // The changes made since they were last taken.
    Changes takeChanges() { return std::exchange(pending_, Changes{}); }

    // A hold on the state for an answer that comes later (a file dialog, a
    // LilyPond run, the library): it finds the state only while the state lives.
    class Guard {
    public:
        // The state, or null once it is gone.
        EditorState* get() const { return alive_.expired() ? nullptr : state_; }
        explicit operator bool() const { return get() != nullptr; }

    private:
        friend class EditorState;
        Guard(EditorState* state, std::weak_ptr<void> alive) : state_(state), alive_(std::move(alive)) {}
        EditorState* state_;
        std::weak_ptr<void> alive_;
    };
    Guard guard() { return Guard(this, alive_); }

private:
    // Adds `changes` to those not yet taken, and hands them back.
    Changes record(Changes changes) {
        pending_ |= changes;
        return changes;
    }

    const Translator* translator_;
    ProjectHistory history_;
    ProjectPtr savedProject_;
    std::string fileName_;
    std::optional<std::string> filePath_;
    std::string instrumentId_;
    std::set<int> selection_;
    std::optional<RegisterBar> registerBar_;
    std::optional<Message> message_;
    ViewPreferences prefs_;
    OpenDialog dialog_;
    std::optional<std::string> importing_;
    int openCount_ = 0;
    std::map<std::string, InstrumentPtr> instruments_;
    std::vector<std::string> instrumentOrder_;
    Changes pending_;
    ProgressReport progress_;
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

}  // namespace plivora
