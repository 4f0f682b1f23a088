/*
 * Builds the editor's window and connects it to the editor's state. Toolbar signals, standard
 * keys, shortcuts and dropped files become commands that run inside `editor_.update`, and the
 * controller's signals come back to the show methods, which redraw from the state. Commands that
 * touch files also need `platform_` and do nothing without it. Questions to the user are answered
 * through callbacks, which may run after the command has returned, so these hold the window or the
 * controller by a guarded pointer. Key presses are caught by a filter on the whole application,
 * which offers them to the dialogs first.
 */
#include "app/shell/main_window.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/dialogs/accompany_dialog.h"
#include "app/dialogs/fingering_dialog.h"
#include "app/dialogs/library_dialog.h"
#include "app/dialogs/license_dialog.h"
#include "app/dialogs/overlay_dialog.h"
#include "app/dialogs/print_settings_dialog.h"
#include "app/dialogs/score_info_dialog.h"
#include "app/dialogs/sources_dialog.h"
#include "app/platform/known_authors_store.h"
#include "app/platform/library_account.h"
#include "app/platform/qt_http_client.h"
#include "app/platform/sample_resources.h"
#include "app/shell/busy_cursor.h"
#include "app/shell/icons.h"
#include "app/shell/playback_controller.h"
#include "app/shell/selection_panel.h"
#include "app/shell/standard_keys.h"
#include "app/shell/style.h"
#include "app/shell/toolbar.h"
#include "app/shell/transport_bar.h"
#include "app/views/instrument_view.h"
#include "app/views/piano_roll.h"
#include "app/views/staff_view.h"
#include "editor/view_models/shortcut_model.h"
#include "editor/workflows/export_commands.h"
#include "editor/workflows/file_commands.h"
#include "editor/workflows/open_workflow.h"
#include "export/musicxml_file.h"
#include "export/sound_file.h"
#include "render/music_font.h"
#include "render/pdf_export.h"

namespace plivora::app {

namespace {

// The values are positions in `pages_`, so the constructor must add the empty screen before the
// workspace.
enum Page { kEmptyPage = 0, kWorkspacePage = 1 };

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// The right column's background: a warm radial glow behind the instrument.
class InstrumentColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The radius follows the longer side: a column of 600 by 900 has its centre at (300, 270)
        // and a radius of 630, beyond which the edge colour goes on.
        QRadialGradient gradient(QPointF(width() * 0.5, height() * 0.3), std::max(width(), height()) * 0.7);
        gradient.setColorAt(0, style::kInstrumentCentre);
        gradient.setColorAt(1, style::kInstrumentEdge);
        p.fillRect(rect(), gradient);
        p.setPen(style::kBorder);
        // This line at the left edge stays visible because the column's layout keeps a left margin
        // of one pixel.
        p.drawLine(0, 0, 0, height());
    }
};

// Keeps the right column at 44 % of the width, never narrower than 460.
class Workspace : public QWidget {
public:
    Workspace(QWidget* left, QWidget* right, QWidget* parent) : QWidget(parent), left_(left), right_(right) {
        // Both halves arrive without a parent; from here on the workspace owns them and places
        // them by hand, with no layout.
        left_->setParent(this);
        right_->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // At a width of 1000 the share is 440, which is raised to 460 and leaves 540 for the left
        // side. At 400 the second step cuts the 460 back to 400, so the left side gets 0 and not a
        // negative width.
        int rightWidth = std::max(style::kRightColumnMin, static_cast<int>(width() * style::kRightColumnShare));
        rightWidth = std::min(rightWidth, width());
        left_->setGeometry(0, 0, width() - rightWidth, height());
        right_->setGeometry(width() - rightWidth, 0, rightWidth, height());
    }

private:
    QWidget* left_;
    QWidget* right_;
};

