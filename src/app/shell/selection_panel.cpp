/*
 * Shows what is selected in the score and turns clicks into edits of it. The flow is a loop: a
 * control sends a command through edit() to the editor, the editor's change signals call
 * showSelection, and that reads a fresh summary of the state back into the widgets. Buttons
 * therefore display the state and do not hold it. Buttons and row labels are filed by name while
 * the panel is built, and retranslate and showSelection find them by those names, so building has
 * to come first.
 */
#include "app/shell/selection_panel.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/shell/issue_list.h"
#include "app/shell/style.h"
#include "editor/view_models/selection_panel_model.h"
#include "project/ornament_expansion.h"

namespace plivora::app {

namespace {

// A shared minimum keeps the controls of the rows starting at the same x, as long as no label is
// wider.
constexpr int kRowLabelWidth = 140;
// Each string serves as the button's text, the end of its name ("level_mf") and the value given to
// the command and compared in showSelection.
const char* const kLevels[] = {"pp", "p", "mp", "mf", "f", "ff"};
const char* const kChordTexts[] = {"M", "m", "7", "зм"};

QLabel* heading(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("panelHeading", true);
    return label;
}

QLabel* muted(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

// setChecked emits toggled but not clicked, and commands hang on clicked, so showing the state
// can't trigger an edit.
void setOn(QPushButton* button, bool on) {
    if (button->isChecked() != on) button->setChecked(on);
}

}  // namespace

SelectionPanel::SelectionPanel(EditorController& editor, QWidget* parent) : QScrollArea(parent), editor_(editor) {
    setObjectName("selectionPanel");
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(this);
    body->setObjectName("panelBody");
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(14, 10, 14, 16);
    layout->setSpacing(0);
    register_ = buildRegister(body);
    layout->addWidget(register_);
    selected_ = buildSelected(body);
    layout->addWidget(selected_);
    nothingSelected_ = muted(body, "nothingSelected");
    layout->addWidget(nothingSelected_);
    issues_ = new IssueList(editor_, body);
    layout->addWidget(issues_);
    hint_ = muted(body, "panelHint");
    layout->addWidget(hint_);
    layout->addStretch(1);
    setWidget(body);

    connect(&editor_, &EditorController::projectChanged, this, &SelectionPanel::showSelection);
    connect(&editor_, &EditorController::selectionChanged, this, &SelectionPanel::showSelection);
    connect(&editor_, &EditorController::viewChanged, this, &SelectionPanel::showSelection);
    connect(&editor_, &EditorController::languageChanged, this, &SelectionPanel::retranslate);
    // Texts are first set here; retranslate ends in showSelection, so this one call also fills in
    // the current selection.
    retranslate();
}

// The way for commands that need a project: without one they are dropped, so the commands
// themselves need not check.
void SelectionPanel::edit(const std::function<void(EditorState&)>& command) {
    if (editor_.project()) editor_.update(command);
}

// Makes a line with its label at the left and files the label under labelName for retranslate. The
// caller adds the controls and puts the line into a layout. `label` may be null; it is for callers
// that rewrite the text later, as the counts of locked and skipped notes are.
QWidget* SelectionPanel::row(QWidget* parent, const char* labelName, QLabel** label) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(6);
    auto* text = muted(line, labelName);
    // muted() turns wrapping on; a row label stays on one line.
    text->setWordWrap(false);
    text->setMinimumWidth(kRowLabelWidth);
    layout->addWidget(text);
    if (label) *label = text;
    rowLabels_[labelName] = text;
    return line;
}

// Makes a checkable button, files it under `name` and appends it to the parent's layout, so the
// parent must have its layout before this is called. The name is copied, so a temporary string
// will do.
QPushButton* SelectionPanel::button(QWidget* parent, const char* name, std::function<void(EditorState&)> command) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    // A click leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCheckable(true);
    connect(b, &QPushButton::clicked, this, [this, b, command = std::move(command)] {
        // Qt has already flipped the button when clicked arrives. Flipping it back leaves it as
        // the state last had it; if the command changes the state, showSelection sets it anew, and
        // if the command does nothing, the button still tells the truth.
        b->setChecked(!b->isChecked());  // the state, not the click, decides "on"
        edit(command);
    });
    parent->layout()->addWidget(b);
    buttons_[name] = b;
    return b;
}

