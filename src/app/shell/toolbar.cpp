/*
 * Builds the toolbar's three groups of controls and keeps them in step with the editor. Clicks
 * travel outwards in two ways: file and export commands are emitted as signals for the owner to
 * carry out, while the rest call the EditorController, mostly through update() with a function on
 * the state. Changes come back through its signals: retranslate ends in showState, and showState
 * ends in showSettings, so each wider refresh includes the narrower ones. The widgets are made
 * once, and refreshes that set a list's value block its signals so they are not taken for a user's
 * choice.
 */
#include "app/shell/toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

#include <map>

#include "app/platform/recent_files_store.h"
#include "app/shell/dropdown_menu.h"
#include "app/shell/icons.h"
#include "app/shell/standard_keys.h"
#include "app/shell/style.h"
#include "app/shell/toolbar_layout.h"
#include "editor/state/languages.h"
#include "editor/workflows/accompany_command.h"
#include "editor/workflows/make_playable.h"
#include "editor/workflows/print_settings_command.h"
#include "editor/workflows/toolbar_commands.h"
#include "instrument/display_name.h"

namespace plivora::app {

namespace {

// Returns the new box and hands its layout back through the reference, overwriting whatever
// pointer the caller passed in.
QWidget* group(QWidget* parent, QHBoxLayout*& layout) {
    auto* box = new QWidget(parent);
    layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return box;
}

// The layout must already be installed on a widget, because that widget becomes the button's
// parent and owner.
QPushButton* button(const char* name, QHBoxLayout* layout) {
    auto* b = new QPushButton(layout->parentWidget());
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);  // keys stay with the window's shortcuts
    layout->addWidget(b);
    return b;
}

// A command everyone knows by its picture; its words are in the tooltip.
QPushButton* iconButton(const char* name, const char* icon, QHBoxLayout* layout) {
    // The true value set on "icon" matches the style sheet's [icon="true"] rule, which fixes the
    // width at 32px.
    QPushButton* b = button(name, layout);
    b->setIcon(themedIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setProperty("icon", true);
    return b;
}

// Takes any QLayout, so it serves the wrapping settings row as well as the entries of a drop-down
// panel. AdjustToContents lets the list change width when its texts are translated. Unlike
// button(), it leaves the focus policy alone.
QComboBox* list(const char* name, QLayout* layout) {
    auto* c = new QComboBox(layout->parentWidget());
    c->setObjectName(name);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(c);
    return c;
}

// Sets the list's texts in place, keeping its items and its value.
void setTexts(QComboBox* list, const QStringList& texts) {
    // Texts are matched to items by position, so they must come in the order the items were added.
    // If the counts differ, the surplus texts or items are left as they are.
    QSignalBlocker quiet(list);
    for (int i = 0; i < texts.size() && i < list->count(); ++i) list->setItemText(i, texts[i]);
}

// findData gives -1 for a value that is not in the list; max turns that into 0, so the first item
// is shown instead of a blank.
void selectData(QComboBox* list, const QVariant& value) {
    QSignalBlocker quiet(list);
    list->setCurrentIndex(std::max(0, list->findData(value)));
}

// Adds items with data but no text; retranslate supplies the words later. The data is a plain int,
// so selectData must be given the enum cast to int as well.
template <class Enum>
void fill(QComboBox* list, std::initializer_list<Enum> values) {
    for (Enum v : values) list->addItem(QString(), static_cast<int>(v));
}

}  // namespace

// The groups are built before anything is connected to the editor, because the refresh methods use
// the widgets of all three. The closing retranslate gives the controls their first texts, enabled
// states and values.
Toolbar::Toolbar(EditorController& editor, QWidget* parent) : QFrame(parent), editor_(editor) {
    setObjectName("toolbar");
    auto* layout = new ToolbarLayout(this, 16, 8);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(buildFiles());
    layout->addWidget(buildEditing());
    layout->addWidget(buildSettings());
    connect(&editor_, &EditorController::projectChanged, this, &Toolbar::showState);
    connect(&editor_, &EditorController::viewChanged, this, &Toolbar::showSettings);
    connect(&editor_, &EditorController::languageChanged, this, &Toolbar::retranslate);
    retranslate();
}

QString Toolbar::text(const char* key) const { return editor_.text(key); }

// Only the print settings act on the editor from here; the other commands emit a request. Save and
// Save As share one signal, with true meaning that a new place is asked for.
QWidget* Toolbar::buildFiles() {
    QHBoxLayout* row = nullptr;
    QWidget* box = group(this, row);
    open_ = iconButton("openButton", "document-open", row);
    open_->setProperty("primary", true);
    connect(open_, &QPushButton::clicked, this, &Toolbar::openRequested);
    recent_ = iconButton("recentButton", "document-open-recent", row);
    // Replaces the true set by iconButton, so the sheet's 42px rule with extra padding on the
    // right applies, leaving room for the menu arrow.
    recent_->setProperty("icon", "menu");
    // setMenu does not take ownership, so the button is made the menu's parent to have it deleted
    // with the button.
    recentMenu_ = new QMenu(recent_);
    recentMenu_->setObjectName("recentMenu");
    recent_->setMenu(recentMenu_);
    // Read when it opens: files used in another window count, gone ones drop out.
    connect(recentMenu_, &QMenu::aboutToShow, this, &Toolbar::fillRecentFiles);
    save_ = iconButton("saveButton", "document-save", row);
    connect(save_, &QPushButton::clicked, this, [this] { emit saveRequested(false); });
    saveAs_ = iconButton("saveAsButton", "document-save-as", row);
    connect(saveAs_, &QPushButton::clicked, this, [this] { emit saveRequested(true); });

    exportMenu_ = new DropdownMenu(DropdownMenu::Entries::Stacked, box);
    exportMenu_->setObjectName("exportMenu");
    exportMenu_->setFocusPolicy(Qt::NoFocus);
    exportFile_ = exportMenu_->addCommand("exportFile", [this] { emit exportForPlayerRequested(ExportKind::File); });
    exportLibrary_ =
        exportMenu_->addCommand("exportLibrary", [this] { emit exportForPlayerRequested(ExportKind::Library); });
    row->addWidget(exportMenu_);

    scoreMenu_ = new DropdownMenu(DropdownMenu::Entries::SideBySide, box);
    scoreMenu_->setObjectName("exportScoreMenu");
    scoreMenu_->setFocusPolicy(Qt::NoFocus);
    exportMusicXml_ =
        scoreMenu_->addCommand("exportMusicXml", [this] { emit exportScoreRequested(SaveKind::MusicXml); });
    exportPdf_ = scoreMenu_->addCommand("exportPdf", [this] { emit exportScoreRequested(SaveKind::Pdf); });
    exportWav_ = scoreMenu_->addCommand("exportWav", [this] { emit exportScoreRequested(SaveKind::Wav); });
    exportFlac_ = scoreMenu_->addCommand("exportFlac", [this] { emit exportScoreRequested(SaveKind::Flac); });
    printSettings_ = scoreMenu_->addCommand("printSettings", [this] { editor_.update(openPrintSettings); });
    row->addWidget(scoreMenu_);
    return box;
}

// Runs each time the menu is about to show. clear() deletes the entries of the last opening and
// their connections with them, so nothing piles up. With no files, a single disabled entry says
// so.
void Toolbar::fillRecentFiles() {
    recentMenu_->clear();
    const std::vector<std::string> files = recentFilesOnDisk();
    if (files.empty()) recentMenu_->addAction(text("recentNone"))->setEnabled(false);
    int number = 0;
    for (const std::string& file : files) {
        const QString path = QString::fromStdString(file);
        // A single & in a menu text marks the shortcut letter, so it is doubled to be shown: "A&B"
        // becomes "A&&B". The name is also the last argument filled in below, so a % in it is not
        // taken for a marker.
        QString name = QFileInfo(path).fileName().replace('&', "&&");
        // The first nine take their number as the key to press.
        QAction* entry = recentMenu_->addAction(++number <= 9 ? QString("&%1  %2").arg(number).arg(name) : name);
        entry->setToolTip(path);
        entry->setStatusTip(path);
        // The path is captured by value, since the loop's variable is gone by the time the entry
        // is chosen.
        connect(entry, &QAction::triggered, this, [this, path] { emit recentFileChosen(path); });
    }
    // Menus do not show the tooltips of their entries unless asked; here they carry the full path.
    recentMenu_->setToolTipsVisible(true);
}

// Undo and redo go straight to the controller, while the other commands pass a function for
// update() to run on the state.
QWidget* Toolbar::buildEditing() {
    QHBoxLayout* row = nullptr;
    QWidget* box = group(this, row);
    undo_ = iconButton("undoButton", "edit-undo", row);
    connect(undo_, &QPushButton::clicked, &editor_, &EditorController::undo);
    redo_ = iconButton("redoButton", "edit-redo", row);
    connect(redo_, &QPushButton::clicked, &editor_, &EditorController::redo);
    rearrange_ = button("rearrangeButton", row);
    connect(rearrange_, &QPushButton::clicked, this, [this] { editor_.update(rearrangeCommand); });
    makePlayable_ = button("makePlayableButton", row);
    connect(makePlayable_, &QPushButton::clicked, this, [this] {
        // The project is checked again inside the update, so the command does nothing without one
        // even if it is triggered while the button is enabled.
        editor_.update([](EditorState& s) {
            if (s.project()) makePlayableCommand(s);
        });
    });
    // The dialogs that set up the arrangement, used now and then.
    arrangement_ = new DropdownMenu(DropdownMenu::Entries::Stacked, box);
    arrangement_->setObjectName("arrangementMenu");
    arrangement_->setFocusPolicy(Qt::NoFocus);
    staves_ = arrangement_->addCommand("stavesButton", [this] { editor_.update(openStavesDialog); });
    // The dialog is opened by changing the editor state, not by creating a window here, and only
    // when there is a project.
    fingering_ = arrangement_->addCommand("fingeringButton", [this] {
        editor_.update([](EditorState& s) {
            if (s.project()) s.openDialog(dialog::Fingering{});
        });
    });
    accompany_ = arrangement_->addCommand("accompanyButton", [this] { editor_.update(openAccompanyDialog); });
    info_ = arrangement_->addCommand("infoButton", [this] {
        editor_.update([](EditorState& s) {
            if (s.project()) s.openDialog(dialog::ScoreInfo{});
        });
    });
    row->addWidget(arrangement_);
    return box;
}

// Apart from the left-hand list, each list is filled before its signal is connected. Adding the
// first item to an empty combo box changes its current index, and with the connection already made
// that would be sent to the editor as a choice.
QWidget* Toolbar::buildSettings() {
    // The lists wrap when their texts are too long for one row.
    auto* box = new QWidget(this);
    auto* row = new ToolbarLayout(box, 6, 6, false);
    row->setContentsMargins(0, 0, 0, 0);
    // Items follow instrumentOrder() and carry the id as data. retranslate walks the same order to
    // set the names, so both must use the same sequence.
    instrument_ = list("instrumentList", row);
    for (const std::string& id : editor_.state().instrumentOrder())
        instrument_->addItem(QString(), QString::fromStdString(id));
    connect(instrument_, &QComboBox::currentIndexChanged, this, [this](int) {
        std::string id = instrument_->currentData().toString().toStdString();
        editor_.update([&](EditorState& s) { chooseInstrument(s, id); });
    });

    variants_ = new DropdownMenu(DropdownMenu::Entries::Stacked, box);
    variants_->setObjectName("variantsMenu");
    variants_->setFocusPolicy(Qt::NoFocus);
    variantsHint_ = new QLabel(variants_->panel());
    variantsHint_->setObjectName("variantsHint");
    variantsHint_->setWordWrap(true);
    variants_->entries()->addWidget(variantsHint_);
    // One box for each instrument, the project's own included; showState hides that one, so a
    // change of instrument needs no rebuilding.
    for (const std::string& id : editor_.state().instrumentOrder()) {
        auto* check = new QCheckBox(variants_->panel());
        check->setProperty("instrumentId", QString::fromStdString(id));
        variants_->entries()->addWidget(check);
        variantBoxes_.append(check);
        // clicked is emitted for the user's action but not for setChecked, so showState can update
        // the boxes without toggling variants in the project.
        connect(check, &QCheckBox::clicked, this,
                [this, id] { editor_.update([&](EditorState& s) { togglePlayerVariantCommand(s, id); }); });
    }
    row->addWidget(variants_);

    // Left empty here, as showSettings refills it at every refresh. activated reports only choices
    // made by the user, so refilling does not reach chooseLeftSystem.
    leftSystem_ = list("leftSystemList", row);
    connect(leftSystem_, &QComboBox::activated, this, [this](int) {
        auto system = static_cast<LeftSystem>(leftSystem_->currentData().toInt());
        editor_.update([&](EditorState& s) { chooseLeftSystem(s, system); });
    });
    chordNotes_ = list("chordNotesList", row);
    // The -1 entry means that no choice is set. It must stay first: its text comes first in
    // retranslate, and selectData falls back to it.
    chordNotes_->addItem(QString(), -1);
    fill(chordNotes_, {ChordNotes::Full, ChordNotes::Single});

    // How the editor shows things, set once and seldom changed.
    display_ = new DropdownMenu(DropdownMenu::Entries::Stacked, box);
    display_->setObjectName("displayMenu");
    display_->setFocusPolicy(Qt::NoFocus);
    // Each list under its name, which the toolbar had no room for.
    auto labelled = [this](const char* name, const char* key) {
        // Remembers the label together with its text key, so that retranslate can go through all
        // of them in one loop.
        auto* label = new QLabel(display_->panel());
        label->setProperty("fieldLabel", true);
        display_->entries()->addWidget(label);
        displayLabels_.append({label, key});
        QComboBox* combo = list(name, display_->entries());
        label->setBuddy(combo);
        return combo;
    };
    view_ = labelled("viewList", "view");
    // The order of the values here and in the fills below must match the order of the texts in
    // retranslate.
    fill(view_, {InstrumentView::Front, InstrumentView::Player});
    names_ = labelled("namesList", "names");
    fill(names_, {NoteNames::Letters, NoteNames::German, NoteNames::Solfege, NoteNames::SolfegeUk});
    chords_ = labelled("chordsList", "chords");
    fill(chords_, {ChordStyle::Standard, ChordStyle::Words, ChordStyle::Uk, ChordStyle::UkWords});
    octaves_ = labelled("octavesList", "octaves");
    fill(octaves_, {OctaveNumbering::Ordinal, OctaveNumbering::Scientific});
    row->addWidget(display_);

    // Connects a list to one field of the view preferences. The handler copies the current
    // preferences, lets set change its field and stores the whole copy, so choosing German note
    // names leaves view, chords and octaves as they were.
    auto preference = [this](QComboBox* combo, auto set) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, set](int) {
            int value = combo->currentData().toInt();
            editor_.update([&](EditorState& s) {
                ViewPreferences prefs = s.prefs();
                set(prefs, value);
                s.setPreferences(prefs);
            });
        });
    };
    preference(view_, [](ViewPreferences& p, int v) { p.view = static_cast<InstrumentView>(v); });
    preference(names_, [](ViewPreferences& p, int v) { p.names = static_cast<NoteNames>(v); });
    preference(chords_, [](ViewPreferences& p, int v) { p.chords = static_cast<ChordStyle>(v); });
    preference(octaves_, [](ViewPreferences& p, int v) { p.octaves = static_cast<OctaveNumbering>(v); });
    connect(chordNotes_, &QComboBox::currentIndexChanged, this, [this](int) {
        int value = chordNotes_->currentData().toInt();
        // Stays empty for the -1 entry, which passes "no choice" on to the editor; 0 and above are
        // cast back to the enum.
        std::optional<ChordNotes> notes;
        if (value >= 0) notes = static_cast<ChordNotes>(value);
        editor_.update([&](EditorState& s) { chooseChordNotes(s, notes); });
    });

    languageSlot_ = new QHBoxLayout;
    languageSlot_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(languageSlot_);
    // Each language by its own name, the same whatever the interface speaks.
    language_ = new QComboBox(box);
    language_->setObjectName("languageList");
    language_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The code is kept as data and handed to setLanguage, so the shown name plays no part in the
    // choice.
    for (const std::string& code : interfaceLanguages())
        language_->addItem(QString::fromStdString(languageOwnName(editor_.translator(), code)),
                           QString::fromStdString(code));
    connect(language_, &QComboBox::currentIndexChanged, this,
            [this](int) { editor_.setLanguage(language_->currentData().toString().toStdString()); });
    languageSlot_->addWidget(language_);
    return box;
}

