/*
 * Shows the state of playback and of the project in a strip of controls, and passes clicks on to
 * the playback controller. Nothing is stored here: each signal from the two controllers reruns a
 * show method that reads the current values afresh. A language change reruns them all, because
 * their texts come from the editor's translations.
 */
#include "app/shell/transport_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

#include "app/shell/icons.h"
#include "project/bars.h"

namespace plivora::app {

TransportBar::TransportBar(EditorController& editor, PlaybackController& playback, QWidget* parent)
    : QFrame(parent), editor_(editor), playback_(playback) {
    setObjectName("transportBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    play_ = new QPushButton(this);
    play_->setObjectName("playButton");
    play_->setProperty("primary", true);
    play_->setProperty("icon", true);
    play_->setIconSize(QSize(16, 16));
    // A focused button would take the Space key as a click on itself; without focus, none of the
    // controls here catches it.
    play_->setFocusPolicy(Qt::NoFocus);
    connect(play_, &QPushButton::clicked, &playback_, &PlaybackController::togglePlay);
    layout->addWidget(play_);
    toStart_ = new QPushButton(this);
    toStart_->setObjectName("toStartButton");
    toStart_->setIcon(themedIcon("media-skip-backward"));
    toStart_->setIconSize(QSize(16, 16));
    toStart_->setProperty("icon", true);
    toStart_->setFocusPolicy(Qt::NoFocus);
    // The lambda fixes the target at tick 0, as clicked carries a checked flag and not a position.
    connect(toStart_, &QPushButton::clicked, this, [this] { playback_.seekTo(0); });
    layout->addWidget(toStart_);
    room_ = new QCheckBox(this);
    room_->setObjectName("roomCheck");
    room_->setFocusPolicy(Qt::NoFocus);
    // Set before the connection is made, so that taking over the controller's value does not send
    // it back through setRoom.
    room_->setChecked(playback_.room());
    connect(room_, &QCheckBox::toggled, &playback_, &PlaybackController::setRoom);
    layout->addWidget(room_);
    barBeat_ = new QLabel(this);
    barBeat_->setObjectName("barBeat");
    barBeat_->setProperty("muted", true);
    layout->addWidget(barBeat_);
    // The stretch takes the free width, which keeps the summary at the right end.
    layout->addStretch(1);
    summary_ = new QLabel(this);
    summary_->setObjectName("summary");
    summary_->setProperty("muted", true);
    layout->addWidget(summary_);

    connect(&playback_, &PlaybackController::playingChanged, this, &TransportBar::showPlaying);
    connect(&editor_, &EditorController::playheadChanged, this, &TransportBar::showPlayhead);
    connect(&editor_, &EditorController::projectChanged, this, &TransportBar::showSummary);
    connect(&editor_, &EditorController::languageChanged, this, &TransportBar::retranslate);
    // Gives the controls their first texts and icon. It has to come after all of them are created,
    // since it writes to each one.
    retranslate();
}

void TransportBar::retranslate() {
    toStart_->setToolTip(editor_.text("toStart"));
    toStart_->setAccessibleName(editor_.text("toStart"));
    room_->setText(editor_.text("room"));
    showPlaying();
    showPlayhead();
    showSummary();
}

void TransportBar::showPlaying() {
    const bool playing = playback_.isPlaying();
    const QString words = editor_.text(playing ? "pause" : "play");
    play_->setIcon(themedIcon(playing ? "media-playback-pause" : "media-playback-start"));
    play_->setToolTip(words + " (" + QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText) + ")");
    play_->setAccessibleName(words);
}

// Without a playhead the position is that of tick 0, and without a project it reads bar 1, beat 1.
void TransportBar::showPlayhead() {
    const ProjectPtr& project = editor_.project();
    Tick tick = editor_.playhead().value_or(0);
    BarBeat at = project ? barBeatOf(tick, project->ppq, project->timeSignatures) : BarBeat{1, 1};
    barBeat_->setText(editor_.text("barBeat", {{"bar", std::to_string(at.bar)}, {"beat", std::to_string(at.beat)}}));
}

void TransportBar::showSummary() {
    const std::shared_ptr<const ProjectDerived> derived = editor_.derived();
    // Without derived data there are no error counts to show, so the label is emptied. Past this
    // point the project is read without a check of its own, so derived data must come with a
    // project.
    if (!derived) return summary_->clear();
    summary_->setText(editor_.text("summary", {{"notes", std::to_string(editor_.project()->notes.size())},
                                               {"errors", std::to_string(derived->counts.errors)}}));
    // A changed project may have other time signatures or another ppq, which moves the same tick
    // to a different bar and beat.
    showPlayhead();
}

}  // namespace plivora::app