QWidget* SelectionPanel::buildRegister(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    registerHeading_ = heading(box, "registerHeading");
    layout->addWidget(registerHeading_);
    auto* line = new QWidget(box);
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 6, 0, 6);
    registerList_ = new QComboBox(line);
    registerList_->setObjectName("registerList");
    // activated comes only from the user's choice, also when the current item is chosen again;
    // refilling the list in showRegister does not emit it.
    connect(registerList_, &QComboBox::activated, this, [this](int) {
        QString id = registerList_->currentData().toString();
        std::optional<std::string> chosen;
        // The first item carries an empty id, which becomes "no register chosen" for this bar.
        if (!id.isEmpty()) chosen = id.toStdString();
        edit([&](EditorState& s) { setBarRegister(s, chosen); });
        showRegister();  // the register in force chosen again adds nothing: the list says so
    });
    lineLayout->addWidget(registerList_, 1);
    registerClose_ = new QPushButton(line);
    registerClose_->setObjectName("registerClose");
    registerClose_->setFocusPolicy(Qt::NoFocus);
    connect(registerClose_, &QPushButton::clicked, this,
            [this] { editor_.update([](EditorState& s) { s.setRegisterBar(std::nullopt); }); });
    lineLayout->addWidget(registerClose_);
    layout->addWidget(line);
    return box;
}

