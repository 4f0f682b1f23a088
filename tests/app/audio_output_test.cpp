#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "app/platform/qt_audio_output.h"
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
// so its folder is open to everyone.
class PulseServer {
public:
    PulseServer() : dir_(fs::temp_directory_path() / ("plivora-pulse-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::permissions(dir_, fs::perms::all);
        socket_ = (dir_ / "native").string();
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
    ~PulseServer() {
        stop(server_);
        fs::remove_all(dir_);
    }
    bool ready() {
        return server_.waitForStarted(5000) &&
               waitFor([&] { return fs::exists(socket_) || server_.state() == QProcess::NotRunning; }, 10000) &&
               server_.state() == QProcess::Running;
    }
    std::string address() const { return "unix:" + socket_; }
    fs::path dir() const { return dir_; }

private:
    fs::path dir_;
    std::string socket_;
    QProcess server_;
};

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

TEST(QtAudioOutput, PlaysThePressesAtTheirPitchesAndTimes) {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("parec").isEmpty())
        GTEST_FAIL() << "pulseaudio and parec are installed by tools/install-deps.sh";
    PulseServer pulse;
    ASSERT_TRUE(pulse.ready()) << "the PulseAudio server did not start";
    qputenv("PULSE_SERVER", QByteArray::fromStdString(pulse.address()));

    QProcess recorder;
    std::string recording = (pulse.dir() / "monitor.raw").string();
    recorder.setStandardOutputFile(QString::fromStdString(recording));
    recorder.start("parec", {QString::fromStdString("--server=" + pulse.address()), "--device=plivora_test.monitor",
                             "--format=float32le", "--rate=48000", "--channels=1", "--raw", "--latency-msec=10"});
    ASSERT_TRUE(recorder.waitForStarted(5000));

    std::unique_ptr<QtAudioOutput> output = QtAudioOutput::open(QMediaDevices::defaultAudioOutput());
    ASSERT_NE(output, nullptr) << "no audio device through the test server";
    EXPECT_TRUE(output->hasDevice());
    QtPlaybackTimer timer;
    auto engine = std::make_unique<PlaybackEngine>(*output, timer);
    engine->setSampler(Sampler::load(accordionZones(), sampleResourceFetch()));
    // No note is a harmonic of another, so each one's frequency is its own.
    const int pitches[] = {60, 65, 70, 75};
    std::vector<Press> presses;
    for (int k = 0; k < 4; ++k) {
        Press p;
        p.pitches = {pitches[k]};
        p.start = 0.5 * k;
        p.end = p.start + 0.3;
        presses.push_back(p);
    }
    engine->load(presses, {}, 2.0);
    bool ended = false;
    engine->onEnded = [&] { ended = true; };
    waitFor([] { return false; }, 300);  // the recorder settles
    engine->play();
    EXPECT_TRUE(waitFor([&] { return ended; }, 6000)) << "playback did not reach its end";
    waitFor([] { return false; }, 300);
    engine.reset();
    output.reset();
    stop(recorder);

    QFile file(QString::fromStdString(recording));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray raw = file.readAll();
    std::vector<float> x(static_cast<std::size_t>(raw.size()) / sizeof(float));
    std::memcpy(x.data(), raw.data(), x.size() * sizeof(float));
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

}  // namespace
}  // namespace plivora::app