// Also the first fill, called by the constructor. Item texts are replaced in place, so the chosen
// values survive a change of language. It ends in showState because the variants count and the
// left-hand list get their words there.
void Toolbar::retranslate() {
    // The pictured commands are named in their tooltips, with the standard
    // keys as the platform writes them (Ctrl+O).
    auto name = [](QPushButton* b, const QString& words, const QString& hint = {}, const QString& keys = {}) {
        // These buttons show no text, so the accessible name is what a screen reader has to read.
        // With words "Open", keys "Ctrl+O" and a hint, the tooltip is "Open (Ctrl+O)" with the
        // hint on a second line; an empty part is left out.
        b->setAccessibleName(words);
        QString tip = keys.isEmpty() ? words : words + " (" + keys + ")";
        b->setToolTip(hint.isEmpty() ? tip : tip + "\n" + hint);
    };
    name(open_, text("open"), text("openHint"), standardKeyText(QKeySequence::Open));
    name(recent_, text("recent"), text("recentHint"));
    name(save_, text("saveProject"), {}, standardKeyText(QKeySequence::Save));
    name(saveAs_, text("saveProjectAs"), {}, standardKeyText(QKeySequence::SaveAs));
    exportMenu_->setText(text("export"));
    exportFile_->setText(text("library.menuFile"));
    exportLibrary_->setText(text("library.menuUpload"));
    scoreMenu_->setText(text("exportScore"));
    // Format names are the same in every language, so they are not looked up.
    exportMusicXml_->setText("MusicXML");
    exportPdf_->setText("PDF");
    exportWav_->setText("WAV");
    exportFlac_->setText("FLAC");
    printSettings_->setText(text("print.button"));
    name(undo_, text("undo"), {}, standardKeyText(QKeySequence::Undo));
    name(redo_, text("redo"), {}, standardKeyText(QKeySequence::Redo));
    rearrange_->setText(text("rearrange"));
    makePlayable_->setText(text("makePlayable"));
    arrangement_->setText(text("arrangementMenu"));
    staves_->setText(text("sources.button"));
    fingering_->setText(text("fingering.button"));
    accompany_->setText(text("accompany.button"));
    accompany_->setToolTip(text("accompany.hint"));
    info_->setText(text("info.button"));
    variantsHint_->setText(text("variantsHint"));
    display_->setText(text("displayMenu"));
    for (const auto& [label, key] : displayLabels_) label->setText(text(key));
    const std::string& language = editor_.translator().language();
    QStringList instruments;
    // at() throws for an unknown id, so every id in instrumentOrder() must have an entry in
    // instruments().
    for (const std::string& id : editor_.state().instrumentOrder())
        instruments << QString::fromStdString(displayName(editor_.state().instruments().at(id)->name, language));
    setTexts(instrument_, instruments);
    instrument_->setAccessibleName(text("instrument"));
    for (QCheckBox* check : variantBoxes_) {
        std::string id = check->property("instrumentId").toString().toStdString();
        check->setText(QString::fromStdString(displayName(editor_.state().instruments().at(id)->name, language)));
    }
    setTexts(view_, {text("viewFront"), text("viewPlayer")});
    view_->setAccessibleName(text("view"));
    setTexts(names_, {text("namesLetters"), text("namesGerman"), text("namesSolfege"), text("namesSolfegeUk")});
    names_->setAccessibleName(text("names"));
    setTexts(chords_, {text("chordsStandard"), text("chordsWords"), text("chordsUk"), text("chordsUkWords")});
    chords_->setAccessibleName(text("chords"));
    setTexts(chordNotes_, {text("chordNotesFile"), text("chordNotesFull"), text("chordNotesSingle")});
    chordNotes_->setAccessibleName(text("chordNotes"));
    setTexts(octaves_, {text("octavesOrdinal"), text("octavesScientific")});
    octaves_->setAccessibleName(text("octaves"));
    leftSystem_->setAccessibleName(text("leftSystem"));
    leftSystem_->setToolTip(text("leftSystem"));
    language_->setAccessibleName(text("language"));
    language_->setToolTip(text("language"));
    // Selects under a signal blocker; otherwise showing the new language would call setLanguage
    // again from inside the refresh.
    selectData(language_, QString::fromStdString(language));
    showState();
}

