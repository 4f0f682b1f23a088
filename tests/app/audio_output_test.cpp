#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>

#include "app/platform/pulse_audio_output.h"
#include "app/platform/qt_playback_timer.h"
#include "app/platform/sample_resources.h"
#include "playback/playback_engine.h"

namespace plivora::app {
namespace {

namespace fs = std::filesystem;

// Waits in the event loop until `done` or the time limit; false on time out.
template <class F>
bool waitFor(F done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// A PulseAudio server of its own with one null sink, on a private socket.
// As root it runs as the system instance, which then drops to its own user,
// so its folder is open to everyone. It can be stopped and started again on
// the same socket, as when the sound server of a desktop restarts.
class PulseServer {
public:
    PulseServer() : dir_(fs::temp_directory_path() / ("plivora-pulse-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::permissions(dir_, fs::perms::all);
        socket_ = (dir_ / "native").string();
        start();
    }
    ~PulseServer() {
        stop(server_);
        fs::remove_all(dir_);
    }
    void start() {
        QStringList args{
            "--daemonize=no",
            "--use-pid-file=no",
            "--disallow-exit",
            "--exit-idle-time=-1",
            "-n",
            "--log-target=stderr",
            "--log-level=error",
            "--load=module-null-sink sink_name=plivora_test rate=48000 channels=1",
            QString::fromStdString("--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_)};
        if (::geteuid() == 0) args.prepend("--system");
        // Through `timeout`: the server goes away within a minute even if
        // this test dies, and with it when the test dies (the parent-death
        // signal reaches `timeout`, which passes it on).
        args.prepend("pulseaudio");
        args.prepend("60");
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start("timeout", args);
    }
    // The server goes away (`timeout` hands the signal on to it).
    void kill() {
        stop(server_);
        fs::remove(socket_);
    }
    bool ready() {
        if (!server_.waitForStarted(5000) ||
            !waitFor([&] { return fs::exists(socket_) || server_.state() == QProcess::NotRunning; }, 10000) ||
            server_.state() != QProcess::Running)
            return false;
        // A desktop's sound server runs at real-time priority (through
        // rtkit, which this machine lacks); this one is raised by hand where
        // the test may.
        if (::geteuid() == 0)
            QProcess::execute("sh",
                              {"-c", QString("chrt -a -r -p 5 $(pgrep -P %1) >/dev/null").arg(server_.processId())});
        return true;
    }
    std::string address() const { return "unix:" + socket_; }
    fs::path dir() const { return dir_; }

private:
    fs::path dir_;
    std::string socket_;
    QProcess server_;
};

// Records the null sink's monitor, as 48 kHz mono floats.
class MonitorRecording {
public:
    MonitorRecording(const PulseServer& pulse, const std::string& name) : path_((pulse.dir() / name).string()) {
        recorder_.setStandardOutputFile(QString::fromStdString(path_));
        recorder_.start("parec",
                        {QString::fromStdString("--server=" + pulse.address()), "--device=plivora_test.monitor",
                         "--format=float32le", "--rate=48000", "--channels=1", "--raw", "--latency-msec=10"});
    }
    bool started() { return recorder_.waitForStarted(5000); }
    // Seconds recorded so far.
    double seconds() const {
        std::error_code error;
        return static_cast<double>(fs::file_size(path_, error)) / (48000.0 * sizeof(float));
    }
    std::vector<float> finish() {
        stop(recorder_);
        QFile file(QString::fromStdString(path_));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QByteArray raw = file.readAll();
        std::vector<float> x(static_cast<std::size_t>(raw.size()) / sizeof(float));
        std::memcpy(x.data(), raw.data(), x.size() * sizeof(float));
        return x;
    }

private:
    std::string path_;
    QProcess recorder_;
};

bool havePulse() {
    return !QStandardPaths::findExecutable("pulseaudio").isEmpty() &&
           !QStandardPaths::findExecutable("parec").isEmpty();
}

// The output and the transport, as the editor builds them.
struct Player {
    std::unique_ptr<PulseAudioOutput> output = PulseAudioOutput::open();
    QtPlaybackTimer timer;
    std::unique_ptr<PlaybackEngine> engine;
    bool ended = false;

    void load(std::vector<Press> presses, double duration) {
        engine = std::make_unique<PlaybackEngine>(*output, timer);
        engine->setSampler(Sampler::load(accordionZones(), sampleResourceFetch()));
        engine->load(std::move(presses), {}, duration);
        engine->onEnded = [this] { ended = true; };
    }
};

Press pressAt(int pitch, double start, double end) {
    Press p;
    p.pitches = {pitch};
    p.start = start;
    p.end = end;
    return p;
}

// The longest run of silence, in samples, between two sample positions.
std::size_t longestSilence(const std::vector<float>& x, std::size_t from, std::size_t to) {
    std::size_t longest = 0, run = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) {
        run = std::abs(x[i]) < 1e-4f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Where the sound first rises above a level, from a sample position on.
std::optional<std::size_t> firstSound(const std::vector<float>& x, std::size_t from, float level) {
    for (std::size_t i = from; i < x.size(); ++i)
        if (std::abs(x[i]) > level) return i;
    return std::nullopt;
}

// The energy of a Hann-windowed stretch at one frequency.
double energyAt(const std::vector<float>& x, std::size_t from, std::size_t n, double frequency) {
    double w = 2 * std::numbers::pi * frequency / 48000, re = 0, im = 0;
    for (std::size_t i = 0; i < n && from + i < x.size(); ++i) {
        double v = x[from + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n));
        re += v * std::cos(w * i);
        im += v * std::sin(w * i);
    }
    return re * re + im * im;
}

TEST(PulseAudioOutput, PlaysThePressesAtTheirPitchesAndTimes) {
    if (!havePulse()) GTEST_FAIL() << "pulseaudio and parec are installed by tools/install-deps.sh";
    PulseServer pulse;
    ASSERT_TRUE(pulse.ready()) << "the PulseAudio server did not start";
    qputenv("PULSE_SERVER", QByteArray::fromStdString(pulse.address()));
    MonitorRecording recording(pulse, "monitor.raw");
    ASSERT_TRUE(recording.started());

    Player player;
    ASSERT_NE(player.output, nullptr) << "no audio device through the test server";
    EXPECT_TRUE(player.output->hasDevice());
    // No note is a harmonic of another, so each one's frequency is its own.
    const int pitches[] = {60, 65, 70, 75};
    std::vector<Press> presses;
    for (int k = 0; k < 4; ++k) presses.push_back(pressAt(pitches[k], 0.5 * k, 0.5 * k + 0.3));
    player.load(presses, 2.0);
    waitFor([] { return false; }, 300);  // the recorder settles
    player.engine->play();
    EXPECT_TRUE(waitFor([&] { return player.ended; }, 6000)) << "playback did not reach its end";
    waitFor([] { return false; }, 300);
    std::vector<float> x = recording.finish();
    ASSERT_GT(x.size(), 48000u * 2) << "the recording is too short";

    // The notes are apart by silences of 70 ms: an onset is the first
    // millisecond above 1 % of the loudest after at least 20 silent ones.
    const std::size_t ms = 48;
    float loudest = 0;
    for (float v : x) loudest = std::max(loudest, std::abs(v));
    ASSERT_GT(loudest, 0.05f) << "the recording is silent";
    std::vector<double> onsets;
    int quiet = 0;
    for (std::size_t at = 0; at + ms <= x.size(); at += ms) {
        float top = 0;
        for (std::size_t i = at; i < at + ms; ++i) top = std::max(top, std::abs(x[i]));
        if (top < 0.01f * loudest) {
            ++quiet;
            continue;
        }
        if (quiet >= 20) onsets.push_back(double(at) / 48000);
        quiet = 0;
    }
    ASSERT_EQ(onsets.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        // Its own frequency rules while it is held: the neighbouring semitones are far weaker.
        double f = 440 * std::exp2((pitches[k] - 69) / 12.0);
        std::size_t held = std::size_t(onsets[k] * 48000) + 2400;
        double own = energyAt(x, held, 9600, f);
        EXPECT_GT(own, 20 * energyAt(x, held, 9600, f * std::exp2(1 / 12.0))) << pitches[k];
        EXPECT_GT(own, 20 * energyAt(x, held, 9600, f * std::exp2(-1 / 12.0))) << pitches[k];
    }
    for (int k = 1; k < 4; ++k) EXPECT_NEAR(onsets[k] - onsets[0], 0.5 * k, 0.03) << "note " << k;
}

// Busy processes of ordinary priority, one per core, for as long as it lives.
class BusyMachine {
public:
    BusyMachine() {
        for (int i = 0; i < std::max(2, QThread::idealThreadCount()); ++i) {
            auto& p = *burners_.emplace_back(std::make_unique<QProcess>());
            p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
            p.start("sh", {"-c", "while :; do :; done"});
            p.waitForStarted(3000);
        }
    }
    ~BusyMachine() {
        for (auto& p : burners_) stop(*p);
    }

private:
    std::vector<std::unique_ptr<QProcess>> burners_;
};

TEST(PulseAudioOutput, AHeldNoteHasNoGapWhileTheMachineIsBusy) {
    if (!havePulse()) GTEST_FAIL() << "pulseaudio and parec are installed by tools/install-deps.sh";
    PulseServer pulse;
    ASSERT_TRUE(pulse.ready()) << "the PulseAudio server did not start";
    qputenv("PULSE_SERVER", QByteArray::fromStdString(pulse.address()));
    MonitorRecording recording(pulse, "busy.raw");
    ASSERT_TRUE(recording.started());

    Player player;
    ASSERT_NE(player.output, nullptr) << "no audio device through the test server";
    player.load({pressAt(69, 0, 3.0)}, 3.2);
    double latency = 0;
    {
        BusyMachine busy;
        waitFor([] { return false; }, 300);
        player.engine->play();
        EXPECT_TRUE(waitFor(
            [&] {
                latency = std::max(latency, player.output->outputLatency());
                return player.ended;
            },
            8000))
            << "playback did not reach its end";
    }
    waitFor([] { return false; }, 300);
    std::vector<float> x = recording.finish();

    std::optional<std::size_t> onset = firstSound(x, 0, 0.01f);
    ASSERT_TRUE(onset) << "the recording is silent";
    // From just after the attack to just before the release: never more
    // than 2 ms without sound.
    std::size_t silence = longestSilence(x, *onset + 4800, *onset + 48 * 2900);
    EXPECT_LE(silence, 96u) << "a hole of " << silence / 48.0 << " ms; real-time thread: " << player.output->realTime();
    // From the press to the first sound: the start delay, then what the
    // server holds ahead of the speaker.
    EXPECT_LE(kStartDelay + latency, 0.080) << "output latency " << latency;
    std::printf("held A4 under load: longest silence %.2f ms, output latency at most %.1f ms, real-time thread %d\n",
                static_cast<double>(silence) / 48.0, 1000 * latency, player.output->realTime() ? 1 : 0);
}

TEST(PulseAudioOutput, KeepsTimeWhenTheServerDiesAndMovesToItWhenItReturns) {
    if (!havePulse()) GTEST_FAIL() << "pulseaudio and parec are installed by tools/install-deps.sh";
    PulseServer pulse;
    ASSERT_TRUE(pulse.ready()) << "the PulseAudio server did not start";
    qputenv("PULSE_SERVER", QByteArray::fromStdString(pulse.address()));

    Player player;
    ASSERT_NE(player.output, nullptr) << "no audio device through the test server";
    player.load({pressAt(69, 0, 30.0)}, 30.0);
    player.engine->play();
    ASSERT_TRUE(waitFor([&] { return player.engine->position() > 0.3; }, 3000));
    EXPECT_FALSE(player.output->deviceLost());

    pulse.kill();
    ASSERT_TRUE(waitFor([&] { return player.output->deviceLost(); }, 5000)) << "the loss went unnoticed";
    // The transport's clock goes on in silence.
    double before = player.engine->position();
    waitFor([] { return false; }, 500);
    EXPECT_GT(player.engine->position(), before + 0.3);

    pulse.start();
    ASSERT_TRUE(pulse.ready()) << "the PulseAudio server did not start again";
    MonitorRecording recording(pulse, "back.raw");
    ASSERT_TRUE(recording.started());
    EXPECT_TRUE(waitFor([&] { return !player.output->deviceLost(); }, 15000)) << "the sound did not come back";
    // The recorder takes a moment to begin.
    waitFor([&] { return recording.seconds() > 0.5; }, 5000);
    std::vector<float> x = recording.finish();
    float loudest = 0;
    for (float v : x) loudest = std::max(loudest, std::abs(v));
    EXPECT_TRUE(firstSound(x, 0, 0.01f)) << "the held note is not heard through the new server: " << x.size()
                                         << " samples, the loudest " << loudest;
    EXPECT_TRUE(player.engine->isPlaying());
}

}  // namespace
}  // namespace plivora::app
