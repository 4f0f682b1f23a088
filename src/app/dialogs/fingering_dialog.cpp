/*
 * Edits a working copy of the fingering preferences, `values_`, which reaches the project only
 * through Apply. fingeringRows describes the rows: the constructor asks it once to build the
 * controls, and showValues asks again to fill them, matching by position. A choice or the Defaults
 * button changes `values_` and then redraws through showValues.
 */
#include "app/dialogs/fingering_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/widgets/segmented_control.h"
#include "edit/note_edits.h"
#include "editor/view_models/dialog_model.h"

namespace plivora::app {

namespace {

constexpr int kMaxWidth = 860;

}  // namespace

FingeringDialog::FingeringDialog(EditorController& editor, QWidget* window)
    : OverlayDialog(window, kMaxWidth, "fingeringDialog"), editor_(editor) {
    table_ = addTable();
    QWidget* tableBox = table_->parentWidget();
    // An empty project with default values is enough to learn each row's key and number of
    // choices; the real values are filled in later.
    Project none;
    int row = 0;
    for (const PreferenceRow& pref : fingeringRows(none, ResolvedFingering{})) {
        auto* label = new QLabel(tableBox);
        auto* control = new SegmentedControl(static_cast<int>(pref.values.size()), tableBox);
        control->setObjectName(QString::fromStdString("fingering_" + pref.key));
        // Copied because `pref` belongs to a temporary list that is gone when the loop ends, while
        // the handler runs much later.
        const std::string key = pref.key;
        connect(control, &SegmentedControl::chosenChanged, this, [this, key](int index) {
            values_ = withFingeringChoice(values_, key, index);
            showValues();
        });
        table_->addWidget(label, row, 0);
        table_->addWidget(control, row, 1, Qt::AlignLeft);
        labels_.append(label);
        controls_.append(control);
        ++row;
    }
    hint_ = new QLabel(this);
    hint_->setProperty("muted", true);
    content()->addWidget(hint_);

    defaults_ = addButton("fingeringDefaults");
    // "Defaults" stands apart, at the left of the row.
    buttons()->removeWidget(defaults_);
    buttons()->insertWidget(0, defaults_);
    connect(defaults_, &QPushButton::clicked, this, [this] {
        // Resets the working copy alone; Cancel still leaves the project's preferences as they
        // were.
        values_ = ResolvedFingering{};
        showValues();
    });
    cancel_ = addButton("fingeringCancel", Role::Cancel);
    connect(cancel_, &QPushButton::clicked, this, [this] { editor_.update([](EditorState& s) { s.closeDialog(); }); });
    apply_ = addButton("fingeringApply", Role::Primary);
    connect(apply_, &QPushButton::clicked, this, [this] {
        editor_.update([this](EditorState& s) {
            // The edit is skipped when no project is open, but the dialog closes either way.
            if (s.project()) s.applyEdit(setFingeringPreferences(s.project(), allPreferences(values_)));
            s.closeDialog();
        });
    });
}

void FingeringDialog::start() {
    // Needs an open project. Choices left over from a cancelled visit are replaced here.
    values_ = resolved(editor_.project()->fingering);
    retranslate();
    present();
}

void FingeringDialog::retranslate() {
    heading()->setText(editor_.text("fingering.title"));
    hint_->setText(editor_.text("fingering.hint"));
    defaults_->setText(editor_.text("fingering.defaults"));
    cancel_->setText(editor_.text("cancel"));
    apply_->setText(editor_.text("apply"));
    showValues();
}

void FingeringDialog::showValues() {
    if (!editor_.project()) return;
    // Row i fills labels_[i] and controls_[i], so this call must give the same rows in the same
    // order as the one in the constructor.
    std::vector<PreferenceRow> rows = fingeringRows(*editor_.project(), values_);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const PreferenceRow& row = rows[static_cast<std::size_t>(i)];
        // For a key "k" with a value "v", the texts looked up are "fingering.k.label" and
        // "fingering.k.v".
        std::string prefix = "fingering." + row.key + ".";
        labels_[i]->setText(editor_.text(prefix + "label"));
        QStringList texts;
        for (const std::string& value : row.values) texts << editor_.text(prefix + value);
        controls_[i]->setTexts(texts);
        controls_[i]->setChosen(row.chosen);
        // Rows that do not apply are hidden, not removed, which keeps the indexes in step.
        labels_[i]->setVisible(row.shown);
        controls_[i]->setVisible(row.shown);
    }
}

}  // namespace plivora::app