// Refreshes what depends on the project, then the settings. Undo, redo and the staves entry have
// conditions of their own and are not tied to the project flag.
void Toolbar::showState() {
    const EditorState& state = editor_.state();
    const bool project = state.project() != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{save_, saveAs_, exportMenu_, scoreMenu_, rearrange_,
                                                      makePlayable_, fingering_, accompany_, info_, chordNotes_})
        w->setEnabled(project);
    undo_->setEnabled(state.history().canUndo());
    redo_->setEnabled(state.history().canRedo());
    staves_->setEnabled(canOpenStaves(state));
    variants_->setVisible(project);
    // The count is put in after translation, so each language can place {{count}} where its
    // grammar wants it.
    variants_->setText(text("variants").replace("{{count}}", QString::number(playerVariantCount(state))));
    // Without a project the boxes and the chord list keep their last values, which does no harm as
    // the menu is hidden and the list disabled.
    if (project) {
        const Project& p = *state.project();
        for (QCheckBox* check : variantBoxes_) {
            std::string id = check->property("instrumentId").toString().toStdString();
            // The project's own instrument is not offered as a variant of itself. A project
            // without a variants list leaves every box unchecked.
            check->setVisible(id != p.instrument->id);
            check->setChecked(p.variants && std::find(p.variants->begin(), p.variants->end(), id) != p.variants->end());
        }
        // Turns the optional back into list data: an unset value becomes -1 and selects the first
        // entry, the reverse of the handler in buildSettings.
        selectData(chordNotes_, p.chordNotes ? static_cast<int>(*p.chordNotes) : -1);
    }
    showSettings();
}

