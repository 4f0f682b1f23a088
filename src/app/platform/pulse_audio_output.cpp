#include "app/platform/pulse_audio_output.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <QMediaDevices>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "playback/system_clock_output.h"

namespace plivora::app {

namespace {

constexpr pa_usec_t kKeepTimeStep = 4000;    // the silent clock's step while the server is gone
constexpr pa_usec_t kRetryEvery = 1000000;   // the server is tried again this often while gone
constexpr pa_usec_t kMinimumRequest = 5000;  // the smallest amount the server asks for
constexpr auto kOpenWait = std::chrono::seconds(5);
constexpr int kFrameBytes = 2 * sizeof(float);

// Real-time scheduling for the calling thread, so that busy processes of
// ordinary priority do not keep it from the server when the server asks.
// Where the system refuses (an ordinary user without a real-time allowance),
// a higher nice level is tried; failing that, the thread stays as it is.
bool raiseToRealTime() {
    sched_param param{};
    param.sched_priority = 3;
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) return true;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -11);
    return false;
}

timeval after(pa_usec_t usec) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    pa_timeval_add(&tv, usec);
    return tv;
}

}  // namespace

// Everything below runs on the sound library's thread, with its lock held,
// except open(), the destructor and reconnectSoon(), which take the lock.
struct PulseAudioOutput::Impl {
    enum class Phase { Connecting, Playing, Lost };

    Mixer mixer{kSampleRate};
    pa_threaded_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* keepTimer = nullptr;
    pa_time_event* retryTimer = nullptr;
    Phase phase = Phase::Connecting;
    bool raised = false;
    std::chrono::steady_clock::time_point keptFrom;
    Frame keptFrames = 0;
    std::atomic<double> latency{0};
    std::atomic<bool> lost{false};
    std::atomic<bool> realTime{false};
    std::unique_ptr<QMediaDevices> devices;

    void connectContext() {
        context = pa_context_new(api, "Plivora");
        if (!context) return;
        pa_context_set_state_callback(context, &Impl::contextState, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) lose();
    }

    static void contextState(pa_context* c, void* self) {
        auto* impl = static_cast<Impl*>(self);
        switch (pa_context_get_state(c)) {
            case PA_CONTEXT_READY:
                impl->connectStream();
                break;
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                impl->lose();
                break;
            default:
                break;
        }
        pa_threaded_mainloop_signal(impl->loop, 0);
    }

    void connectStream() {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kSampleRate, 2};
        stream = pa_stream_new(context, "Playback", &spec, nullptr);
        if (!stream) return lose();
        pa_stream_set_state_callback(stream, &Impl::streamState, this);
        pa_stream_set_write_callback(stream, &Impl::write, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength =
            static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(kTargetLatency * 1e6), &spec));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kMinimumRequest, &spec));
        attr.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                          PA_STREAM_INTERPOLATE_TIMING);
        if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) lose();
    }

    static void streamState(pa_stream* s, void* self) {
        auto* impl = static_cast<Impl*>(self);
        switch (pa_stream_get_state(s)) {
            case PA_STREAM_READY:
                impl->playing();
                break;
            case PA_STREAM_FAILED:
            case PA_STREAM_TERMINATED:
                impl->lose();
                break;
            default:
                break;
        }
        pa_threaded_mainloop_signal(impl->loop, 0);
    }

    // The server asks for frames: the mixer renders into its own buffer.
    static void write(pa_stream* s, std::size_t bytes, void* self) {
        auto* impl = static_cast<Impl*>(self);
        if (!impl->raised) {
            impl->raised = true;
            impl->realTime.store(raiseToRealTime(), std::memory_order_relaxed);
        }
        while (bytes >= kFrameBytes) {
            void* data = nullptr;
            std::size_t n = bytes;
            if (pa_stream_begin_write(s, &data, &n) < 0 || !data || n < kFrameBytes) break;
            const int frames = static_cast<int>(std::min(n, bytes) / kFrameBytes);
            impl->mixer.render(static_cast<float*>(data), frames);
            pa_stream_write(s, data, static_cast<std::size_t>(frames) * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
            bytes -= static_cast<std::size_t>(frames) * kFrameBytes;
        }
        pa_usec_t usec = 0;
        int negative = 0;
        if (pa_stream_get_latency(s, &usec, &negative) == 0)
            impl->latency.store(negative ? 0.0 : static_cast<double>(usec) / 1e6, std::memory_order_relaxed);
    }

    void playing() {
        phase = Phase::Playing;
        stopTimer(keepTimer);
        stopTimer(retryTimer);
        lost.store(false, std::memory_order_relaxed);
    }

    // The server went away: keep the clock running in silence, and look for
    // it again now and then.
    void lose() {
        if (phase == Phase::Lost) return;
        phase = Phase::Lost;
        latency.store(0, std::memory_order_relaxed);
        keptFrom = std::chrono::steady_clock::now();
        keptFrames = mixer.framesRendered();
        startTimer(keepTimer, kKeepTimeStep, &Impl::keepTime);
        startTimer(retryTimer, kRetryEvery, &Impl::retry);
        lost.store(true, std::memory_order_relaxed);
    }

    static void keepTime(pa_mainloop_api*, pa_time_event* e, const timeval*, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - impl->keptFrom).count();
        const Frame due = impl->keptFrames + static_cast<Frame>(seconds * kSampleRate);
        float scratch[2 * 512];
        while (impl->mixer.framesRendered() < due)
            impl->mixer.render(scratch, static_cast<int>(std::min<Frame>(512, due - impl->mixer.framesRendered())));
        const timeval next = after(kKeepTimeStep);
        impl->api->time_restart(e, &next);
    }

    // Not from within the context's or the stream's own callbacks: they are
    // taken apart here, and a new connection is begun. The phase stays lost
    // (and the silent clock runs on undisturbed) until the new stream is
    // ready; until then the next attempt is due a second later.
    static void retry(pa_mainloop_api*, pa_time_event* e, const timeval*, void* self) {
        auto* impl = static_cast<Impl*>(self);
        impl->release();
        const timeval next = after(kRetryEvery);
        impl->api->time_restart(e, &next);
        impl->connectContext();
    }

    void startTimer(pa_time_event*& timer, pa_usec_t in, pa_time_event_cb_t callback) {
        const timeval at = after(in);
        if (timer)
            api->time_restart(timer, &at);
        else
            timer = api->time_new(api, &at, callback, this);
    }

    void stopTimer(pa_time_event*& timer) {
        if (!timer) return;
        api->time_free(timer);
        timer = nullptr;
    }

    void release() {
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
    }
};