FocusKind focusKind(const QWidget* focus) {
    // A null focus fails each of these casts and ends as `Other`, so the caller need not check for
    // it.
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
        qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus))
        return FocusKind::TextField;
    if (qobject_cast<const QCheckBox*>(focus)) return FocusKind::CheckBox;
    if (qobject_cast<const QComboBox*>(focus) || qobject_cast<const QAbstractItemView*>(focus)) return FocusKind::List;
    return FocusKind::Other;
}

KeyPress keyPressOf(const QKeyEvent& event) {
    KeyPress key;
    Qt::KeyboardModifiers mods = event.modifiers();
    // Ctrl and Meta both count as the command key, so a shortcut does not depend on which of them
    // the keyboard or platform uses.
    key.command = mods & (Qt::ControlModifier | Qt::MetaModifier);
    key.shift = mods & Qt::ShiftModifier;
    key.alt = mods & Qt::AltModifier;
    int code = event.key();
    if (code >= Qt::Key_0 && code <= Qt::Key_9) {
        key.key = ShortcutKey::Digit;
        // Qt numbers the digit keys in a row, so Key_7 - Key_0 is 7.
        key.digit = code - Qt::Key_0;
        return key;
    }
    static constexpr std::pair<int, ShortcutKey> kKeys[] = {
        {Qt::Key_Z, ShortcutKey::Z},
        {Qt::Key_Y, ShortcutKey::Y},
        {Qt::Key_Escape, ShortcutKey::Escape},
        {Qt::Key_Delete, ShortcutKey::Delete},
        {Qt::Key_Backspace, ShortcutKey::Delete},
        {Qt::Key_Up, ShortcutKey::Up},
        {Qt::Key_Down, ShortcutKey::Down},
        {Qt::Key_Left, ShortcutKey::Left},
        {Qt::Key_Right, ShortcutKey::Right},
        {Qt::Key_Space, ShortcutKey::Space},
    };
    // Backspace and Delete share one shortcut key. A key that is not in the table leaves `key.key`
    // at its default.
    for (auto [qtKey, shortcut] : kKeys)
        if (code == qtKey) key.key = shortcut;
    return key;
}

// The place of the dialog `D` among the alternatives of `OpenDialog`.
template <class D, class... Alternatives>
constexpr std::size_t indexIn(const std::variant<Alternatives...>*) {
    // One flag per alternative, true where the types match. The loop returns the place of the
    // first match; without one the result is the number of alternatives, one past the last valid
    // index.
    constexpr bool same[] = {std::is_same_v<D, Alternatives>...};
    for (std::size_t i = 0; i < sizeof...(Alternatives); ++i)
        if (same[i]) return i;
    return sizeof...(Alternatives);
}
template <class D>
constexpr std::size_t dialogIndex() {
    // The null pointer only carries the variant's type into the deduction and is never read. A
    // type that is not an alternative of `OpenDialog` stops the build at the assertion, so it
    // cannot become a wrong index at run time.
    constexpr std::size_t index = indexIn<D>(static_cast<const OpenDialog*>(nullptr));
    static_assert(index < std::variant_size_v<OpenDialog>, "a dialog of the editor's state");
    return index;
}

QFrame* bar(const char* name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    // The selector names this one frame. A plain QFrame rule would also reach the labels inside
    // it, since QLabel is a QFrame, and give each of them the border.
    frame->setStyleSheet(QString("QFrame#%1 { background: %2; border-bottom: 1px solid %3; }")
                             .arg(name, style::kSurface.name(), style::kBorder.name()));
    return frame;
}

}  // namespace

