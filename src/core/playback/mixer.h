#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "playback/compressor.h"
#include "playback/limiter.h"
#include "playback/room.h"
#include "playback/spsc_queue.h"
#include "playback/voice.h"

namespace plivora {

// What an audio output pulls its frames from.
class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;
    // Fills `frames` interleaved stereo frames. Called on the audio thread only.
    virtual void render(float* stereo, int frames) = 0;
};

// The audio graph: every voice sums into its hand's bus; the two buses are
// placed slightly apart in stereo and go through the expression stage, the
// compressor and a look-ahead limiter to the output. The voices are rendered
// the limiter's latency ahead of the output, so a voice scheduled for a frame
// of the audio clock leaves the output at that frame. The interface thread schedules
// voices, stops and expression changes at frames of the audio clock through
// a lock-free queue; the audio thread renders them sample-exactly and hands
// back the ids of the voices whose sound has ended through a second queue.
class Mixer : public AudioRenderer {
public:
    static constexpr std::size_t kMaxVoices = 512;
    // How far each hand stands from the middle: its own side gets 1 + this,
    // the other 1 - this, so the two channels' mean is the hand's bus.
    static constexpr float kHandSpread = 0.2f;

    // Without `compress` the compressor is left out (tests measure levels).
    explicit Mixer(int sampleRate, bool compress = true, std::size_t maxVoices = kMaxVoices);

    int sampleRate() const { return sampleRate_; }
    // The audio clock: frames rendered so far, and the same in seconds.
    Frame framesRendered() const { return rendered_.load(std::memory_order_acquire); }
    double now() const { return static_cast<double>(framesRendered()) / sampleRate_; }
    Frame frameAt(double seconds) const;

    // Interface thread. Each returns false when the queue is full and the
    // command was dropped.
    bool startVoice(const VoiceSetup& spec);
    bool stopVoice(VoiceId id, Frame at);
    bool stopAll(Frame at);
    // From `at` on, the expression gain approaches `target` exponentially
    // with the time constant.
    bool setExpression(Frame at, float target, double timeConstant);
    // Calls f(id) for each voice whose sound has ended since the last call.
    template <class F>
    void takeEnded(F&& f) {
        VoiceId id;
        while (ended_.pop(id)) f(id);
    }

    // Audio thread; never locks, allocates or logs.
    void render(float* stereo, int frames) override;
    // The same, the mean of the two channels.
    void renderMono(float* mono, int frames);

    // Puts a small room around the instrument, or takes it away (it is off
    // at first); from the next rendered block on.
    bool setRoom(bool on);

    // Tests: the voices playing, and the expression gain now.
    std::size_t activeVoices() const { return activeCount_.load(std::memory_order_relaxed); }
    float expressionGain() const { return expression_.gain; }

private:
    struct Command {
        enum class Type : std::uint8_t { Start, Stop, StopAll, Expression, Room };
        Type type = Type::Start;
        VoiceSetup voice;
        VoiceId id = 0;
        Frame at = 0;
        float target = 0;
        float coefficient = 0;
    };
    struct ExpressionChange {
        Frame at = 0;
        float target = 0;
        float coefficient = 0;
    };
    struct Expression {
        float gain = 0;
        float target = 0;
        float coefficient = 0;
    };
    static constexpr int kBlock = 256;
    static constexpr std::size_t kPendingChanges = 64;

    void applyCommands();
    // The slot a new voice takes when all are in use, or none.
    std::optional<std::size_t> slotToSteal(Frame now) const;
    void apply(const Command& command);
    // Renders `count` frames from rendered_ on into left_ and right_.
    void renderBlock(int count);
    void applyExpression(Frame blockStart, int count);
    // The frame of the audio clock that the voices are rendering now.
    Frame voiceClock() const { return rendered_.load(std::memory_order_relaxed) + limiter_.latency(); }
    void retireEnded(Frame until);

    const int sampleRate_;
    SpscQueue<Command> commands_;
    SpscQueue<VoiceId> ended_;
    std::atomic<Frame> rendered_{0};
    std::atomic<std::size_t> activeCount_{0};

    // Audio thread only.
    std::vector<VoiceState> slots_;
    std::vector<std::size_t> active_;  // indexes into slots_
    std::vector<std::size_t> free_;
    ExpressionChange pending_[kPendingChanges];
    std::size_t pendingHead_ = 0, pendingCount_ = 0;
    Expression expression_;
    Compressor compressor_;
    Limiter limiter_;
    Room room_;
    bool roomOn_ = false;
    bool compress_;
    std::vector<float> rightHand_, leftHand_, left_, right_;
};

}  // namespace plivora
