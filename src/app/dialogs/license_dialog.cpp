/*
 * Builds a modal window with a licence text above a Close button. Markdown goes to a text browser
 * that renders it, and plain text to a field that shows it as written. Both views bear the same
 * object name, so they are found alike.
 */
#include "app/dialogs/license_dialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace plivora::app {

LicenseDialog::LicenseDialog(const QString& title, const QString& text, const QString& closeLabel, QWidget* parent,
                             Format format)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);
    if (format == Format::Markdown) {
        auto* view = new QTextBrowser(this);
        view->setObjectName("licenseText");
        // Opens a clicked link outside the dialog; otherwise the browser widget would try to load
        // it in place of the licence.
        view->setOpenExternalLinks(true);
        view->setMarkdown(text);
        layout->addWidget(view);
    } else {
        auto* view = new QPlainTextEdit(text, this);
        view->setObjectName("licenseText");
        // Needed only here, as a QTextBrowser is read-only by default.
        view->setReadOnly(true);
        layout->addWidget(view);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(closeLabel, this);
    close->setProperty("primary", true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

}  // namespace plivora::app
