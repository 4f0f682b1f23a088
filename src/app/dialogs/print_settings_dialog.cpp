/*
 * Edits a working copy of a project's print settings and hands it back only on Apply. start()
 * takes the copy, then retranslate() sets the texts and ends in showSettings(), which brings the
 * controls in line with the copy. Each control's handler writes its own field of the copy, and a
 * change of layout also refreshes the controls that depend on it. Cancel and Apply both act
 * through editor_.update().
 */
#include "app/dialogs/print_settings_dialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/widgets/segmented_control.h"
#include "editor/workflows/print_settings_command.h"

namespace plivora::app {

namespace {

constexpr int kMaxWidth = 640;

}  // namespace

PrintSettingsDialog::PrintSettingsDialog(EditorController& editor, QWidget* window)
    : OverlayDialog(window, kMaxWidth, "printSettingsDialog"), editor_(editor) {
    auto* table = addTable();
    QWidget* tableBox = table->parentWidget();
    layout_ = new SegmentedControl(2, tableBox);
    layout_->setObjectName("printLayout");
    staffSize_ = new QDoubleSpinBox(tableBox);
    staffSize_->setObjectName("printStaffSize");
    staffSize_->setRange(PrintSettings::kMinStaffSizeMm, PrintSettings::kMaxStaffSizeMm);
    staffSize_->setDecimals(1);
    staffSize_->setSingleStep(0.1);
    barNumbers_ = new SegmentedControl(2, tableBox);
    barNumbers_->setObjectName("printBarNumbers");
    int row = 0;
    // The order of this list becomes the order of labels_, which retranslate() reads by index: 0
    // is the layout, 1 the staff size, 2 the bar numbers.
    for (QWidget* control : std::initializer_list<QWidget*>{layout_, staffSize_, barNumbers_}) {
        auto* label = new QLabel(tableBox);
        label->setBuddy(control);
        table->addWidget(label, row, 0);
        table->addWidget(control, row, 1, Qt::AlignLeft);
        labels_.append(label);
        ++row;
    }
    fingers_ = new QCheckBox(tableBox);
    fingers_->setObjectName("printFingers");
    // The loop leaves row at 3, so the two check boxes take rows 3 and 4; they carry their own
    // text and need no label in column 0.
    table->addWidget(fingers_, row++, 1);
    buttonRows_ = new QCheckBox(tableBox);
    buttonRows_->setObjectName("printButtonRows");
    table->addWidget(buttonRows_, row++, 1);
    hint_ = new QLabel(this);
    hint_->setProperty("muted", true);
    hint_->setWordWrap(true);
    content()->addWidget(hint_);

    // Index 1 stands for the screen layout, the same mapping as in showSettings(). All controls
    // are refreshed because the layout decides the hint and whether the bar numbers can be chosen.
    connect(layout_, &SegmentedControl::chosenChanged, this, [this](int index) {
        settings_.layout = index == 1 ? PrintLayout::Screen : PrintLayout::Engraved;
        showSettings();
    });
    connect(staffSize_, &QDoubleSpinBox::valueChanged, this,
            [this](double mm) { settings_.staffSizeMm = clampedStaffSize(mm); });
    connect(barNumbers_, &SegmentedControl::chosenChanged, this, [this](int index) {
        settings_.barNumbers = index == 1 ? BarNumbering::EveryBar : BarNumbering::EachSystem;
    });
    // clicked is not emitted by setChecked(), so showSettings() can set the two boxes without a
    // signal blocker.
    connect(fingers_, &QCheckBox::clicked, this, [this](bool on) { settings_.fingers = on; });
    connect(buttonRows_, &QCheckBox::clicked, this, [this](bool on) { settings_.buttonRows = on; });

    cancel_ = addButton("printCancel", Role::Cancel);
    connect(cancel_, &QPushButton::clicked, this, [this] { editor_.update([](EditorState& s) { s.closeDialog(); }); });
    apply_ = addButton("printApply", Role::Primary);
    connect(apply_, &QPushButton::clicked, this,
            [this] { editor_.update([this](EditorState& s) { applyPrintSettings(s, settings_); }); });
}

void PrintSettingsDialog::start() {
    // A project must be open at this point; settings_ is filled before retranslate(), whose last
    // step shows it.
    settings_ = printSettingsOf(*editor_.project());
    retranslate();
    present();
}

void PrintSettingsDialog::retranslate() {
    heading()->setText(editor_.text("print.title"));
    labels_[0]->setText(editor_.text("print.layout"));
    labels_[1]->setText(editor_.text("print.staffSize"));
    labels_[2]->setText(editor_.text("print.barNumbers"));
    layout_->setTexts({editor_.text("print.engraved"), editor_.text("print.screen")});
    staffSize_->setSuffix(" " + editor_.text("print.mm"));
    barNumbers_->setTexts({editor_.text("print.eachSystem"), editor_.text("print.everyBar")});
    fingers_->setText(editor_.text("print.fingers"));
    buttonRows_->setText(editor_.text("print.buttonRows"));
    cancel_->setText(editor_.text("cancel"));
    apply_->setText(editor_.text("apply"));
    showSettings();
}

void PrintSettingsDialog::showSettings() {
    // The texts can be set without an open project, but the row for buttonRows_ below depends on
    // one.
    if (!editor_.project()) return;
    layout_->setChosen(settings_.layout == PrintLayout::Screen ? 1 : 0);
    {
        // setValue() emits valueChanged, and the handler would write the spin box's value back. As
        // the box rounds to one decimal, a finer size in settings_ would change merely by being
        // shown.
        QSignalBlocker quiet(staffSize_);
        staffSize_->setValue(settings_.staffSizeMm);
    }
    // Shown from the copy even while the control is disabled, so going to the screen layout and
    // back keeps the choice.
    barNumbers_->setChosen(settings_.barNumbers == BarNumbering::EveryBar ? 1 : 0);
    // The staff view's geometry numbers every bar.
    barNumbers_->setEnabled(settings_.layout == PrintLayout::Engraved);
    fingers_->setChecked(settings_.fingers);
    buttonRows_->setChecked(settings_.buttonRows);
    // Hiding the box leaves settings_.buttonRows as it is, and Apply passes it on with the rest.
    buttonRows_->setVisible(offersButtonRows(*editor_.project()));
    hint_->setText(editor_.text(settings_.layout == PrintLayout::Screen ? "print.screenHint" : "print.engravedHint"));
}

}  // namespace plivora::app
