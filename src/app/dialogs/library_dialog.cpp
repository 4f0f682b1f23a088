/*
 * Gathers what a submission to the library needs and sends it: the address, the account, a note
 * and the confirmed rights. The address goes to the settings as it is typed, and the token goes to
 * the LibraryAccount, whose changed signal leads back to showAccount. `sending_` and the rights
 * box decide through showButtons what can be clicked. send sets `sending_`, and the callback for
 * the answer clears it.
 */
#include "app/dialogs/library_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/platform/library_account.h"
#include "app/platform/library_settings.h"
#include "editor/workflows/library_commands.h"

namespace plivora::app {

namespace {

constexpr int kMaxWidth = 480;

QLabel* wrapped(QWidget* parent, const char* name, bool muted) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setProperty("muted", muted);
    return label;
}

// A label that ticks its check box when clicked, as a check box's own text would.
class BoxText : public QObject {
public:
    // The label is both the watched object and the parent, so the filter is deleted along with it
    // and nobody needs to keep a pointer. The box is only borrowed.
    BoxText(QLabel* label, QCheckBox* box) : QObject(label), box_(box) { label->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // toggle emits toggled just as a click on the box does, so Send is updated on this path
        // too. A disabled box is left alone.
        if (event->type() == QEvent::MouseButtonRelease && box_->isEnabled()) box_->toggle();
        // False lets the label still handle the event itself.
        return false;
    }

private:
    QCheckBox* box_;
};

}  // namespace

LibraryDialog::LibraryDialog(EditorController& editor, HttpClient& client, LibraryAccount& account, QWidget* window)
    : OverlayDialog(window, kMaxWidth, "libraryDialog"), editor_(editor), client_(client), account_(account) {
    hint_ = wrapped(this, "libraryHint", true);
    content()->addWidget(hint_);

    // The library's address, kept in the settings; told when it cannot be used.
    auto* addressBlock = new QVBoxLayout;
    addressBlock->setSpacing(4);
    addressLabel_ = new QLabel(this);
    addressLabel_->setProperty("fieldLabel", true);
    address_ = new QLineEdit(this);
    address_->setObjectName("libraryAddress");
    address_->setProperty("dialogField", true);
    address_->setPlaceholderText("https://");
    addressLabel_->setBuddy(address_);
    addressProblem_ = wrapped(this, "libraryAddressProblem", false);
    addressProblem_->setProperty("error", true);
    addressBlock->addWidget(addressLabel_);
    addressBlock->addWidget(address_);
    addressBlock->addWidget(addressProblem_);
    content()->addLayout(addressBlock);
    // What the user types is kept at once, so a send straight after uses it.
    connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // send reads the address back from the settings, not from the field. textEdited fires only
        // for the user's own edits, so the setText in start does not write the settings again.
        storeLibraryBaseUrl(text.toStdString());
        showAddress();
    });

    // The account: a token field and "Sign in", or "Sign out".
    accountText_ = wrapped(this, "libraryAccount", false);
    content()->addWidget(accountText_);
    auto* accountRow = new QHBoxLayout;
    accountRow->setSpacing(6);
    token_ = new QLineEdit(this);
    token_->setObjectName("libraryToken");
    token_->setEchoMode(QLineEdit::Password);
    token_->setProperty("dialogField", true);
    accountRow->addWidget(token_, 1);
    signIn_ = new QPushButton(this);
    signIn_->setObjectName("librarySignIn");
    signIn_->setAutoDefault(false);
    accountRow->addWidget(signIn_);
    signOut_ = new QPushButton(this);
    signOut_->setObjectName("librarySignOut");
    signOut_->setAutoDefault(false);
    accountRow->addWidget(signOut_);
    accountRow->addStretch();
    content()->addLayout(accountRow);
    memoryOnly_ = wrapped(this, "libraryMemoryOnly", true);
    content()->addWidget(memoryOnly_);
    connect(signIn_, &QPushButton::clicked, this, [this] {
        // Trimmed because a pasted token can bring spaces or a line break with it. The field is
        // emptied before signing in, so the token does not linger there whatever the outcome.
        std::string token = token_->text().trimmed().toStdString();
        token_->clear();
        account_.signIn(token);
    });
    // Return goes through the button's click, which does nothing while the button is disabled, so
    // it cannot sign in during a send.
    connect(token_, &QLineEdit::returnPressed, signIn_, &QPushButton::click);
    connect(signOut_, &QPushButton::clicked, this, [this] { account_.signOut(); });
    // The account is redrawn on its signal, not in the two click handlers, so a change made
    // elsewhere shows here as well.
    connect(&account_, &LibraryAccount::changed, this, &LibraryDialog::showAccount);

    auto* noteBlock = new QVBoxLayout;
    noteBlock->setSpacing(4);
    noteLabel_ = new QLabel(this);
    noteLabel_->setProperty("fieldLabel", true);
    note_ = new QPlainTextEdit(this);
    note_->setObjectName("libraryNote");
    // Tab moves on to the next field instead of typing a tab into the note.
    note_->setTabChangesFocus(true);
    // Three lines high to start with; the dialog scrolls when it grows.
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 3 + 16);
    noteLabel_->setBuddy(note_);
    noteBlock->addWidget(noteLabel_);
    noteBlock->addWidget(note_);
    content()->addLayout(noteBlock);
    connect(note_, &QPlainTextEdit::textChanged, this, &LibraryDialog::keepNoteShort);

    auto* rightsRow = new QHBoxLayout;
    rightsRow->setSpacing(8);
    rights_ = new QCheckBox(this);
    rights_->setObjectName("libraryRights");
    rightsText_ = wrapped(this, "libraryRightsText", false);
    new BoxText(rightsText_, rights_);
    rightsRow->addWidget(rights_, 0, Qt::AlignTop);
    rightsRow->addWidget(rightsText_, 1);
    content()->addLayout(rightsRow);
    // Ticking or clearing the box has to update Send at once, since Send depends on it.
    connect(rights_, &QCheckBox::toggled, this, &LibraryDialog::showButtons);

    cancel_ = addButton("libraryCancel", Role::Cancel);
    connect(cancel_, &QPushButton::clicked, this, [this] { editor_.update([](EditorState& s) { s.closeDialog(); }); });
    send_ = addButton("librarySend", Role::Primary);
    connect(send_, &QPushButton::clicked, this, &LibraryDialog::send);
}