MainWindow::MainWindow(EditorController& editor, QWidget* parent) : QMainWindow(parent), editor_(editor) {
    setWindowTitle("Plivora");
    resize(style::kWindowWidth, style::kWindowHeight);
    setMinimumSize(style::kMinWindowWidth, style::kMinWindowHeight);
    setAcceptDrops(true);
    // Made before the pages, because the piano roll, the staff, the transport bar and the
    // instrument view all take a reference to it.
    playback_ = new PlaybackController(editor_, this);

    auto* root = new QWidget(this);
    root->setObjectName("root");
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The standard keys of a desktop application, for the whole window.
    addCommand(QKeySequence::Open, [this] {
        // These keys are actions of the window and do not pass through `handleKey`, so each file
        // command checks for itself that the editor is not busy.
        if (!editor_.state().busy()) open();
    });
    addCommand(QKeySequence::Save, [this] {
        if (!editor_.state().busy()) save(false);
    });
    addCommand(QKeySequence::SaveAs, [this] {
        if (!editor_.state().busy()) save(true);
    });
    addCommand(QKeySequence::Quit, [this] { close(); });
    toolbar_ = new Toolbar(editor_, root);
    connect(toolbar_, &Toolbar::openRequested, this, &MainWindow::open);
    // A recent file takes the same way as a dropped one, with the same refusal while the editor is
    // busy and the same question about unsaved changes.
    connect(toolbar_, &Toolbar::recentFileChosen, this, &MainWindow::openDroppedFile);
    connect(toolbar_, &Toolbar::saveRequested, this, &MainWindow::save);
    connect(toolbar_, &Toolbar::exportForPlayerRequested, this, &MainWindow::exportForPlayer);
    connect(toolbar_, &Toolbar::exportScoreRequested, this, &MainWindow::exportScore);
    layout->addWidget(toolbar_);

    messageLine_ = new QLabel(root);
    messageLine_->setObjectName("messageLine");
    // One line, whose room is kept while it is hidden: the workspace under
    // it stays where it is when a message comes or goes, so clicks land
    // where the user aimed. A message wider than the window is cut at its
    // end, and the tooltip gives it whole.
    messageLine_->setFixedHeight(style::messageLineHeight(messageLine_->font()));
    // The ignored width keeps a long message from widening the window through its size hint.
    QSizePolicy keepRoom(QSizePolicy::Ignored, QSizePolicy::Fixed);
    keepRoom.setRetainSizeWhenHidden(true);
    messageLine_->setSizePolicy(keepRoom);
    messageLine_->hide();
    // How far long work has come, at the line's right end while it runs.
    auto* workRow = new QHBoxLayout(messageLine_);
    workRow->setContentsMargins(0, 0, style::kWorkProgressMargin, 0);
    workRow->addStretch();
    // The bar is a child of the label, so it can be seen only while the message line is shown;
    // `showWork` shows both.
    workProgress_ = new QProgressBar(messageLine_);
    workProgress_->setObjectName("workProgress");
    workProgress_->setTextVisible(false);
    workProgress_->setFixedWidth(style::kWorkProgressWidth);
    workProgress_->hide();
    workRow->addWidget(workProgress_);
    layout->addWidget(messageLine_);
    importBar_ = buildImportBar(root);
    layout->addWidget(importBar_);

    pages_ = new QStackedWidget(root);
    pages_->addWidget(buildEmptyScreen());
    pages_->addWidget(buildWorkspace());
    layout->addWidget(pages_, 1);

    setCentralWidget(root);
    // The window, not the first list of the toolbar, has the keys at first.
    root->setFocusPolicy(Qt::StrongFocus);
    root->setFocus();
    // The dialogs are children of `root`, which is how the `findChildren` call in `eventFilter`
    // reaches them. The type given to `addDialog` ties each one to its alternative in the state.
    addDialog<dialog::Sources>(new SourcesDialog(editor_, root));
    auto* infoDialog = addDialog<dialog::ScoreInfo>(new ScoreInfoDialog(editor_, root));
    connect(infoDialog, &ScoreInfoDialog::applied, this, [this](const ScoreInfo& info) {
        editor_.update([&](EditorState& s) {
            if (platform_)
                confirmScoreInfo(s, *platform_, info, editor_.derivedCache(), rememberKnownAuthor, changed());
        });
    });
    connect(infoDialog, &ScoreInfoDialog::cancelled, this, [this] { editor_.update(cancelScoreInfo); });
    addDialog<dialog::Fingering>(new FingeringDialog(editor_, root));
    addDialog<dialog::Accompany>(new AccompanyDialog(editor_, root));
    addDialog<dialog::PrintSettings>(new PrintSettingsDialog(editor_, root));
    libraryAccount_ = new LibraryAccount(LibraryAccount::Store::Keychain, this);
    // The HTTP client and the account are given to the dialog by reference and belong to the
    // window, so the dialog does not delete them.
    addDialog<dialog::Library>(new LibraryDialog(editor_, *new QtHttpClient(this), *libraryAccount_, root));
    connect(&editor_, &EditorController::dialogChanged, this, &MainWindow::showDialogs);
    connect(&editor_, &EditorController::messageChanged, this, &MainWindow::showMessageLine);
    connect(&editor_, &EditorController::projectChanged, this, &MainWindow::showProject);
    connect(&editor_, &EditorController::languageChanged, this, &MainWindow::retranslate);
    connect(&editor_, &EditorController::workProgressed, this, &MainWindow::showWork);
    connect(&editor_, &EditorController::workEnded, this, &MainWindow::endWork);
    // Shortcuts work for the whole window, dialogs included.
    QApplication::instance()->installEventFilter(this);
    // The build methods leave their labels and buttons without text. This first call fills them
    // in, and through `showProject` it also picks the page and the title.
    retranslate();
    showMessageLine();
}

