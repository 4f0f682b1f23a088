/*
 * Lets the user choose how a left hand is written from the chord symbols, and shows the outcome
 * beforehand. Each control stores its part in `choice_` and calls preview, which sets the controls
 * again from `choice_` and recomputes the texts. Apply hands the same `choice_` to
 * accompanyCommand, so it works from the choice last previewed.
 */
#include "app/dialogs/accompany_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/widgets/segmented_control.h"

namespace plivora::app {

namespace {

constexpr int kMaxWidth = 760;
// The order is both that of the segments on screen and the mapping from segment index to style, so
// index 2 is Waltz. The button texts are gathered in the same order.
const AccompanyStyle kStyles[] = {AccompanyStyle::Auto,     AccompanyStyle::March,  AccompanyStyle::Waltz,
                                  AccompanyStyle::Compound, AccompanyStyle::Ballad, AccompanyStyle::Bass};
constexpr int kStyleCount = static_cast<int>(std::size(kStyles));

}  // namespace

AccompanyDialog::AccompanyDialog(EditorController& editor, QWidget* window)
    : OverlayDialog(window, kMaxWidth, "accompanyDialog"), editor_(editor) {
    auto* table = addTable();
    QWidget* tableBox = table->parentWidget();
    style_ = new SegmentedControl(kStyleCount, tableBox);
    style_->setObjectName("accompanyStyle");
    range_ = new SegmentedControl(2, tableBox);
    range_->setObjectName("accompanyRange");
    articulation_ = new SegmentedControl(2, tableBox);
    articulation_->setObjectName("accompanyArticulation");
    int row = 0;
    // Labels are appended in row order, and retranslate relies on it: 0 is style, 1 is range, 2 is
    // articulation.
    for (SegmentedControl* control : {style_, range_, articulation_}) {
        auto* label = new QLabel(tableBox);
        table->addWidget(label, row, 0);
        table->addWidget(control, row, 1, Qt::AlignLeft);
        labels_.append(label);
        ++row;
    }
    alternate_ = new QCheckBox(tableBox);
    alternate_->setObjectName("accompanyAlternate");
    // `row` is 3 after the loop, which puts the box below the three controls. It carries its own
    // text, so column 0 stays free.
    table->addWidget(alternate_, row, 1);
    notes_ = new QLabel(this);
    notes_->setObjectName("accompanyNotes");
    notes_->setWordWrap(true);
    content()->addWidget(notes_);
    summary_ = new QLabel(this);
    summary_->setObjectName("accompanySummary");
    content()->addWidget(summary_);

    connect(style_, &SegmentedControl::chosenChanged, this, [this](int index) {
        choice_.style = kStyles[index];
        preview();
    });
    connect(range_, &SegmentedControl::chosenChanged, this, [this](int index) {
        // Segment 1 is the selected bars and 0 the whole piece; preview maps the same way back.
        choice_.range = index == 1 ? AccompanyRange::SelectedBars : AccompanyRange::Piece;
        preview();
    });
    connect(articulation_, &SegmentedControl::chosenChanged, this, [this](int index) {
        choice_.legato = index == 1;
        preview();
    });
    // Listens to clicked, which comes only from the user. toggled would also fire on the
    // setChecked in preview and run it a second time.
    connect(alternate_, &QCheckBox::clicked, this, [this](bool on) {
        choice_.alternate = on;
        preview();
    });

    cancel_ = addButton("accompanyCancel", Role::Cancel);
    connect(cancel_, &QPushButton::clicked, this, [this] { editor_.update([](EditorState& s) { s.closeDialog(); }); });
    apply_ = addButton("accompanyApply", Role::Primary);
    connect(apply_, &QPushButton::clicked, this,
            [this] { editor_.update([this](EditorState& s) { accompanyCommand(s, choice_); }); });
}

void AccompanyDialog::start() {
    // The style and articulation are kept from the last time; the range
    // follows the selection.
    const bool selection = canAccompanySelection(editor_.state());
    choice_.range = selection ? AccompanyRange::SelectedBars : AccompanyRange::Piece;
    // Without a usable selection the second segment cannot be picked, which keeps `choice_` from
    // asking for bars that are not selected.
    range_->button(1)->setEnabled(selection);
    // Ends in preview, so the controls and texts match the new range before the dialog appears.
    retranslate();
    present();
}

void AccompanyDialog::retranslate() {
    heading()->setText(editor_.text("accompany.title"));
    labels_[0]->setText(editor_.text("accompany.style"));
    labels_[1]->setText(editor_.text("accompany.range"));
    labels_[2]->setText(editor_.text("accompany.articulation"));
    QStringList styles;
    // The text key is built from the style's name as toString gives it, so a changed name needs
    // its text entry changed too.
    for (AccompanyStyle style : kStyles) styles << editor_.text("accompany.styles." + std::string(toString(style)));
    style_->setTexts(styles);
    range_->setTexts({editor_.text("accompany.piece"), editor_.text("accompany.selectedBars")});
    articulation_->setTexts({editor_.text("accompany.detached"), editor_.text("accompany.legato")});
    alternate_->setText(editor_.text("accompany.alternate"));
    cancel_->setText(editor_.text("cancel"));
    apply_->setText(editor_.text("accompany.apply"));
    preview();
}

void AccompanyDialog::preview() {
    // With no project there is nothing to compute from; the fixed texts set by retranslate still
    // stand.
    if (!editor_.project()) return;
    // The distance from the start of kStyles is the segment index, so Ballad gives 4. A style
    // absent from the list would give 6, one past the last segment, so each style that `choice_`
    // can hold must be listed.
    style_->setChosen(
        static_cast<int>(std::find(std::begin(kStyles), std::end(kStyles), choice_.style) - std::begin(kStyles)));
    range_->setChosen(choice_.range == AccompanyRange::SelectedBars ? 1 : 0);
    articulation_->setChosen(choice_.legato ? 1 : 0);
    alternate_->setChecked(choice_.alternate);
    AccompanyPreview shown = previewAccompaniment(editor_.state(), choice_);
    notes_->setText(QString::fromStdString(shown.notesText));
    summary_->setText(QString::fromStdString(shown.summaryText));
    // With no chord symbols there is nothing to sum up or apply: the summary is hidden, Apply is
    // disabled, and the notes text is left to speak.
    summary_->setVisible(!shown.result.noSymbols);
    summary_->setProperty("error", shown.hasErrors);
    summary_->setProperty("muted", !shown.hasErrors);
    // Style sheet rules that depend on a property are matched when the widget is polished, so the
    // new "error" and "muted" values show only after this pair of calls.
    summary_->style()->unpolish(summary_);
    summary_->style()->polish(summary_);
    apply_->setEnabled(!shown.result.noSymbols);
}

}  // namespace plivora::app
