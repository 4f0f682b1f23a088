#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "playback/compressor.h"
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

// The audio graph: every voice sums into the expression stage, which feeds
// the compressor, which feeds the output. The interface thread schedules
// voices, stops and expression changes at frames of the audio clock through
// a lock-free queue; the audio thread renders them sample-exactly and hands
// back the ids of the voices whose sound has ended through a second queue.
class Mixer : public AudioRenderer {
public:
    static constexpr std::size_t kMaxVoices = 512;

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
    // The same, one channel.
    void renderMono(float* mono, int frames);

    // Tests: the voices playing, and the expression gain now.
    std::size_t activeVoices() const { return activeCount_.load(std::memory_order_relaxed); }
    float expressionGain() const { return expression_.gain; }

private:
    struct Command {
        enum class Type : std::uint8_t { Start, Stop, StopAll, Expression };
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
    void apply(const Command& command);
    void renderBlock(float* mono, Frame blockStart, int count);
    void applyExpression(float* mono, Frame blockStart, int count);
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
    bool compress_;
    std::vector<float> bus_;
};

}  // namespace plivora