QAction* MainWindow::addCommand(QKeySequence::StandardKey key, std::function<void()> command) {
    auto* action = new QAction(this);
    action->setShortcuts(standardKeys(key));
    action->setShortcutContext(Qt::WindowShortcut);
    // The wrapper drops the checked flag that `triggered` carries, so a command needs no
    // parameter.
    connect(action, &QAction::triggered, this, [command = std::move(command)] { command(); });
    addAction(action);
    return action;
}

// The filter is taken off before the members are destroyed, so no key press reaches `eventFilter`
// while the window is being torn down.
MainWindow::~MainWindow() { QApplication::instance()->removeEventFilter(this); }

// Gives workflows that finish later a way to tell their changes. The guarded pointer turns the
// call into nothing if the controller is gone by then.
std::function<void()> MainWindow::changed() {
    return [editor = QPointer<EditorController>(&editor_)] {
        if (editor) editor->changed();
    };
}

void MainWindow::open() {
    if (!platform_) return;
    editor_.update([this](EditorState& s) {
        // The answer may come after this update has returned, so the callback does not keep `s`.
        // It checks that the window still exists and starts an update of its own, which also tells
        // the changes made by the opening.
        confirmDiscard(s, *platform_, changed(), [window = QPointer<MainWindow>(this)](bool proceed) {
            if (proceed && window)
                window->editor_.update(
                    [&](EditorState& later) { openFromDialog(later, *window->platform_, window->changed()); });
        });
    });
}

void MainWindow::openDroppedFile(const QString& path) {
    if (!platform_) return;
    const EditorState& state = editor_.state();
    if (state.busy()) {
        // A dialog decides first; the file is refused, and the user is told.
        editor_.update([](EditorState& s) { s.report(MessageKind::Error, "dropRefused"); });
        return;
    }
    // Kept as a value and copied into the callback, because this function may have returned when
    // the user answers.
    std::string file = path.toStdString();
    editor_.update([this, &file](EditorState& s) {
        confirmDiscard(s, *platform_, changed(), [window = QPointer<MainWindow>(this), file](bool proceed) {
            if (proceed && window)
                window->editor_.update(
                    [&](EditorState& later) { openPath(later, *window->platform_, file, window->changed()); });
        });
    });
}

void MainWindow::save(bool askForPath) {
    if (platform_) editor_.update([&](EditorState& s) { saveProject(s, *platform_, askForPath, changed()); });
}

void MainWindow::exportForPlayer(ExportKind kind) {
    if (!platform_) return;
    editor_.update([&](EditorState& s) {
        exportForPlayerCommand(s, *platform_, kind, nullptr, editor_.derivedCache(), changed());
    });
}

