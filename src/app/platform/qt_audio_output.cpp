/*
 * Plays the mixer through a Qt audio sink, with rendering done on a dedicated thread.
 * QtAudioOutput::open picks a stereo format, starts the thread and has SinkPump open the sink
 * there, waiting for the answer. After that a timer on that thread renders as many frames as the
 * sink has room for. The pump holds references to the output's mixer and latency, so the
 * destructor joins the thread before those members go away. Without a usable device,
 * openAudioOutput falls back to the system clock.
 */
#include "app/platform/qt_audio_output.h"

#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>

#include <chrono>
#include <future>
#include <vector>

#include "playback/system_clock_output.h"

namespace plivora::app {

namespace {

// The pump period has to stay well below the sink's 20 ms buffer: at 4 ms there are about five
// passes per buffer, so one late tick does not empty it.
constexpr int kPumpMs = 4;
// In stereo frames, not samples: the scratch buffers hold twice this many values, and no single
// render may ask for more.
constexpr int kMaxChunk = 4096;
constexpr auto kOpenWait = std::chrono::seconds(5);

}  // namespace

// Owns the sink on the audio thread and tops its buffer up every few
// milliseconds. If the device stops, it goes on rendering by the system
// clock, so the transport's clock keeps running.
class SinkPump : public QObject {
public:
    SinkPump(Mixer& mixer, std::atomic<double>& latency, QAudioDevice device, QAudioFormat format)
        : mixer_(mixer), latency_(latency), device_(std::move(device)), format_(format) {}

    // Must run on the audio thread, because the sink and the timer become children of this object
    // and work through that thread's event loop.
    bool open() {
        sink_ = new QAudioSink(device_, format_, this);
        // bytesForDuration takes microseconds. At 48000 Hz in float stereo, 20 ms is 960 frames of
        // 8 bytes, or 7680 bytes.
        sink_->setBufferSize(format_.bytesForDuration(QtAudioOutput::kBufferMs * 1000));
        io_ = sink_->start();
        if (!io_ || sink_->error() != QAudio::NoError) return false;
        stereo_.assign(2 * kMaxChunk, 0.0f);
        pcm_.assign(2 * kMaxChunk, 0);
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        connect(timer_, &QTimer::timeout, this, [this] { pump(); });
        timer_->start(kPumpMs);
        wall_.start();
        // Fills the buffer without waiting for the first tick. The wall clock is already running,
        // since pump() reads it for keepTime's starting point.
        pump();
        return true;
    }

private:
    void pump() {
        const int frameBytes = format_.bytesPerFrame();
        if (sink_->state() == QAudio::StoppedState) return keepTime();
        for (int free = static_cast<int>(sink_->bytesFree()) / frameBytes; free > 0;) {
            int n = std::min(free, kMaxChunk);
            mixer_.render(stereo_.data(), n);
            const char* data = reinterpret_cast<const char*>(stereo_.data());
            if (format_.sampleFormat() == QAudioFormat::Int16) {
                // The mixer's float range of -1 to 1 becomes -32767 to 32767.
                for (int i = 0; i < 2 * n; ++i) pcm_[i] = static_cast<qint16>(stereo_[i] * 32767.0f);
                data = reinterpret_cast<const char*>(pcm_.data());
            }
            io_->write(data, static_cast<qint64>(n) * frameBytes);
            free -= n;
        }
        double played = static_cast<double>(sink_->processedUSecs()) / 1e6;
        // Rendered time less played time is what still waits in the sink: 1.000 s rendered and
        // 0.985 s played give 0.015 s.
        latency_.store(std::max(0.0, mixer_.now() - played), std::memory_order_relaxed);
        // Noted on each pass that reaches the sink, so keepTime continues from the last frame
        // handed over, without a jump.
        keptFrom_ = wall_.nsecsElapsed();
        keptFrames_ = mixer_.framesRendered();
    }

    void keepTime() {
        // Counted from a fixed starting point, so rounding does not add up over ticks. At 48000
        // Hz, 10 ms after the last good pass about 480 more frames are due; they are rendered and
        // dropped.
        Frame due = keptFrames_ + static_cast<Frame>((wall_.nsecsElapsed() - keptFrom_) * 1e-9 * format_.sampleRate());
        while (mixer_.framesRendered() < due)
            mixer_.render(stereo_.data(), static_cast<int>(std::min<Frame>(kMaxChunk, due - mixer_.framesRendered())));
        latency_.store(0, std::memory_order_relaxed);
    }

    Mixer& mixer_;
    std::atomic<double>& latency_;
    QAudioDevice device_;
    QAudioFormat format_;
    QAudioSink* sink_ = nullptr;
    QIODevice* io_ = nullptr;
    QTimer* timer_ = nullptr;
    std::vector<float> stereo_;
    std::vector<qint16> pcm_;
    QElapsedTimer wall_;
    qint64 keptFrom_ = 0;
    Frame keptFrames_ = 0;
};

std::unique_ptr<QtAudioOutput> QtAudioOutput::open(const QAudioDevice& device) {
    if (device.isNull()) return nullptr;
    QAudioFormat format;
    // A device that prefers 192000 Hz is asked for 96000.
    format.setSampleRate(std::clamp(device.preferredFormat().sampleRate(), 22050, 96000));
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return nullptr;

    std::unique_ptr<QtAudioOutput> output(new QtAudioOutput(format.sampleRate()));
    output->pump_ = new SinkPump(*output->mixer_, output->latency_, device, format);
    output->pump_->moveToThread(&output->thread_);
    QObject::connect(&output->thread_, &QThread::finished, output->pump_, &QObject::deleteLater);
    output->thread_.setObjectName("plivora-audio");
    output->thread_.start(QThread::TimeCriticalPriority);
    // Shared with the queued call, which may still set the value after the wait below has given
    // up.
    auto opened = std::make_shared<std::promise<bool>>();
    std::future<bool> result = opened->get_future();
    QMetaObject::invokeMethod(output->pump_, [pump = output->pump_, opened] { opened->set_value(pump->open()); });
    if (result.wait_for(kOpenWait) != std::future_status::ready || !result.get()) return nullptr;
    return output;
}

QtAudioOutput::~QtAudioOutput() {
    thread_.quit();
    thread_.wait();
}

double QtAudioOutput::wallClock() const {
    // The steady clock does not jump when the system time is changed; only differences between two
    // readings mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<AudioOutput> openAudioOutput() {
    if (auto output = QtAudioOutput::open(QMediaDevices::defaultAudioOutput())) return output;
    return std::make_unique<SystemClockOutput>();
}

}  // namespace plivora::app