void LibraryDialog::start() {
    sending_ = false;
    note_->clear();
    // The right to share is confirmed anew each time the dialog opens.
    rights_->setChecked(false);
    token_->clear();
    // Filled in before retranslate, which judges the address by the text in this field.
    address_->setText(QString::fromStdString(libraryBaseUrl()));
    retranslate();
    present();
    // Comes after present, so that the note, not another field, ends up with the keyboard.
    note_->setFocus();
}

void LibraryDialog::retranslate() {
    heading()->setText(editor_.text("library.heading"));
    hint_->setText(editor_.text("library.hint"));
    addressLabel_->setText(editor_.text("library.address"));
    addressProblem_->setText(editor_.text("library.addressInvalid"));
    showAddress();
    token_->setPlaceholderText(editor_.text("library.token"));
    signIn_->setText(editor_.text("library.signIn"));
    signOut_->setText(editor_.text("library.signOut"));
    memoryOnly_->setText(editor_.text("library.memoryOnly"));
    noteLabel_->setText(editor_.text("library.note"));
    rightsText_->setText(editor_.text("library.rights"));
    // The box has no text of its own, as the words stand in a separate label that can wrap;
    // without this name a screen reader would have nothing to read out for it.
    rights_->setAccessibleName(rightsText_->text());
    cancel_->setText(editor_.text("cancel"));
    // Sets the account text and, through showButtons, the text of Send, which is why neither is
    // set above.
    showAccount();
}

void LibraryDialog::showAccount() {
    // Signed in means only that a token is held; nothing is asked of the library here.
    const bool signedIn = account_.token().has_value();
    accountText_->setText(editor_.text(signedIn ? "library.signedIn" : "library.tokenHint"));
    token_->setVisible(!signedIn);
    signIn_->setVisible(!signedIn);
    signOut_->setVisible(signedIn);
    memoryOnly_->setVisible(!account_.keychainWorks());
    // Signing in or out can make a button visible, and its enabled state has to fit a send that
    // may be under way.
    showButtons();
}

void LibraryDialog::showButtons() {
    send_->setText(editor_.text(sending_ ? "library.sending" : "library.send"));
    // Send needs the rights ticked and no send in progress. Cancel and the account buttons wait
    // only for the send, so they work with the rights unticked.
    send_->setEnabled(!sending_ && rights_->isChecked());
    cancel_->setEnabled(!sending_);
    signIn_->setEnabled(!sending_);
    signOut_->setEnabled(!sending_);
}

void LibraryDialog::showAddress() {
    // librarySubmitUrl answers with a string when it can make a URL from the address; any other
    // alternative counts as unusable and brings up the problem text.
    const bool usable = std::holds_alternative<std::string>(librarySubmitUrl(address_->text().trimmed().toStdString()));
    addressProblem_->setVisible(!usable);
    address_->setProperty("invalid", !usable);
    // The "invalid" property affects the style sheet only once the field is polished again.
    address_->style()->unpolish(address_);
    address_->style()->polish(address_);
}

// At most kMaxLibraryNote characters, as a text field's limit would keep it.
void LibraryDialog::keepNoteShort() {
    QString text = note_->toPlainText();
    if (text.size() <= static_cast<qsizetype>(kMaxLibraryNote)) return;
    // setPlainText emits textChanged, which would call this method again from within itself.
    QSignalBlocker quiet(note_);
    note_->setPlainText(text.left(static_cast<qsizetype>(kMaxLibraryNote)));
    // setPlainText leaves the cursor at the start, so without this the user's next words would
    // land before the note.
    note_->moveCursor(QTextCursor::End);
}

void LibraryDialog::send() {
    // The button is disabled in both cases already; this keeps the rule for any other call.
    if (sending_ || !rights_->isChecked()) return;
    // Set before the request starts, so that a callback arriving at once still has the last word
    // and clears it.
    sending_ = true;
    showButtons();
    std::string note = note_->toPlainText().trimmed().toStdString();
    std::optional<std::string> token = account_.token();
    editor_.update([&](EditorState& s) {
        sendToLibrary(
            s, client_, token, libraryBaseUrl(), note,
            [dialog = QPointer<LibraryDialog>(this)](bool) {
                // The QPointer turns null when the dialog is destroyed, so an answer that comes
                // later is dropped instead of reaching a deleted object.
                if (!dialog) return;
                // Success and failure are treated alike here: either way the buttons come back,
                // and the note and the ticked box stay as they are.
                dialog->sending_ = false;
                dialog->showButtons();
                // The answer can come after update has returned, so the editor is told of the
                // change separately.
                dialog->editor_.changed();
            },
            timeLimit_);
    });
}

}  // namespace plivora::app