void MainWindow::exportScore(SaveKind format) {
    if (!platform_) return;
    // The same files as the command line's: the core writes MusicXML and the
    // sound, the painting layer the PDF.
    auto make = [this, format](const Project& project, const ProgressReport& progress) {
        const std::string& name = editor_.state().fileName();
        const std::string& language = editor_.translator().language();
        if (format == SaveKind::Pdf) return render::pdfFile(project, name, language, std::nullopt, progress);
        // PDF and MusicXML have returned by the end of this line, so the choice below is only
        // between FLAC and WAV.
        if (format == SaveKind::MusicXml) return musicXmlFile(project, name, language);
        // The message line tells of notes that are not heard; the synthesised
        // sound stands in for recordings that cannot load.
        const AudioFileFormat sound = format == SaveKind::Flac ? AudioFileFormat::Flac : AudioFileFormat::Wav;
        return renderAudioFile(prepareAudio(project, sampleResourceFetch()), {sound}, progress);
    };
    // Both kinds of export use the same `make`; only the command around it differs. This must list
    // each format that ends in `renderAudioFile` above.
    const bool sound = format == SaveKind::Wav || format == SaveKind::Flac;
    editor_.update([&](EditorState& s) {
        if (sound)
            exportSoundCommand(s, *platform_, format, make, changed());
        else
            exportScoreCommand(s, *platform_, format, make, changed());
    });
}

void MainWindow::showWork(std::size_t done, std::size_t total) {
    // A range of 0 to 0 makes QProgressBar show a moving busy sign in place of a share.
    const int maximum = total > 0 ? style::kWorkProgressSteps : 0;  // 0: how far is not known
    const auto steps = static_cast<std::size_t>(style::kWorkProgressSteps);
    // Multiplying before dividing keeps the fraction: with 100 steps, 30 of 120 gives 3000 / 120 =
    // 25, where 30 / 120 would already be 0. A `done` beyond `total` is cut to it, so the bar
    // stops at its end, and a total of 0 is never divided by.
    const int value = total > 0 ? static_cast<int>(std::min(done, total) * steps / total) : 0;
    const QString working = text("working");
    // Many reports fall on the same step of the bar, and each repaint would hold up the work. The
    // text is compared as well, because a message may have replaced it in the meantime.
    if (workProgress_->isVisible() && workProgress_->maximum() == maximum && workProgress_->value() == value &&
        messageLine_->text() == working)
        return;  // nothing new to paint
    messageLine_->setText(working);
    messageLine_->setProperty("kind", "info");
    // A style sheet does not look at a dynamic property again by itself; taking the style off and
    // putting it on applies the colours of the new kind.
    messageLine_->style()->unpolish(messageLine_);
    messageLine_->style()->polish(messageLine_);
    // Read before `show()`, after which the line no longer counts as hidden.
    const bool appears = messageLine_->isHidden();
    messageLine_->show();
    workProgress_->setRange(0, maximum);
    workProgress_->setValue(value);
    workProgress_->show();
    // Painted now: the event loop is not back before the work is done. A line
    // that appears first takes its place in the window.
    if (appears) {
        centralWidget()->layout()->activate();
        centralWidget()->repaint();
    } else {
        messageLine_->repaint();
    }
}

