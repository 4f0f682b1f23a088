#pragma once

#include <QDialog>

namespace plivora::app {

// Shows a licence text, read-only, with a Close button. A Markdown text is
// shown rendered: headings, lists and code blocks, not their marks.
class LicenseDialog : public QDialog {
    Q_OBJECT
public:
    enum class Format { Plain, Markdown };
    LicenseDialog(const QString& title, const QString& text, const QString& closeLabel, QWidget* parent = nullptr,
                  Format format = Format::Plain);
};

}  // namespace plivora::app