// Builds the rows shown while something is selected. Each button row goes the same way: make the
// row, add its buttons, end it with a stretch that keeps them at the left. The casts hold because
// row() gives its widget a QHBoxLayout; the plain QLayout has no addStretch. Texts that depend on
// the language are left empty here and set by retranslate.
QWidget* SelectionPanel::buildSelected(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    selectedHeading_ = heading(box, "selectedHeading");
    layout->addWidget(selectedHeading_);
    pitches_ = new QLabel(box);
    pitches_->setObjectName("selectedPitches");
    pitches_->setWordWrap(true);
    layout->addWidget(pitches_);

    QWidget* hand = row(box, "handLabel", nullptr);
    button(hand, "handRight", [](EditorState& s) { setSelectionHand(s, Hand::R); });
    button(hand, "handLeft", [](EditorState& s) { setSelectionHand(s, Hand::L); });
    static_cast<QHBoxLayout*>(hand->layout())->addStretch(1);
    layout->addWidget(hand);

    QWidget* finger = row(box, "fingerLabel", nullptr);
    for (int f = 1; f <= 5; ++f) {
        std::string name = "finger" + std::to_string(f);
        // The array counts from 0 and the fingers from 1: finger 5 is fingers_[4].
        fingers_[f - 1] = button(finger, name.c_str(), [f](EditorState& s) { setSelectionFinger(s, f); });
        fingers_[f - 1]->setText(QString::number(f));
        fingers_[f - 1]->setProperty("finger", f);
    }
    static_cast<QHBoxLayout*>(finger->layout())->addStretch(1);
    layout->addWidget(finger);

    QWidget* marks = row(box, "marksLabel", nullptr);
    button(marks, "markStaccato", [](EditorState& s) { toggleSelectionArticulation(s, Articulation::Staccato); });
    button(marks, "markAccent", [](EditorState& s) { toggleSelectionArticulation(s, Articulation::Accent); });
    button(marks, "markSlur", toggleSelectionSlur);
    button(marks, "markRespell", respellSelection);
    button(marks, "markGhost", toggleSelectionBrackets);
    static_cast<QHBoxLayout*>(marks->layout())->addStretch(1);
    layout->addWidget(marks);

    QWidget* bellows = row(box, "bellowsLabel", nullptr);
    button(bellows, "bellowsPush", [](EditorState& s) { setSelectionBellows(s, BellowsDirection::Push); });
    button(bellows, "bellowsPull", [](EditorState& s) { setSelectionBellows(s, BellowsDirection::Pull); });
    button(bellows, "bellowsClear", [](EditorState& s) { setSelectionBellows(s, std::nullopt); });
    static_cast<QHBoxLayout*>(bellows->layout())->addStretch(1);
    layout->addWidget(bellows);

    QWidget* chord = row(box, "chordLabel", nullptr);
    for (const char* text : kChordTexts) {
        // Compares pointers, not text, which works because `text` was taken from this same array.
        // The button is named "chord_dim", so names stay ASCII while the label remains Cyrillic.
        std::string name = std::string("chord_") + (text == kChordTexts[3] ? "dim" : text);
        // The lambda keeps only the pointer; the literals live as long as the program, so it stays
        // valid.
        QPushButton* b =
            button(chord, name.c_str(), [text](EditorState& s) { setSelectionLabel(s, std::string(text)); });
        b->setText(QString::fromUtf8(text));
    }
    labelField_ = new QLineEdit(chord);
    labelField_->setObjectName("labelField");
    labelField_->setMaxLength(static_cast<int>(kMaxLabelLength));
    labelField_->setFixedSize(72, 30);
    // Enter emits both signals. Once the first call's refresh has put the new label into
    // shownLabel_, the second finds no difference and returns.
    connect(labelField_, &QLineEdit::returnPressed, this, &SelectionPanel::commitLabelField);
    connect(labelField_, &QLineEdit::editingFinished, this, &SelectionPanel::commitLabelField);
    chord->layout()->addWidget(labelField_);
    button(chord, "chordClear", [](EditorState& s) { setSelectionLabel(s, std::nullopt); });
    static_cast<QHBoxLayout*>(chord->layout())->addStretch(1);
    layout->addWidget(chord);

    QWidget* dynamics = row(box, "dynamicsLabel", nullptr);
    for (const char* level : kLevels) {
        QPushButton* b = button(dynamics, (std::string("level_") + level).c_str(),
                                [level](EditorState& s) { setSelectionLevel(s, level); });
        b->setText(level);
    }
    button(dynamics, "hairpinCresc", [](EditorState& s) { setSelectionHairpin(s, "cresc"); })->setText("<");
    button(dynamics, "hairpinDim", [](EditorState& s) { setSelectionHairpin(s, "dim"); })->setText(">");
    button(dynamics, "dynamicsClear", clearSelectionDynamics);
    static_cast<QHBoxLayout*>(dynamics->layout())->addStretch(1);
    layout->addWidget(dynamics);

    QWidget* locked = row(box, "lockedLabel", &lockedLabel_);
    button(locked, "release", releaseSelection);
    static_cast<QHBoxLayout*>(locked->layout())->addStretch(1);
    layout->addWidget(locked);

    QWidget* skipped = row(box, "skippedLabel", &skippedLabel_);
    skip_ = button(skipped, "skip", [](EditorState& s) {
        SelectionSummary summary = summarizeSelection(s);
        // Skips unless everything selected is skipped already: with 3 of 5 skipped, 3 < 5 is true
        // and the rest are skipped too; with 5 of 5 it is false and they are restored.
        // showSelection picks the button's text by the same test.
        skipSelection(s, summary.skipped < static_cast<int>(summary.ids.size()));
    });
    static_cast<QHBoxLayout*>(skipped->layout())->addStretch(1);
    layout->addWidget(skipped);

    ornamentBox_ = new QFrame(box);
    ornamentBox_->setObjectName("ornamentBox");
    auto* ornamentLayout = new QVBoxLayout(ornamentBox_);
    ornamentLayout->setContentsMargins(8, 8, 8, 8);
    ornamentText_ = new QLabel(ornamentBox_);
    ornamentText_->setObjectName("ornamentText");
    ornamentLayout->addWidget(ornamentText_);
    auto* ornamentRow = new QWidget(ornamentBox_);
    auto* ornamentRowLayout = new QHBoxLayout(ornamentRow);
    ornamentRowLayout->setContentsMargins(0, 0, 0, 0);
    ornamentRowLayout->setSpacing(6);
    // ornamentRow got its layout above, which button() relies on.
    ornamentSelect_ = button(ornamentRow, "ornamentSelect", selectOrnamentGroup);
    ornamentFold_ = button(ornamentRow, "ornamentFold", foldSelectionOrnament);
    ornamentVariant_ = new QComboBox(ornamentRow);
    ornamentVariant_->setObjectName("ornamentVariant");
    for (const OrnamentVariant& v : ornamentVariants())
        ornamentVariant_->addItem(QString(), QString::fromUtf8(v.id.data(), static_cast<int>(v.id.size())));
    connect(ornamentVariant_, &QComboBox::activated, this,
            [this](int index) { edit([index](EditorState& s) { changeSelectionOrnament(s, index); }); });
    ornamentRowLayout->addWidget(ornamentVariant_);
    ornamentRowLayout->addStretch(1);
    ornamentLayout->addWidget(ornamentRow);
    layout->addWidget(ornamentBox_);

    assignHint_ = muted(box, "assignHint");
    layout->addWidget(assignHint_);
    return box;
}

