/*
 * Advances a mixer in step with the steady clock on its own thread. After each sleep run() works
 * out the frames due since started_ and renders blocks until it has caught up; the destructor
 * clears running_ and joins.
 */
#include "playback/system_clock_output.h"

#include <algorithm>
#include <vector>

namespace plivora {

namespace {

constexpr int kChunk = 480;
constexpr auto kPeriod = std::chrono::milliseconds(5);

}  // namespace

// thread_ is the last member declared, so run() starts only once the mixer, start time and flag
// exist.
SystemClockOutput::SystemClockOutput(int sampleRate) : mixer_(sampleRate), thread_([this] { run(); }) {}

SystemClockOutput::~SystemClockOutput() {
    running_ = false;
    thread_.join();
}

double SystemClockOutput::wallClock() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SystemClockOutput::run() {
    std::vector<float> scratch(2 * kChunk);
    while (running_) {
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        Frame due = static_cast<Frame>(elapsed * mixer_.sampleRate());
        while (mixer_.framesRendered() < due) {
            int n = static_cast<int>(std::min<Frame>(kChunk, due - mixer_.framesRendered()));
            mixer_.render(scratch.data(), n);
        }
        std::this_thread::sleep_for(kPeriod);
    }
}

}  // namespace plivora
