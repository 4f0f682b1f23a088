#pragma once

#include <QFrame>
#include <QList>

#include <utility>

#include "app/shell/editor_controller.h"
#include "editor/workflows/file_access.h"

class QComboBox;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;

namespace plivora::app {

class DropdownMenu;

// The toolbar's three groups: files, editing, and the instrument and display
// settings, the rarer commands and settings in drop-down menus. Commands that
// need the platform (files, exports) are signals; the rest change the editor
// through its controller.
class Toolbar : public QFrame {
    Q_OBJECT
public:
    explicit Toolbar(EditorController& editor, QWidget* parent = nullptr);

    void retranslate();
    // Where the language list goes, at the end of the third group.
    QHBoxLayout* languageSlot() const { return languageSlot_; }

signals:
    void openRequested();
    void recentFileChosen(const QString& path);
    void saveRequested(bool askForPath);
    void exportForPlayerRequested(ExportKind kind);
    void exportScoreRequested(SaveKind format);

private:
    QWidget* buildFiles();
    QWidget* buildEditing();
    QWidget* buildSettings();
    void fillInstrumentLists();
    void fillVariants();
    void fillRecentFiles();
    void showState();
    void showSettings();
    QString text(const char* key) const;

    EditorController& editor_;
    QPushButton* open_ = nullptr;
    QPushButton* recent_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    DropdownMenu* exportMenu_ = nullptr;
    QPushButton* exportFile_ = nullptr;
    QPushButton* exportLibrary_ = nullptr;
    DropdownMenu* scoreMenu_ = nullptr;
    QPushButton* exportMusicXml_ = nullptr;
    QPushButton* exportPdf_ = nullptr;
    QPushButton* exportWav_ = nullptr;
    QPushButton* exportFlac_ = nullptr;
    QPushButton* printSettings_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* redo_ = nullptr;
    QPushButton* rearrange_ = nullptr;
    QPushButton* makePlayable_ = nullptr;
    DropdownMenu* arrangement_ = nullptr;
    QPushButton* staves_ = nullptr;
    QPushButton* fingering_ = nullptr;
    QPushButton* accompany_ = nullptr;
    QPushButton* info_ = nullptr;
    QComboBox* instrument_ = nullptr;
    DropdownMenu* variants_ = nullptr;
    QLabel* variantsHint_ = nullptr;
    QList<QCheckBox*> variantBoxes_;
    QComboBox* leftSystem_ = nullptr;
    DropdownMenu* display_ = nullptr;
    QList<std::pair<QLabel*, const char*>> displayLabels_;
    QComboBox* view_ = nullptr;
    QComboBox* names_ = nullptr;
    QComboBox* chords_ = nullptr;
    QComboBox* chordNotes_ = nullptr;
    QComboBox* octaves_ = nullptr;
    QComboBox* language_ = nullptr;
    QHBoxLayout* languageSlot_ = nullptr;
};

}  // namespace plivora::app
