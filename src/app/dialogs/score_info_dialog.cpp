/*
 * Collects five texts about the score and hands them out through a signal instead of changing the
 * project itself. start() fills the fields from the editor state and notes in required_ whether an
 * export waits for them. Enter in a field and the Apply button both lead to apply(), which either
 * marks the required fields that are empty or emits applied() with the result of info().
 */
#include "app/dialogs/score_info_dialog.h"

#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QVBoxLayout>

#include "app/platform/known_authors_store.h"
#include "editor/view_models/dialog_model.h"

namespace plivora::app {

namespace {

constexpr int kMaxWidth = 480;
// These values index fields_ and labels_ as well as the two arrays below, so a new field needs the
// same position in all of them and a higher count in the loops and the header.
enum Field { kTitle, kSubtitle, kComposer, kTempo, kCopyright };
const char* const kNames[] = {"title", "subtitle", "composer", "tempo", "copyright"};
const char* const kLabels[] = {"info.title", "info.subtitle", "info.composer", "info.tempo", "info.copyright"};

void markInvalid(QLineEdit* field, bool invalid) {
    field->setProperty("invalid", invalid);
    // A style sheet that selects on a property is not evaluated again when the property changes;
    // unpolishing and polishing the widget forces it.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

}  // namespace

ScoreInfoDialog::ScoreInfoDialog(EditorController& editor, QWidget* window)
    : OverlayDialog(window, kMaxWidth, "scoreInfoDialog"), editor_(editor) {
    for (int i = 0; i < 5; ++i) {
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        labels_[i] = new QLabel(this);
        labels_[i]->setProperty("fieldLabel", true);
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(QString("info_") + kNames[i]);
        fields_[i]->setProperty("dialogField", true);
        connect(fields_[i], &QLineEdit::returnPressed, this, &ScoreInfoDialog::apply);
        // The mark goes as soon as the user edits the field. setText() does not emit textEdited,
        // which is why start() clears the marks itself.
        connect(fields_[i], &QLineEdit::textEdited, this, [this, i] { markInvalid(fields_[i], false); });
        block->addWidget(labels_[i]);
        block->addWidget(fields_[i]);
        content()->addLayout(block);
    }
    fields_[kTempo]->setPlaceholderText("Moderato 96");
    fields_[kCopyright]->setPlaceholderText("© 2026");
    hint_ = new QLabel(this);
    hint_->setProperty("muted", true);
    hint_->setWordWrap(true);
    content()->addWidget(hint_);
    cancel_ = addButton("infoCancel", Role::Cancel);
    connect(cancel_, &QPushButton::clicked, this, &ScoreInfoDialog::cancelled);
    apply_ = addButton("infoApply", Role::Primary);
    connect(apply_, &QPushButton::clicked, this, &ScoreInfoDialog::apply);
}

void ScoreInfoDialog::start() {
    const EditorState& state = editor_.state();
    // Set before retranslate(), which picks the hint by it, and read again by apply().
    required_ = state.exportAfterInfo().has_value();
    ScoreInfo info = scoreInfoForDialog(state);
    // In the order of Field, since the loop below uses the same index for both.
    const std::string values[] = {info.title, info.subtitle, info.composer, info.tempoText, info.copyright};
    for (int i = 0; i < 5; ++i) {
        fields_[i]->setText(QString::fromStdString(values[i]));
        markInvalid(fields_[i], false);
    }
    // The known authors, read once when the dialog opens, offered while typing.
    QStringList authors;
    for (const std::string& a : loadKnownAuthors()) authors << QString::fromStdString(a);
    // Each opening makes a new completer. The line edit is its parent, so setCompleter() deletes
    // the one from the opening before.
    auto* completer = new QCompleter(authors, fields_[kComposer]);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in the name, so typing a surname finds an author stored with the first name
    // in front.
    completer->setFilterMode(Qt::MatchContains);
    fields_[kComposer]->setCompleter(completer);
    retranslate();
    present();
    fields_[kTitle]->setFocus();
}

void ScoreInfoDialog::retranslate() {
    heading()->setText(editor_.text("info.heading"));
    for (int i = 0; i < 5; ++i) labels_[i]->setText(editor_.text(kLabels[i]));
    fields_[kComposer]->setPlaceholderText(editor_.text("info.composerExample"));
    // Opened by an export, it says what the export still lacks.
    hint_->setText(required_ ? QString::fromStdString(requiredInfoHint(editor_.state())) : editor_.text("info.hint"));
    cancel_->setText(editor_.text("cancel"));
    apply_->setText(editor_.text("apply"));
}

ScoreInfo ScoreInfoDialog::info() const {
    auto value = [this](int i) { return fields_[i]->text().toStdString(); };
    return {value(kTitle), value(kSubtitle), value(kComposer), value(kCopyright), value(kTempo)};
}

// A required field left empty is outlined and takes the focus; nothing is applied.
void ScoreInfoDialog::apply() {
    ScoreInfo current = info();
    if (required_) {
        // Only "title" is told apart, and any other name counts as the composer. When both are
        // empty both get the mark, and the focus goes to the one listed first.
        std::vector<std::string> empty = emptyRequiredFields(current);
        for (const std::string& name : empty) markInvalid(fields_[name == "title" ? kTitle : kComposer], true);
        if (!empty.empty()) {
            fields_[empty.front() == "title" ? kTitle : kComposer]->setFocus();
            return;
        }
    }
    // The dialog neither hides itself nor touches the project here; both are left to the receiver
    // of the signal.
    emit applied(current);
}

}  // namespace plivora::app