// Shows the instrument, the left-hand system and the view preferences as the state has them. It
// works without a project and is the only refresh needed when just the view changes.
void Toolbar::showSettings() {
    const EditorState& state = editor_.state();
    {
        QSignalBlocker quiet(instrument_);
        instrument_->setCurrentIndex(std::max(0, instrument_->findData(QString::fromStdString(state.instrumentId()))));
    }
    {
        QSignalBlocker quiet(leftSystem_);
        // Indexed by the numeric value of LeftSystem, so the keys must follow the enum's order,
        // and a new enum value needs a key here.
        const char* keys[] = {"leftSystemAuto", "leftSystemReady", "leftSystemFree", "leftSystemManual"};
        // The systems on offer depend on the state, so the list is rebuilt instead of having its
        // texts replaced.
        leftSystem_->clear();
        for (LeftSystem system : offeredLeftSystems(state))
            leftSystem_->addItem(text(keys[static_cast<int>(system)]), static_cast<int>(system));
        // There is no fallback to the first item here: if the system to show is not among those
        // offered, findData gives -1 and the list shows no selection.
        leftSystem_->setCurrentIndex(leftSystem_->findData(static_cast<int>(shownLeftSystem(state))));
        leftSystem_->setEnabled(leftSystemEnabled(state));
    }
    // selectData blocks the list's signals, so showing a preference does not write it back through
    // setPreferences.
    selectData(view_, static_cast<int>(state.prefs().view));
    selectData(names_, static_cast<int>(state.prefs().names));
    selectData(chords_, static_cast<int>(state.prefs().chords));
    selectData(octaves_, static_cast<int>(state.prefs().octaves));
}

}  // namespace plivora::app
