#include <gtest/gtest.h>

#include <unistd.h>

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
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start("pulseaudio", args);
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

double energyAt(const std::vector<float>& x, std::size_t from, std::size_t n, double frequency) {
    double w = 2 * std::numbers::pi * frequency / 48000, re = 0, im = 0;
    for (std::size_t i = 0; i < n && from + i < x.size(); ++i) {
        re += x[from + i] * std::cos(w * i);
        im += x[from + i] * std::sin(w * i);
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
    PlaybackEngine engine(*output, timer);
    engine.setSampler(Sampler::load(accordionZones(), sampleResourceFetch()));
    const int pitches[] = {60, 67, 72, 79};
    std::vector<Press> presses;
    for (int k = 0; k < 4; ++k) {
        Press p;
        p.pitches = {pitches[k]};
        p.start = 0.5 * k;
        p.end = p.start + 0.3;
        presses.push_back(p);
    }
    engine.load(presses, {}, 2.0);
    bool ended = false;
    engine.onEnded = [&] { ended = true; };
    ASSERT_TRUE(waitFor([] { return false; }, 300) == false);  // the recorder settles
    engine.play();
    EXPECT_TRUE(waitFor([&] { return ended; }, 6000)) << "playback did not reach its end";
    waitFor([] { return false; }, 300);
    output.reset();
    stop(recorder);

    QFile file(QString::fromStdString(recording));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray raw = file.readAll();
    std::vector<float> x(static_cast<std::size_t>(raw.size()) / sizeof(float));
    std::memcpy(x.data(), raw.data(), x.size() * sizeof(float));
    ASSERT_GT(x.size(), 48000u * 2) << "the recording is too short";

    // Each note's onset: the first 5 ms step where its own frequency carries a
    // quarter of the energy it reaches.
    const std::size_t hop = 240, window = 960;
    std::vector<double> onsets;
    for (int pitch : pitches) {
        double f = 440 * std::exp2((pitch - 69) / 12.0);
        std::vector<double> e;
        for (std::size_t at = 0; at + window < x.size(); at += hop) e.push_back(energyAt(x, at, window, f));
        double top = *std::max_element(e.begin(), e.end());
        ASSERT_GT(top, 1.0) << "pitch " << pitch << " is not in the recording";
        auto first = std::find_if(e.begin(), e.end(), [&](double v) { return v > top / 4; }) - e.begin();
        onsets.push_back(double(first) * hop / 48000);
        // Its frequency rules while it is held: the neighbouring semitones are far weaker.
        std::size_t held = std::size_t(first) * hop + 4800;
        double own = energyAt(x, held, 9600, f);
        EXPECT_GT(own, 20 * energyAt(x, held, 9600, f * std::exp2(1 / 12.0))) << pitch;
        EXPECT_GT(own, 20 * energyAt(x, held, 9600, f * std::exp2(-1 / 12.0))) << pitch;
    }
    for (int k = 1; k < 4; ++k) EXPECT_NEAR(onsets[k] - onsets[0], 0.5 * k, 0.03) << "note " << k;
}

}  // namespace
}  // namespace plivora::app