void MainWindow::endWork() {
    workProgress_->hide();
    // The working text was written over the line without touching the state, so the state's
    // message is put back, or the line is hidden if there is none.
    showMessageLine();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees the events of the whole application. Other windows keep their keys, and
        // so does an open popup, such as a menu or the list of a combo box.
        if (widget && widget->window() == this && !QApplication::activePopupWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A dialog that takes the key ends the search, so the window's shortcuts do not act on
            // the piece behind it.
            for (OverlayDialog* dialog : findChildren<OverlayDialog*>())
                if (dialog->handleKey(*key)) return true;
            // True swallows the key; false lets it go on to the focused widget, which is how
            // typing reaches a text field.
            return handleKey(key);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::handleKey(QKeyEvent* event) {
    // The choice depends on the key, on what has the focus and on the state, so the same key can
    // be a shortcut in the piano roll and plain input in a text field.
    std::optional<Shortcut> shortcut =
        shortcutFor(keyPressOf(*event), focusKind(QApplication::focusWidget()), editor_.state());
    if (!shortcut) return false;
    // Playing belongs to the playback controller and is not an operation on the state, so it goes
    // around `update` and its busy cursor.
    if (shortcut->command == ShortcutCommand::TogglePlay)
        playback_->togglePlay();
    else
        editor_.update([&](EditorState& s) { runShortcut(s, *shortcut); });
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window closes at once when the user has already agreed, when there is no platform to ask
    // through, or when nothing would be lost.
    if (closeConfirmed_ || !platform_ || !editor_.state().hasUnsavedChanges()) return event->accept();
    // The close is refused for now, since the answer may come later. If the user agrees, the
    // callback closes the window again.
    event->ignore();
    editor_.update([this](EditorState& s) {
        confirmDiscard(s, *platform_, changed(), [window = QPointer<MainWindow>(this)](bool proceed) {
            if (!proceed || !window) return;
            // Set before `close()`, which comes back to `closeEvent`; without it the same question
            // would be asked again.
            window->closeConfirmed_ = true;
            window->close();
        });
    });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    // Only the first URL counts, here and in `dropEvent`: of three files dropped together, the
    // first is opened. A web address is not accepted.
    if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().front().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    openDroppedFile(urls.front().toLocalFile());
}

QString MainWindow::text(const char* key) const { return editor_.text(key); }

// Shown while LilyPond reads a file: the window keeps working, and the run
// can be stopped.
QFrame* MainWindow::buildImportBar(QWidget* parent) {
    QFrame* frame = bar("importBar", parent);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(12, 6, 12, 6);
    importText_ = new QLabel(frame);
    importText_->setObjectName("importText");
    layout->addWidget(importText_);
    auto* busy = new QProgressBar(frame);
    busy->setObjectName("importProgress");
    busy->setRange(0, 0);  // no end known: it only shows that work goes on
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    layout->addWidget(busy);
    layout->addStretch();
    cancelImport_ = new QPushButton(frame);
    cancelImport_->setObjectName("cancelImport");
    connect(cancelImport_, &QPushButton::clicked, this, &MainWindow::cancelImportRequested);
    layout->addWidget(cancelImport_);
    // Hidden until `showProject` finds an import under way in the state.
    frame->hide();
    return frame;
}

QWidget* MainWindow::buildEmptyScreen() {
    // Made without a parent, since the stacked widget takes ownership when the page is added.
    auto* page = new QWidget;
    page->setObjectName("emptyScreen");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, style::kCreditBottom);
    layout->setSpacing(0);

    emptyText_ = new QLabel(page);
    emptyText_->setObjectName("emptyText");
    emptyText_->setAlignment(Qt::AlignCenter);
    // The stretch gives this text all the spare height and so pushes the credit lines to the
    // bottom.
    layout->addWidget(emptyText_, 1);

    auto creditLine = [&](const char* name, void (MainWindow::*showPage)()) {
        auto* line = new QLabel(page);
        line->setObjectName(name);
        line->setAlignment(Qt::AlignCenter);
        line->setTextFormat(Qt::RichText);
        line->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // QLabel does not open the link itself here; it reports the click, and the address in it
        // is ignored. `showPage` is copied because the connection outlives this function.
        connect(line, &QLabel::linkActivated, this, [this, showPage](const QString&) { (this->*showPage)(); });
        layout->addWidget(line);
        return line;
    };
    soundCredit_ = creditLine("soundCreditLine", &MainWindow::showSamplesLicense);
    fontCredit_ = creditLine("creditLine", &MainWindow::showFontLicense);
    return page;
}

QWidget* MainWindow::buildWorkspace() {
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    QFrame* rollTools = bar("rollTools", left);
    auto* rollToolsLayout = new QHBoxLayout(rollTools);
    rollToolsLayout->setContentsMargins(12, 6, 12, 6);
    fileName_ = new QLabel(rollTools);
    fileName_->setObjectName("fileName");
    QFont semiBold = fileName_->font();
    semiBold.setWeight(QFont::DemiBold);
    fileName_->setFont(semiBold);
    rollToolsLayout->addWidget(fileName_);
    rollToolsLayout->addStretch();
    auto zoom = [&](const char* name, const char* icon, double factor) {
        auto* button = new QPushButton(rollTools);
        button->setObjectName(name);
        button->setIcon(themedIcon(icon));
        button->setProperty("small", true);
        // A click must not move the keyboard focus to the button, or the next Space would press it
        // again where the user expects playback.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, factor] {
            // The factors are inverse, so one step in and one step out ask for the first zoom
            // again: 60 pixels per beat become 90, then 60.
            editor_.update([factor](EditorState& s) { s.setPxPerBeat(s.prefs().pxPerBeat * factor); });
        });
        rollToolsLayout->addWidget(button);
        return button;
    };
    zoomOut_ = zoom("zoomOut", "zoom-out", 1 / 1.5);
    zoomIn_ = zoom("zoomIn", "zoom-in", 1.5);
    // The key clicks the button, so both ways share one command. The buttons have to exist before
    // these keys are added.
    addCommand(QKeySequence::ZoomOut, [this] { zoomOut_->click(); });
    addCommand(QKeySequence::ZoomIn, [this] { zoomIn_->click(); });
    rollTools->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    leftLayout->addWidget(rollTools);
    auto* views = new QWidget(left);  // the staff, piano roll and volume lane
    views->setObjectName("viewsPlace");
    views->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewsColumn_ = new QVBoxLayout(views);
    viewsColumn_->setContentsMargins(0, 0, 0, 0);
    viewsColumn_->setSpacing(0);
    auto* roll = new PianoRoll(editor_, *playback_, views);
    // The staff needs the roll for its construction, and the roll then gets a plain pointer back.
    // The window owns the staff; as a member it is destroyed before the child widgets, so the roll
    // is still there when the staff goes.
    staff_ = std::make_unique<StaffView>(editor_, *playback_, *roll);
    roll->setTopLayer(staff_.get());
    viewsColumn_->addWidget(roll);
    leftLayout->addWidget(views, 1);
    transport_ = new TransportBar(editor_, *playback_, left);
    transport_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    leftLayout->addWidget(transport_);

    auto* right = new InstrumentColumn;
    instrumentColumn_ = new QVBoxLayout(right);
    // The one pixel on the left leaves room for the border line that `InstrumentColumn` paints.
    instrumentColumn_->setContentsMargins(1, 0, 0, 0);
    instrumentColumn_->setSpacing(0);
    // The instrument view takes 62 % of the column, the panel the rest.
    instrumentColumn_->addWidget(new InstrumentViewWidget(editor_, *playback_, right), 62);
    instrumentColumn_->addWidget(new SelectionPanel(editor_, right), 38);
    return new Workspace(left, right, nullptr);
}

