/*
 * Drives a repeating tick and one-shot delays from Qt's event loop, turning seconds into whole
 * milliseconds. Stopping ends the tick only; delays from after() still fire while the object
 * lives.
 */
#include "app/platform/qt_playback_timer.h"

#include <cmath>

namespace plivora::app {

QtPlaybackTimer::QtPlaybackTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] {
        // A copy: the tick may stop the timer, which drops tick_.
        if (auto tick = tick_) tick();
    });
}

void QtPlaybackTimer::start(double periodSeconds, std::function<void()> tick) {
    tick_ = std::move(tick);
    // Rounded to the nearest millisecond: 0.025 s gives 25.
    timer_.start(static_cast<int>(std::lround(periodSeconds * 1000)));
}

void QtPlaybackTimer::stop() {
    timer_.stop();
    tick_ = nullptr;
}

void QtPlaybackTimer::after(double seconds, std::function<void()> done) {
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), Qt::PreciseTimer, &context_, std::move(done));
}

}  // namespace plivora::app
