#include "app/shell/main_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "app/dialogs/license_dialog.h"
#include "app/platform/sample_resources.h"
#include "app/shell/style.h"
#include "render/music_font.h"

namespace plivora::app {

namespace {

enum Page { kEmptyPage = 0, kWorkspacePage = 1 };

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// The right column's background: a warm radial glow behind the instrument.
class InstrumentColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRadialGradient gradient(QPointF(width() * 0.5, height() * 0.3), std::max(width(), height()) * 0.7);
        gradient.setColorAt(0, style::kInstrumentCentre);
        gradient.setColorAt(1, style::kInstrumentEdge);
        p.fillRect(rect(), gradient);
        p.setPen(style::kBorder);
        p.drawLine(0, 0, 0, height());
    }
};

// Keeps the right column at 44 % of the width, never narrower than 460.
class Workspace : public QWidget {
public:
    Workspace(QWidget* left, QWidget* right, QWidget* parent) : QWidget(parent), left_(left), right_(right) {
        left_->setParent(this);
        right_->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        int rightWidth = std::max(style::kRightColumnMin, static_cast<int>(width() * style::kRightColumnShare));
        rightWidth = std::min(rightWidth, width());
        left_->setGeometry(0, 0, width() - rightWidth, height());
        right_->setGeometry(width() - rightWidth, 0, rightWidth, height());
    }

private:
    QWidget* left_;
    QWidget* right_;
};

QFrame* bar(const char* name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QString("QFrame#%1 { background: %2; border-bottom: 1px solid %3; }")
                             .arg(name, style::kSurface.name(), style::kBorder.name()));
    return frame;
}

}  // namespace

MainWindow::MainWindow(EditorController& editor, QWidget* parent) : QMainWindow(parent), editor_(editor) {
    setWindowTitle("Plivora");
    resize(style::kWindowWidth, style::kWindowHeight);
    setMinimumSize(style::kMinWindowWidth, style::kMinWindowHeight);

    auto* root = new QWidget(this);
    root->setObjectName("root");
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The toolbar's three groups of controls arrive with the toolbar commands;
    // until then the strip is there and empty.
    toolbar_ = new QFrame(root);
    toolbar_->setObjectName("toolbar");
    toolbar_->setMinimumHeight(8 + style::kControlHeight + 8 + 1);
    auto* toolbarLayout = new QHBoxLayout(toolbar_);
    toolbarLayout->setContentsMargins(12, 8, 12, 8);
    toolbarLayout->setSpacing(16);
    layout->addWidget(toolbar_);

    messageLine_ = new QLabel(root);
    messageLine_->setObjectName("messageLine");
    messageLine_->setWordWrap(true);
    messageLine_->hide();
    layout->addWidget(messageLine_);
    importBar_ = buildImportBar(root);
    layout->addWidget(importBar_);

    pages_ = new QStackedWidget(root);
    pages_->addWidget(buildEmptyScreen());
    pages_->addWidget(buildWorkspace());
    layout->addWidget(pages_, 1);

    setCentralWidget(root);
    connect(&editor_, &EditorController::messageChanged, this, &MainWindow::showMessageLine);
    connect(&editor_, &EditorController::projectChanged, this, &MainWindow::showProject);
    connect(&editor_, &EditorController::languageChanged, this, &MainWindow::retranslate);
    retranslate();
    showMessageLine();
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
    frame->hide();
    return frame;
}

QWidget* MainWindow::buildEmptyScreen() {
    auto* page = new QWidget;
    page->setObjectName("emptyScreen");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, style::kCreditBottom);
    layout->setSpacing(0);

    emptyText_ = new QLabel(page);
    emptyText_->setObjectName("emptyText");
    emptyText_->setAlignment(Qt::AlignCenter);
    layout->addWidget(emptyText_, 1);

    auto creditLine = [&](const char* name, void (MainWindow::*show)()) {
        auto* line = new QLabel(page);
        line->setObjectName(name);
        line->setAlignment(Qt::AlignCenter);
        line->setTextFormat(Qt::RichText);
        line->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(line, &QLabel::linkActivated, this, [this, show](const QString&) { (this->*show)(); });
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
    leftLayout->addWidget(rollTools);
    leftLayout->addStretch(1);  // the staff, piano roll and volume lane go here

    auto* right = new InstrumentColumn;
    return new Workspace(left, right, nullptr);
}

void MainWindow::retranslate() {
    cancelImport_->setText(text("cancel"));
    emptyText_->setText(text("empty"));
    auto credit = [this](const char* key) {
        return QString("%1 <a href=\"license\" style=\"color:%3\">%2</a>")
            .arg(text(key).toHtmlEscaped(), text("license").toHtmlEscaped(), style::kMuted.name());
    };
    soundCredit_->setText(credit("soundCredits"));
    fontCredit_->setText(credit("musicFontCredits"));
    showProject();
}

void MainWindow::showMessageLine() {
    const std::optional<Message>& message = editor_.state().message;
    messageLine_->setVisible(message.has_value());
    if (!message) return;
    messageLine_->setText(fromStd(message->text));
    messageLine_->setProperty("kind", message->kind == MessageKind::Error ? "error" : "info");
    messageLine_->style()->unpolish(messageLine_);
    messageLine_->style()->polish(messageLine_);
}

void MainWindow::showProject() {
    const EditorState& state = editor_.state();
    if (state.importing)
        importText_->setText(fromStd(editor_.translator().text("importing", {{"name", *state.importing}})));
    importBar_->setVisible(state.importing.has_value());
    pages_->setCurrentIndex(state.project() ? kWorkspacePage : kEmptyPage);
    fileName_->setText(fromStd(state.fileName));
}

void MainWindow::showSamplesLicense() {
    LicenseDialog dialog(text("license"), samplesLicenseText(), text("close"), this);
    dialog.exec();
}

void MainWindow::showFontLicense() {
    LicenseDialog dialog(text("license"), render::MusicFont::licenseText(), text("close"), this);
    dialog.exec();
}

}  // namespace plivora::app