void MainWindow::retranslate() {
    // The window's content is declared to be in the interface language.
    setLocale(QLocale(QString::fromStdString(editor_.translator().language())));
    cancelImport_->setText(text("cancel"));
    emptyText_->setText(text("empty"));
    auto zoomHint = [this](QPushButton* button, const char* key, QKeySequence::StandardKey keys) {
        button->setAccessibleName(text(key));
        // The key's name comes from the same standard key as the command, so the tooltip names
        // what really works.
        button->setToolTip(text(key) + " (" + standardKeyText(keys) + ")");
    };
    zoomHint(zoomIn_, "zoomIn", QKeySequence::ZoomIn);
    zoomHint(zoomOut_, "zoomOut", QKeySequence::ZoomOut);
    auto credit = [this](const char* key) {
        // The label shows rich text, so translations are escaped to keep a "<" or "&" from being
        // read as markup. Passing the three values in one `arg` call replaces the markers in a
        // single pass, so a "%2" within a translation stays as it is.
        return QString("%1 <a href=\"license\" style=\"color:%3\">%2</a>")
            .arg(text(key).toHtmlEscaped(), text("license").toHtmlEscaped(), style::kMuted.name());
    };
    soundCredit_->setText(credit("soundCredits"));
    fontCredit_->setText(credit("musicFontCredits"));
    // A hidden dialog is left out; it goes through `start()` when it is next opened.
    for (OverlayDialog* dialog : dialogs_)
        if (dialog && dialog->isVisible()) dialog->retranslate();
    showProject();
}

