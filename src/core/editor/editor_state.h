#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/project_history.h"
#include "editor/translator.h"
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

// The staves-and-hands dialog is open for this project.
struct PendingSources {
    ProjectPtr project;
    bool importing = false;
    std::string name;
};

// The one editor object: the undo history of immutable projects, the
// selection, the view preferences and the message line. Only the interface
// thread touches it.
class EditorState {
public:
    static constexpr double kMinPxPerBeat = 12;
    static constexpr double kMaxPxPerBeat = 240;

    // `translator` must outlive the state; it gives every text the state shows.
    explicit EditorState(const Translator& translator);

    ProjectHistory history;
    // The project as it was last opened or saved: anything else is unsaved.
    ProjectPtr savedProject;
    std::string fileName;
    std::optional<std::string> filePath;
    std::string instrumentId;
    std::set<int> selection;
    std::optional<RegisterBar> registerBar;
    std::optional<Message> message;
    ViewPreferences prefs;
    std::optional<PendingSources> pendingSources;
    // The file a LilyPond import is running for: the window shows the run and
    // offers to stop it.
    std::optional<std::string> importing;
    bool fingeringOpen = false;
    bool infoOpen = false;
    bool libraryOpen = false;
    bool accompanyOpen = false;
    bool printOpen = false;
    std::optional<ExportKind> exportAfterInfo;
    int openCount = 0;
    std::map<std::string, InstrumentPtr> instruments;  // built once at start
    std::vector<std::string> instrumentOrder;          // catalogue order of `instruments`

    const ProjectPtr& project() const { return history.present(); }
    // A dialog or a LilyPond run waits for the user: opening another file
    // or saving must wait too.
    bool busy() const {
        return pendingSources || infoOpen || fingeringOpen || libraryOpen || accompanyOpen || printOpen || importing;
    }
    bool hasUnsavedChanges() const { return project() && project() != savedProject; }
    const Translator& translator() const { return *translator_; }

    // Commits the edit and clears the message line. A null project, or the
    // present one itself (an edit that produced nothing new), changes nothing
    // and keeps the message.
    void applyEdit(ProjectPtr project);
    void showMessage(MessageKind kind, std::string text);
    // Shows the text of `key` in the interface language.
    void report(MessageKind kind, std::string key, TextParams params = {});
    // The message given by key, in the language now in force.
    void retranslateMessage();
    void select(const std::vector<int>& ids, SelectMode mode);
    // The common last step of every open and import.
    void openProject(ProjectPtr project, std::string name, std::optional<std::string> path);
    void undo() { history.undo(); }
    void redo() { history.redo(); }
    void setPxPerBeat(double value);
    // The snapping grid: a sixteenth note of the present project.
    int grid() const;

private:
    const Translator* translator_;
};

}  // namespace plivora