PulseAudioOutput::PulseAudioOutput() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<PulseAudioOutput> PulseAudioOutput::open() {
    std::unique_ptr<PulseAudioOutput> output(new PulseAudioOutput());
    Impl& impl = *output->impl_;
    impl.loop = pa_threaded_mainloop_new();
    if (!impl.loop) return nullptr;
    impl.api = pa_threaded_mainloop_get_api(impl.loop);
    pa_threaded_mainloop_set_name(impl.loop, "plivora-audio");
    if (pa_threaded_mainloop_start(impl.loop) < 0) return nullptr;

    pa_threaded_mainloop_lock(impl.loop);
    impl.connectContext();
    const auto deadline = std::chrono::steady_clock::now() + kOpenWait;
    while (impl.phase == Impl::Phase::Connecting && std::chrono::steady_clock::now() < deadline) {
        pa_threaded_mainloop_unlock(impl.loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pa_threaded_mainloop_lock(impl.loop);
    }
    const bool playing = impl.phase == Impl::Phase::Playing;
    pa_threaded_mainloop_unlock(impl.loop);
    if (!playing) return nullptr;

    // A new output in the system (a server that came back among them) is a
    // reason to look again at once.
    impl.devices = std::make_unique<QMediaDevices>();
    QObject::connect(impl.devices.get(), &QMediaDevices::audioOutputsChanged,
                     [out = output.get()] { out->reconnectSoon(); });
    return output;
}

PulseAudioOutput::~PulseAudioOutput() {
    impl_->devices.reset();  // no more news of the outputs
    if (!impl_->loop) return;
    pa_threaded_mainloop_lock(impl_->loop);
    impl_->stopTimer(impl_->keepTimer);
    impl_->stopTimer(impl_->retryTimer);
    impl_->release();
    pa_threaded_mainloop_unlock(impl_->loop);
    pa_threaded_mainloop_stop(impl_->loop);
    pa_threaded_mainloop_free(impl_->loop);
}

Mixer& PulseAudioOutput::mixer() { return impl_->mixer; }
double PulseAudioOutput::currentTime() const { return impl_->mixer.now(); }
double PulseAudioOutput::outputLatency() const { return impl_->latency.load(std::memory_order_relaxed); }
bool PulseAudioOutput::deviceLost() const { return impl_->lost.load(std::memory_order_relaxed); }
bool PulseAudioOutput::realTime() const { return impl_->realTime.load(std::memory_order_relaxed); }

double PulseAudioOutput::wallClock() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PulseAudioOutput::reconnectSoon() {
    pa_threaded_mainloop_lock(impl_->loop);
    if (impl_->phase == Impl::Phase::Lost && impl_->retryTimer) {
        const timeval now = after(0);
        impl_->api->time_restart(impl_->retryTimer, &now);
    }
    pa_threaded_mainloop_unlock(impl_->loop);
}

std::unique_ptr<AudioOutput> openAudioOutput() {
    if (auto output = PulseAudioOutput::open()) return output;
    return std::make_unique<SystemClockOutput>();
}

}  // namespace plivora::app
