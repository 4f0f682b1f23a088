/*
 * Assigns the sources of a project to hands and shows at once what would come of it. start() fills
 * choice_ from the pending project in the editor state, buildRows() makes a table row for each
 * source, and retranslate() sets the texts and ends in preview(). A change in any control is
 * written to choice_ and followed by preview(), which refreshes the rows, the boxes and the
 * summary from a project computed for that choice. The confirm button passes choice_ to
 * confirmSources().
 */
#include "app/dialogs/sources_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "app/widgets/segmented_control.h"
#include "arrange/single_note_chords.h"
#include "editor/view_models/dialog_model.h"
#include "instrument/display_name.h"

namespace plivora::app {

namespace {

constexpr int kMaxWidth = 860;
// The position in this array is the index of the segment in a row's control: 0 is Auto, 1 is R, 2
// is L and 3 is Skip. retranslate() names the segments in the same order, and preview() searches
// the array to turn a hand back into an index.
const SourceHand kChoices[] = {SourceHand::Auto, SourceHand::R, SourceHand::L, SourceHand::Skip};

QLabel* muted(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("muted", true);
    return label;
}

}  // namespace

SourcesDialog::SourcesDialog(EditorController& editor, QWidget* window)
    : OverlayDialog(window, kMaxWidth, "sourcesDialog"), editor_(editor) {
    lists_ = new QWidget(this);
    auto* listsRow = new QHBoxLayout(lists_);
    listsRow->setContentsMargins(0, 0, 0, 0);
    instrument_ = new QComboBox(lists_);
    instrument_->setObjectName("sourcesInstrument");
    // The id is kept as the item's data and the text stays empty until retranslate(), so the code
    // finds an instrument without regard to the language.
    for (const std::string& id : editor_.state().instrumentOrder())
        instrument_->addItem(QString(), QString::fromStdString(id));
    leftSystem_ = new QComboBox(lists_);
    leftSystem_->setObjectName("sourcesLeftSystem");
    // retranslate() names these items by position, so its list of texts must keep this order.
    // Manual has no item, and start() replaces it.
    for (LeftSystem s : {LeftSystem::Auto, LeftSystem::Ready, LeftSystem::Free})
        leftSystem_->addItem(QString(), static_cast<int>(s));
    listsRow->addWidget(instrument_);
    listsRow->addWidget(leftSystem_);
    listsRow->addStretch(1);
    content()->addWidget(lists_);
    // Connected only after both lists are filled: the first addItem() makes its item current and
    // emits currentIndexChanged, which would call preview() before the widgets below exist.
    connect(instrument_, &QComboBox::currentIndexChanged, this, [this] {
        choice_.instrumentId = instrument_->currentData().toString().toStdString();
        preview();
    });
    connect(leftSystem_, &QComboBox::currentIndexChanged, this, [this] {
        choice_.leftSystem = static_cast<LeftSystem>(leftSystem_->currentData().toInt());
        preview();
    });

    auto* tableBox = new QWidget(this);
    tableBox->setObjectName("sourcesTable");
    table_ = new QGridLayout(tableBox);
    table_->setContentsMargins(0, 0, 0, 0);
    table_->setHorizontalSpacing(16);
    table_->setVerticalSpacing(6);
    content()->addWidget(tableBox);

    singleNoteChords_ = new QCheckBox(this);
    singleNoteChords_->setObjectName("singleNoteChords");
    connect(singleNoteChords_, &QCheckBox::clicked, this, [this](bool on) {
        choice_.singleNoteChords = on;
        preview();
    });
    content()->addWidget(singleNoteChords_);
    singleHint_ = muted(this);
    singleHint_->setWordWrap(true);
    content()->addWidget(singleHint_);
    accompany_ = new QCheckBox(this);
    accompany_->setObjectName("sourcesAccompany");
    // setChecked() does not emit clicked, so preview() can set this box without calling itself
    // again.
    connect(accompany_, &QCheckBox::clicked, this, [this](bool on) {
        choice_.accompany = on;
        preview();
    });
    content()->addWidget(accompany_);
    none_ = muted(this);
    content()->addWidget(none_);
    summary_ = new QLabel(this);
    summary_->setObjectName("sourcesSummary");
    content()->addWidget(summary_);

    cancel_ = addButton("sourcesCancel", Role::Cancel);
    connect(cancel_, &QPushButton::clicked, this, [this] { editor_.update(cancelSources); });
    confirm_ = addButton("sourcesConfirm", Role::Primary);
    connect(confirm_, &QPushButton::clicked, this,
            [this] { editor_.update([this](EditorState& s) { confirmSources(s, choice_); }); });
}

void SourcesDialog::start() {
    const EditorState& state = editor_.state();
    // The state's present dialog must be dialog::Sources when start() runs, as the result is
    // dereferenced straight away.
    const dialog::Sources& pending = *state.dialogAs<dialog::Sources>();
    const Project& project = *pending.project;
    importing_ = pending.importing;
    // Drops what an earlier opening left behind. accompany is not read from the project, so it
    // returns to its default each time.
    choice_ = {};
    choice_.hands = project.sourceHands;
    // A project can bring an instrument that is not among the state's own and so has no item in
    // the list. The first listed one is chosen then, which also keeps the lookup with at() in
    // preview() valid.
    bool builtIn = state.instruments().count(project.instrument->id) != 0;
    choice_.instrumentId = builtIn ? project.instrument->id : state.instrumentOrder().front();
    choice_.leftSystem = project.leftSystem.value_or(LeftSystem::Auto);
    // Without an item for Manual, findData() would return -1 and leave the list with nothing
    // selected.
    if (choice_.leftSystem == LeftSystem::Manual) choice_.leftSystem = LeftSystem::Auto;
    choice_.singleNoteChords = project.singleNoteChords;
    {
        // Both handlers call preview(), and at this point the table still has the rows of the
        // previous opening.
        QSignalBlocker a(instrument_), b(leftSystem_);
        instrument_->setCurrentIndex(instrument_->findData(QString::fromStdString(choice_.instrumentId)));
        leftSystem_->setCurrentIndex(leftSystem_->findData(static_cast<int>(choice_.leftSystem)));
    }
    lists_->setVisible(importing_);
    // The rows come first because retranslate() writes into the header cells and its closing
    // preview() into the rows.
    buildRows();
    retranslate();
    present();
}

void SourcesDialog::buildRows() {
    // takeAt() only detaches an item from the grid; the widget and the layout item are separate
    // objects, and each has to be deleted here.
    while (QLayoutItem* item = table_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Both lists still point at widgets deleted above, so they are emptied before new ones are
    // appended.
    choices_.clear();
    results_.clear();
    const Project& project = *editor_.state().dialogAs<dialog::Sources>()->project;
    for (int column = 0; column < 4; ++column) {
        QLabel* header = muted(table_->parentWidget());
        header->setObjectName(QString("sourcesHeader%1").arg(column));
        table_->addWidget(header, 0, column);
    }
    // Row 0 holds the headers, so the first source sits in row 1 and its control is named
    // sourceChoice0.
    int row = 1;
    for (const Source& source : project.sources.get()) {
        (void)source;
        table_->addWidget(new QLabel(table_->parentWidget()), row, 0);
        table_->addWidget(muted(table_->parentWidget()), row, 1);
        auto* choice = new SegmentedControl(4, table_->parentWidget());
        choice->setObjectName(QString("sourceChoice%1").arg(row - 1));
        // The handler outlives the loop and the reference to the source, so it captures its own
        // copy of the key.
        const std::string key = source.key;
        connect(choice, &SegmentedControl::chosenChanged, this, [this, key](int index) {
            choice_.hands[key] = kChoices[index];
            preview();
        });
        table_->addWidget(choice, row, 2);
        QLabel* result = muted(table_->parentWidget());
        result->setObjectName(QString("sourceResult%1").arg(row - 1));
        table_->addWidget(result, row, 3);
        choices_.append(choice);
        results_.append(result);
        ++row;
    }
    table_->setColumnStretch(0, 1);
}

void SourcesDialog::retranslate() {
    // Before the first start() the table has no header cells, and itemAtPosition() would return
    // null for them.
    if (!editor_.state().dialogAs<dialog::Sources>()) return;
    const std::string& language = editor_.translator().language();
    heading()->setText(editor_.text(importing_ ? "sources.titleImport" : "sources.title"));
    for (int i = 0; i < instrument_->count(); ++i) {
        std::string id = instrument_->itemData(i).toString().toStdString();
        // The ids come from instrumentOrder(), so each must be a key of instruments(), or at()
        // throws. Changing an item's text leaves the current index alone and does not set off the
        // handler.
        instrument_->setItemText(
            i, QString::fromStdString(displayName(editor_.state().instruments().at(id)->name, language)));
    }
    instrument_->setAccessibleName(editor_.text("instrument"));
    const char* systems[] = {"leftSystemAuto", "leftSystemReady", "leftSystemFree"};
    for (int i = 0; i < 3; ++i) leftSystem_->setItemText(i, editor_.text(systems[i]));
    leftSystem_->setAccessibleName(editor_.text("leftSystem"));
    const char* headers[] = {"sources.source", "sources.notes", "sources.hand", "sources.result"};
    for (int c = 0; c < 4; ++c)
        static_cast<QLabel*>(table_->itemAtPosition(0, c)->widget())->setText(editor_.text(headers[c]));
    for (SegmentedControl* choice : choices_)
        choice->setTexts({editor_.text("sources.choice.auto"), editor_.text("sources.choice.R"),
                          editor_.text("sources.choice.L"), editor_.text("sources.choice.skip")});
    singleNoteChords_->setText(editor_.text("sources.singleNoteChords"));
    singleHint_->setText(editor_.text("sources.singleNoteChordsHint"));
    accompany_->setText(editor_.text("sources.accompany"));
    none_->setText(editor_.text("sources.none"));
    cancel_->setText(editor_.text("cancel"));
    confirm_->setText(editor_.text(importing_ ? "sources.import" : "apply"));
    // The names, notes, results and the summary are written by preview(), so it runs again after a
    // change of language.
    preview();
}

// The dialog's choice applied to a copy and arranged: what the table and the
// summary show.
void SourcesDialog::preview() {
    const EditorState& state = editor_.state();
    if (!state.dialogAs<dialog::Sources>()) return;
    ProjectPtr shown = previewSources(state, choice_);
    std::vector<SourceRow> rows = sourceRows(state, *shown, choice_.hands);
    // Stops at the shorter of the two lists, so a row without widgets is never touched. rows[i]
    // belongs to grid row i + 1, below the headers.
    for (int i = 0; i < static_cast<int>(rows.size()) && i < choices_.size(); ++i) {
        static_cast<QLabel*>(table_->itemAtPosition(i + 1, 0)->widget())->setText(QString::fromStdString(rows[i].name));
        static_cast<QLabel*>(table_->itemAtPosition(i + 1, 1)->widget())
            ->setText(QString::fromStdString(rows[i].notes));
        // The distance from the start of kChoices is the segment to select; a choice of L gives 2.
        choices_[i]->setChosen(static_cast<int>(std::find(std::begin(kChoices), std::end(kChoices), rows[i].choice) -
                                                std::begin(kChoices)));
        results_[i]->setText(QString::fromStdString(rows[i].result));
    }
    none_->setVisible(rows.empty());
    // Offered while the chosen hands leave the left hand to the chord symbols.
    accompany_->setVisible(offersAccompaniment(*shown));
    accompany_->setChecked(choice_.accompany);
    {
        QSignalBlocker quiet(singleNoteChords_);
        // Read from the previewed project and not from choice_, which changes only when the user
        // clicks the box.
        singleNoteChords_->setChecked(singleNoteChordsOn(*shown));
    }
    // While importing, the instrument picked in the list counts. Otherwise the list is hidden and
    // may stand on a substitute, so the project's own instrument is used.
    InstrumentPtr instrument = importing_ ? state.instruments().at(choice_.instrumentId) : shown->instrument;
    // With fewer than two modes for the left hand there is nothing to choose between.
    leftSystem_->setEnabled(instrument->leftHand.modes().size() >= 2);
    PreviewSummary summary = previewSummary(state, *shown);
    summary_->setText(QString::fromStdString(summary.text));
    summary_->setProperty("error", summary.hasErrors);
    summary_->setProperty("muted", !summary.hasErrors);
    // The two properties above are opposites, so the summary is styled either as an error or as
    // muted; the style has to be applied again for the change to be seen.
    summary_->style()->unpolish(summary_);
    summary_->style()->polish(summary_);
}

}  // namespace plivora::app