// Enter, or leaving the field with another text than the label's, sets it.
void SelectionPanel::commitLabelField() {
    // Surrounding spaces don't count: " M " is the same as "M".
    std::string text = labelField_->text().trimmed().toStdString();
    if (text == shownLabel_) return;
    std::optional<std::string> label;
    // An emptied field removes the label, as the chordClear button does.
    if (!text.empty()) label = text;
    edit([&](EditorState& s) { setSelectionLabel(s, label); });
}

// Sets the fixed texts by name. A name used here must have been filed by row() or button(), since
// a lookup of an unknown one yields a null pointer.
void SelectionPanel::retranslate() {
    auto t = [this](const char* key) { return editor_.text(key); };
    registerClose_->setText(t("close"));
    rowLabels_["handLabel"]->setText(t("hand"));
    rowLabels_["fingerLabel"]->setText(t("finger"));
    rowLabels_["marksLabel"]->setText(t("marks"));
    rowLabels_["bellowsLabel"]->setText(t("bellows"));
    rowLabels_["chordLabel"]->setText(t("chordLabel"));
    rowLabels_["dynamicsLabel"]->setText(t("dynamics"));
    buttons_["handRight"]->setText(t("rightHand"));
    buttons_["handLeft"]->setText(t("leftHand"));
    buttons_["markStaccato"]->setText(t("mark.staccato"));
    buttons_["markAccent"]->setText(t("mark.accent"));
    buttons_["markSlur"]->setText(t("mark.slur"));
    buttons_["markRespell"]->setText(t("mark.respell"));
    buttons_["markRespell"]->setToolTip(t("mark.respellHint"));
    buttons_["markGhost"]->setText(t("mark.ghost"));
    buttons_["markGhost"]->setToolTip(t("mark.ghostHint"));
    buttons_["bellowsPush"]->setText("› " + t("mark.push"));
    buttons_["bellowsPull"]->setText("⌉ " + t("mark.pull"));
    for (const char* clear : {"bellowsClear", "chordClear", "dynamicsClear"}) buttons_[clear]->setText(t("mark.clear"));
    labelField_->setPlaceholderText(t("mark.labelOther"));
    // The placeholder is read whole in every language.
    const int placeholder = labelField_->fontMetrics().horizontalAdvance(labelField_->placeholderText());
    // Never narrower than 72: a placeholder 40 pixels wide needs 62 and gets 72, one of 90 gets
    // 112.
    labelField_->setFixedWidth(std::max(72, placeholder + 2 * 8 + 6));
    buttons_["hairpinCresc"]->setToolTip(t("mark.cresc"));
    buttons_["hairpinDim"]->setToolTip(t("mark.dim"));
    buttons_["release"]->setText(t("unlock"));
    ornamentSelect_->setText(t("ornamentSelect"));
    ornamentVariant_->setAccessibleName(t("ornamentVariant"));
    for (int i = 0; i < ornamentVariant_->count(); ++i)
        ornamentVariant_->setItemText(i,
                                      t(("variant." + ornamentVariant_->itemData(i).toString().toStdString()).c_str()));
    assignHint_->setText(t("assignHint"));
    nothingSelected_->setText(t("nothingSelected"));
    hint_->setText(t("hint"));
    // Texts with counts, and those that switch, such as skip/restore and fold/unfold, are set
    // there and need the new language too.
    showSelection();
}