void MainWindow::showMessageLine() {
    const std::optional<Message>& message = editor_.state().message();
    messageLine_->setVisible(message.has_value());
    // A hidden line keeps its last text, which is not seen and is replaced by the next message.
    if (!message) return;
    messageLine_->setText(fromStd(message->text));
    messageLine_->setToolTip(messageLine_->text());
    messageLine_->setProperty("kind", message->kind == MessageKind::Error ? "error" : "info");
    messageLine_->style()->unpolish(messageLine_);
    messageLine_->style()->polish(messageLine_);
}

// The open dialog of the editor's state is shown, every other one hidden.
void MainWindow::showDialogs() {
    // The index of the state's alternative is also the slot that `addDialog` filled. An
    // alternative without a widget matches no slot in use, so every dialog is hidden.
    const std::size_t open = editor_.state().dialog().index();
    for (std::size_t i = 0; i < dialogs_.size(); ++i) {
        OverlayDialog* dialog = dialogs_[i];
        if (!dialog) continue;
        if (i != open)
            dialog->hide();
        else if (!dialog->isVisible())
            dialog->start();
    }
}

// Returns the widget with its own type, so the constructor can connect signals that a plain
// `OverlayDialog` does not have.
template <class D, class Widget>
Widget* MainWindow::addDialog(Widget* widget) {
    dialogs_[dialogIndex<D>()] = widget;
    return widget;
}

void MainWindow::showProject() {
    const EditorState& state = editor_.state();
    // `projectChanged` also follows every edit. Comparing the count of opens makes sure that the
    // composer is remembered once per open and not with each change.
    if (state.openCount() != openCount_) {
        // Every open teaches the known authors the piece's composer.
        openCount_ = state.openCount();
        if (state.project() && state.project()->meta.composer) rememberKnownAuthor(*state.project()->meta.composer);
    }
    // The name is read only while an import runs; otherwise the old text stays in the bar, which
    // is hidden just below.
    if (state.importing())
        importText_->setText(fromStd(editor_.translator().text("importing", {{"name", *state.importing()}})));
    importBar_->setVisible(state.importing().has_value());
    pages_->setCurrentIndex(state.project() ? kWorkspacePage : kEmptyPage);
    fileName_->setText(fromStd(state.fileName()));
    // The title names the piece, with Qt's mark while it has unsaved changes.
    setWindowTitle(state.project() ? fromStd(state.fileName()) + "[*] — Plivora" : QString("Plivora"));
    setWindowModified(state.hasUnsavedChanges());
}

void MainWindow::showSamplesLicense() {
    // The texts are fetched at each call, so they are in the present language. `exec` keeps this
    // function waiting until the dialog closes, which is why the dialog can live on the stack.
    LicenseDialog dialog(text("license"), samplesLicenseText(), text("close"), this, LicenseDialog::Format::Markdown);
    dialog.exec();
}

void MainWindow::showFontLicense() {
    LicenseDialog dialog(text("license"), render::MusicFont::licenseText(), text("close"), this);
    dialog.exec();
}

}  // namespace plivora::app
