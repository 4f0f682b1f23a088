/*
 * Turns queued commands into sound. The interface thread only pushes commands; the audio thread
 * drains them at the start of each render call, then works in blocks of at most 256 frames. Each
 * block sums the voices by hand, spreads them in stereo, and runs expression, compressor, room and
 * limiter in that order before ended voices are retired. The frame counter moves on last, so
 * everything within a block sees the same voice clock.
 */
#include "playback/mixer.h"

#include <algorithm>
#include <cmath>

namespace plivora {

namespace {

constexpr std::size_t kCommandCapacity = 8192;
// About 0.449, a squared level like the squared curve values the playback engine sends.
constexpr float kInitialExpression = 0.67f * 0.67f;
// Stop fades and silence at the audio clock's own rate.
constexpr double kStopFade = 0.02;
constexpr double kStopSound = 0.03;

}  // namespace

Mixer::Mixer(int sampleRate, bool compress, std::size_t maxVoices)
    : sampleRate_(sampleRate),
      commands_(kCommandCapacity),
      ended_(std::max<std::size_t>(kCommandCapacity, 2 * maxVoices)),
      slots_(maxVoices),
      compressor_(sampleRate),
      limiter_(sampleRate),
      room_(sampleRate),
      compress_(compress),
      rightHand_(kBlock),
      leftHand_(kBlock),
      left_(kBlock),
      right_(kBlock) {
    // A slot is in either active_ or free_, so neither list outgrows this reserve and the audio
    // thread can push to them without allocating.
    active_.reserve(maxVoices);
    free_.reserve(maxVoices);
    // Filled downwards, so that slot 0 is at the back and is handed out first.
    for (std::size_t i = maxVoices; i-- > 0;) free_.push_back(i);
    expression_.gain = expression_.target = kInitialExpression;
}

Frame Mixer::frameAt(double seconds) const { return std::llround(seconds * sampleRate_); }

bool Mixer::startVoice(const VoiceSetup& spec) {
    Command c;
    c.type = Command::Type::Start;
    c.voice = spec;
    return commands_.push(c);
}

bool Mixer::stopVoice(VoiceId id, Frame at) {
    Command c;
    c.type = Command::Type::Stop;
    c.id = id;
    c.at = at;
    return commands_.push(c);
}

bool Mixer::stopAll(Frame at) {
    Command c;
    c.type = Command::Type::StopAll;
    c.at = at;
    return commands_.push(c);
}

bool Mixer::setExpression(Frame at, float target, double timeConstant) {
    Command c;
    c.type = Command::Type::Expression;
    c.at = at;
    c.target = target;
    // The share of the remaining distance kept per frame, worked out here to spare the audio
    // thread the exponential. For 0.01 s at 48 kHz it is exp(-1/480), about 0.998, so 480 frames
    // later 37% of the distance is left. A time constant of zero or less gives 0, a jump within
    // one frame.
    c.coefficient = timeConstant > 0 ? static_cast<float>(std::exp(-1.0 / (timeConstant * sampleRate_))) : 0.0f;
    return commands_.push(c);
}

bool Mixer::setRoom(bool on) {
    Command c;
    c.type = Command::Type::Room;
    c.target = on ? 1.0f : 0.0f;
    return commands_.push(c);
}

void Mixer::applyCommands() {
    Command c;
    while (commands_.pop(c)) apply(c);
}

void Mixer::apply(const Command& c) {
    // At 48 kHz these are 960 and 1440 frames.
    const Frame fade = std::llround(kStopFade * sampleRate_), silence = std::llround(kStopSound * sampleRate_);
    const Frame now = voiceClock();
    switch (c.type) {
        case Command::Type::Start:
            if (free_.empty()) {
                std::optional<std::size_t> stolen = slotToSteal(now);
                // Its end is reported now; with the report queue full, or no
                // voice to give way, the new one ends at once, unheard.
                if (!stolen || !ended_.push(slots_[*stolen].id())) {
                    ended_.push(c.voice.id);
                    return;
                }
                // The slot is already in active_, so neither list changes.
                slots_[*stolen] = VoiceState(c.voice);
                break;
            }
            active_.push_back(free_.back());
            free_.pop_back();
            slots_[active_.back()] = VoiceState(c.voice);
            break;
        case Command::Type::Stop:
            // A stop whose frame has passed takes effect at the frame now being rendered. An id
            // that is no longer active matches nothing.
            for (std::size_t i : active_)
                if (slots_[i].id() == c.id) slots_[i].stop(std::max(c.at, now), fade, silence);
            break;
        case Command::Type::StopAll:
            for (std::size_t i : active_) slots_[i].stop(std::max(c.at, now), fade, silence);
            break;
        case Command::Type::Room:
            roomOn_ = c.target > 0;
            break;
        case Command::Type::Expression:
            if (pendingCount_ == kPendingChanges) {  // keep the newest
                pendingHead_ = (pendingHead_ + 1) % kPendingChanges;
                --pendingCount_;
            }
            // Changes are taken strictly in the order they were pushed: one with an earlier frame
            // than the change before it still waits its turn.
            pending_[(pendingHead_ + pendingCount_++) % kPendingChanges] = {c.at, c.target, c.coefficient};
            break;
    }
    activeCount_.store(active_.size(), std::memory_order_relaxed);
}

// At the voice limit a new note takes the place of the voice that is missed
// least: the oldest of those already fading out, else the quietest of those
// sounding. Voices still waiting for their start are kept.
std::optional<std::size_t> Mixer::slotToSteal(Frame now) const {
    std::optional<std::size_t> oldestReleasing, quietest;
    float quietestGain = 0;
    for (std::size_t slot : active_) {
        const VoiceState& v = slots_[slot];
        // If every voice is still waiting, nothing is chosen, and the caller turns the new voice
        // away.
        if (v.start() > now) continue;
        if (v.releasingAt(now)) {
            if (!oldestReleasing || v.start() < slots_[*oldestReleasing].start()) oldestReleasing = slot;
        } else if (float gain = v.gainAt(now); !quietest || gain < quietestGain) {
            quietest = slot;
            quietestGain = gain;
        }
    }
    return oldestReleasing ? oldestReleasing : quietest;
}

void Mixer::render(float* stereo, int frames) {
    // Once per call, not per block: a command pushed after this waits for the next call. A call
    // for 600 frames renders blocks of 256, 256 and 88.
    applyCommands();
    for (int done = 0; done < frames;) {
        int n = std::min(kBlock, frames - done);
        renderBlock(n);
        for (int i = 0; i < n; ++i) {
            stereo[2 * (done + i)] = left_[i];
            stereo[2 * (done + i) + 1] = right_[i];
        }
        done += n;
    }
}

void Mixer::renderMono(float* mono, int frames) {
    applyCommands();
    for (int done = 0; done < frames;) {
        int n = std::min(kBlock, frames - done);
        renderBlock(n);
        for (int i = 0; i < n; ++i) mono[done + i] = 0.5f * (left_[i] + right_[i]);
        done += n;
    }
}

void Mixer::renderBlock(int count) {
    const Frame blockStart = voiceClock();
    std::fill(rightHand_.begin(), rightHand_.begin() + count, 0.0f);
    std::fill(leftHand_.begin(), leftHand_.begin() + count, 0.0f);
    for (std::size_t i : active_)
        slots_[i].render(slots_[i].leftHand() ? leftHand_.data() : rightHand_.data(), blockStart, count);
    // With a spread of 0.2, a right-hand sample of 0.5 gives 0.4 on the left and 0.6 on the right.
    constexpr float near = 1 + kHandSpread, far = 1 - kHandSpread;
    for (int i = 0; i < count; ++i) {
        left_[i] = near * leftHand_[i] + far * rightHand_[i];
        right_[i] = far * leftHand_[i] + near * rightHand_[i];
    }
    applyExpression(blockStart, count);
    if (compress_) compressor_.process(left_.data(), right_.data(), count);
    if (roomOn_) room_.process(left_.data(), right_.data(), count);
    // The limiter comes last so that nothing after it can raise the level. Its delay also undoes
    // the lead of the voice clock: at 48 kHz the latency is 72 frames, so a voice due at frame
    // 1000 is rendered when the counter stands at 928.
    limiter_.process(left_.data(), right_.data(), count);
    retireEnded(blockStart + count);
    // Only the audio thread writes the counter, so a load and a store do instead of an atomic
    // addition. The release pairs with the acquire in framesRendered().
    rendered_.store(rendered_.load(std::memory_order_relaxed) + count, std::memory_order_release);
}

void Mixer::applyExpression(Frame blockStart, int count) {
    Expression& e = expression_;
    float* left = left_.data();
    float* right = right_.data();
    for (int i = 0; i < count;) {
        Frame f = blockStart + i;
        // Several changes may be due at once; the last one taken sets the target.
        while (pendingCount_ > 0 && pending_[pendingHead_].at <= f) {
            const ExpressionChange& change = pending_[pendingHead_];
            e.target = change.target;
            e.coefficient = change.coefficient;
            pendingHead_ = (pendingHead_ + 1) % kPendingChanges;
            --pendingCount_;
        }
        int until = count;
        // The run ends where the next change is due. In a block starting at 1000 with a change at
        // 1100, frames 0 to 99 follow the old target. The head is later than f here, so each run
        // covers at least one frame and the loop ends.
        if (pendingCount_ > 0) until = static_cast<int>(std::min<Frame>(count, pending_[pendingHead_].at - blockStart));
        float gain = e.gain;
        for (; i < until; ++i) {
            gain = e.target + (gain - e.target) * e.coefficient;
            left[i] *= gain;
            right[i] *= gain;
        }
        e.gain = gain;
    }
}

// A voice leaves once its sound has stopped and its end has been reported;
// when the report queue is full it stays, silent, and tries again next block.
void Mixer::retireEnded(Frame until) {
    for (std::size_t k = 0; k < active_.size();) {
        std::size_t slot = active_[k];
        if (slots_[slot].end() <= until && ended_.push(slots_[slot].id())) {
            free_.push_back(slot);
            // The last entry fills the gap and k stays put, so the moved voice is examined too.
            active_[k] = active_.back();
            active_.pop_back();
        } else {
            ++k;
        }
    }
    activeCount_.store(active_.size(), std::memory_order_relaxed);
}

}  // namespace plivora
