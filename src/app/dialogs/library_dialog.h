#pragma once

#include <chrono>

#include "app/dialogs/overlay_dialog.h"
#include "app/shell/editor_controller.h"
#include "library/library_submit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace plivora::app {

class LibraryAccount;

// Sends the present project to the library for approval: an optional note
// to the administrator, the required confirmation of the right to share it,
// and the account the request is made for (sign in with the token the site
// gives, or sign out). A failure leaves everything as it was.
class LibraryDialog : public OverlayDialog {
    Q_OBJECT
public:
    LibraryDialog(EditorController& editor, HttpClient& client, LibraryAccount& account, QWidget* window);

    // Opens it empty (`dialog::Library`).
    void start() override;
    void retranslate() override;
    bool isSending() const { return sending_; }
    // Tests shorten the wait for an answer.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

private:
    void send();
    void showAccount();
    void showButtons();
    void keepNoteShort();
    void showAddress();

    EditorController& editor_;
    HttpClient& client_;
    LibraryAccount& account_;
    std::chrono::milliseconds timeLimit_ = kLibraryTimeLimit;
    bool sending_ = false;
    QLabel* hint_;
    QLabel* addressLabel_;
    QLineEdit* address_;
    QLabel* addressProblem_;
    QLabel* accountText_;
    QLabel* memoryOnly_;
    QLineEdit* token_;
    QPushButton* signIn_;
    QPushButton* signOut_;
    QLabel* noteLabel_;
    QPlainTextEdit* note_;
    QCheckBox* rights_;
    QLabel* rightsText_;
    QPushButton* cancel_;
    QPushButton* send_;
};

}  // namespace plivora::app
