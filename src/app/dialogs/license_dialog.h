#pragma once

#include <QDialog>

namespace plivora::app {

// Shows a licence text, read-only, with a Close button.
class LicenseDialog : public QDialog {
    Q_OBJECT
public:
    LicenseDialog(const QString& title, const QString& text, const QString& closeLabel, QWidget* parent = nullptr);
};

}  // namespace plivora::app