void SelectionPanel::showRegister() {
    std::optional<RegisterEditor> editor = registerEditorOf(editor_.state());
    // No editor means no register is being edited, and the whole block is hidden.
    register_->setVisible(editor.has_value());
    if (!editor) return;
    registerHeading_->setText(QString::fromStdString(editor->heading));
    // Clearing and refilling moves the current index; the blocker holds back the list's signals
    // until the function returns.
    QSignalBlocker quiet(registerList_);
    registerList_->clear();
    registerList_->addItem(QString::fromStdString(editor->keep), QString());
    for (const auto& [id, name] : editor->registers)
        registerList_->addItem(QString::fromStdString(name), QString::fromStdString(id));
    // Index 0 is the "keep" item added above. For an id that isn't in the list findData gives -1,
    // which leaves no item current.
    registerList_->setCurrentIndex(editor->chosen ? registerList_->findData(QString::fromStdString(*editor->chosen))
                                                  : 0);
}

// Brings the whole panel in line with the state. It runs on project, selection and view changes
// alike, so it must be harmless to repeat and must not disturb text being typed.
void SelectionPanel::showSelection() {
    showRegister();
    SelectionSummary s = summarizeSelection(editor_.state());
    const bool any = !s.ids.empty();
    selected_->setVisible(any);
    nothingSelected_->setVisible(!any);
    hint_->setVisible(!any);
    // The widgets below keep their old values while hidden; the next selection overwrites them.
    if (!any) return;
    selectedHeading_->setText(editor_.text("selected", {{"count", std::to_string(s.ids.size())}}));
    pitches_->setText(QString::fromStdString(s.pitches));
    setOn(buttons_["handRight"], s.allRight);
    setOn(buttons_["handLeft"], s.allLeft);
    for (int f = 0; f < 5; ++f) setOn(fingers_[f], s.fingers[static_cast<std::size_t>(f)]);
    setOn(buttons_["markStaccato"], s.allStaccato);
    setOn(buttons_["markAccent"], s.allAccent);
    setOn(buttons_["markGhost"], s.allGhost);
    // A slur needs at least two selected notes.
    buttons_["markSlur"]->setEnabled(s.ids.size() >= 2);
    // These act once and have no "on" state, but button() makes them checkable like the rest, so
    // they are always shown off.
    for (const char* name : {"markSlur", "markRespell", "bellowsClear", "chordClear", "dynamicsClear", "release",
                             "skip", "ornamentSelect", "ornamentFold", "hairpinCresc", "hairpinDim"})
        setOn(buttons_[name], false);
    setOn(buttons_["bellowsPush"], s.push);
    setOn(buttons_["bellowsPull"], s.pull);
    setOn(buttons_["chord_M"], s.label == "M");
    setOn(buttons_["chord_m"], s.label == "m");
    setOn(buttons_["chord_7"], s.label == "7");
    // The summary holds the label's text, so it is compared with the Cyrillic form and not with
    // the "dim" of the button's name.
    setOn(buttons_["chord_dim"], s.label == "зм");
    // The field is rewritten only when the label or the place changes, so a refresh for another
    // reason, such as a view change, leaves half-typed text alone. The tick matters when labels
    // match: going from an "M" at tick 0 to an "M" at tick 480 still clears what was left in the
    // field.
    if (s.label != shownLabel_ || s.firstTick != shownLabelTick_) {
        shownLabel_ = s.label;
        shownLabelTick_ = s.firstTick;
        labelField_->setText(QString::fromStdString(s.label));
    }
    for (const char* level : kLevels) setOn(buttons_[std::string("level_") + level], s.level == level);
    lockedLabel_->setText(editor_.text("locked", {{"count", std::to_string(s.locked)}}));
    // With nothing locked there is nothing to release.
    buttons_["release"]->setEnabled(s.locked > 0);
    skippedLabel_->setText(editor_.text("skippedCount", {{"count", std::to_string(s.skipped)}}));
    skip_->setText(editor_.text(s.skipped < static_cast<int>(s.ids.size()) ? "skip" : "restore"));
    ornamentBox_->setVisible(s.ornament.has_value());
    if (s.ornament) {
        ornamentText_->setText(QString::fromStdString(s.ornament->text));
        ornamentFold_->setText(editor_.text(s.ornament->folded ? "ornamentUnfold" : "ornamentFold"));
        // The list of variants appears only if the group has an ornament; the box itself needs
        // just a group.
        ornamentVariant_->setVisible(s.ornament->hasOrnament);
        QSignalBlocker quiet(ornamentVariant_);
        // The summary's variant is an index in the same order as the items.
        ornamentVariant_->setCurrentIndex(s.ornament->variant);
    }
}

}  // namespace plivora::app
