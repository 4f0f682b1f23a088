/*
 * Drives the convert command with inputs built in memory, written to the fixture's folder and read
 * back as projects once the command has run. Successful runs are checked down to the JSON inside
 * the archive; failed ones by exit code, error text and what is left on disk. Most tests call
 * runCli, but the one about killed conversions starts the real binary through runProgram, because
 * a process must die for it. That test needs one undisturbed run first, which supplies both the
 * expected content and the time span for the kills.
 */
#include <gtest/gtest.h>

#include "core/arrange/arrangement_invariants.h"

#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "app/cli/cli.h"
#include "io/file_io.h"
#include "io/zip_archive.h"
#include "project/project_file.h"
#include "support/cli_fixture.h"
#include "support/json_tree.h"
#include "support/midi_builder.h"
#include "support/real_music.h"
#include "support/zip_fixture.h"

namespace plivora::cli {
namespace {

using plivora::testing::JsonTree;

namespace fs = std::filesystem;
using plivora::testing::midiFile;
using plivora::testing::MidiTrackBuilder;

using Result = plivora::testing::CliResult;
using plivora::testing::runCli;

class Convert : public plivora::testing::CliTest {};

// Format 1: a conductor track with a tempo map, a melody with running
// status, a drum track and a bass.
Bytes bandMidi() {
    MidiTrackBuilder conductor, melody, drums, bass;
    // The denominator is given as a power of two, so 3 and 2 mean 3/4. Tempos are microseconds per
    // quarter: 500000 is 120 bpm and 400000 is 150 bpm. The change at tick 1440 falls after one
    // bar of three quarters.
    conductor.name("Waltz").timeSignature(0, 3, 2).tempo(0, 500000).tempo(1440, 400000).endOfTrack();
    // Only the first event carries the status byte 0x90; the later ones reuse it and hold just
    // pitch and velocity. A note-on with velocity 0 ends the note, so 72 sounds for 240 ticks, and
    // then 74 does.
    melody.name("Melody")
        .event(0, {0x90, 72, 90})
        .event(240, {72, 0})
        .event(0, {74, 90})
        .event(240, {74, 0})
        .endOfTrack();
    // Channel 9, counted from zero, is the percussion channel of General MIDI. The project is
    // expected to hold neither this note nor this track.
    drums.name("Drums").noteOn(0, 9, 36).noteOff(240, 9, 36).endOfTrack();
    bass.name("Bass").noteOn(0, 1, 36).noteOff(480, 1, 36).endOfTrack();
    return midiFile(1, 480, {conductor, melody, drums, bass});
}

TEST_F(Convert, MidiBecomesAProjectFile) {
    std::string input = write("band.mid", bandMidi());
    std::string output = path("band.accproj");
    Result r = runCli({"convert", input, output, "--instrument", "button-accordion-c", "--left-system", "ready"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty());

    Bytes bytes = readWholeFile(output);
    ZipArchive archive(bytes);
    EXPECT_EQ(archive.names(), (std::vector<std::string>{"manifest.json", "instrument.json", "project.json"}));
    JsonTree manifest = JsonTree::parse(asText(archive.read("manifest.json")));
    EXPECT_EQ(manifest["format"], "accproj");
    EXPECT_EQ(manifest["formatVersion"], 1);
    // The title is the name of the conductor track, not that of the first track with notes.
    EXPECT_EQ(manifest["meta"]["title"]["en"], "Waltz");
    EXPECT_EQ(JsonTree::parse(asText(archive.read("instrument.json")))["id"], "button-accordion-c");
    JsonTree project = JsonTree::parse(asText(archive.read("project.json")));
    EXPECT_EQ(project["ppq"], 960);
    EXPECT_EQ(project["leftSystem"], "ready");
    // Ticks are rescaled from 480 to 960 per quarter, so the tempo change at 1440 moves to 2880.
    EXPECT_EQ(project["tempo"].dump(), R"([{"tick":0,"bpm":120},{"tick":2880,"bpm":150}])");
    EXPECT_EQ(project["timeSignatures"].dump(), R"([{"tick":0,"num":3,"den":4}])");
    // Track numbers count the tracks of the MIDI file, conductor as 0 and drums as 2, so the bass
    // keeps 3 although the drums are left out.
    EXPECT_EQ(project["sources"].dump(),
              R"([{"key":"track:1","name":"Melody","track":1},{"key":"track:3","name":"Bass","track":3}])");
    // Arranged as the editor does: the melody track right, the bass left, on Stradella.
    ASSERT_EQ(project["notes"].size(), 3u);
    // Id, pitch and hand, in order of time and then pitch: the bass note and 72 both start at tick
    // 0, and the lower one comes first although its track is later in the file.
    const char* expected[][3] = {{"1", "36", "L"}, {"2", "72", "R"}, {"3", "74", "R"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const JsonTree& note = project["notes"][i];
        EXPECT_EQ(note["id"], std::stoi(expected[i][0]));
        EXPECT_EQ(note["pitch"], std::stoi(expected[i][1]));
        EXPECT_EQ(note["hand"], expected[i][2]);
        EXPECT_TRUE(note["assignment"]["button"].isString());
        EXPECT_TRUE(note["assignment"]["finger"].isNumber());
    }
    EXPECT_EQ(project["notes"][0]["assignment"]["button"], "L-r 2-c 11");
    EXPECT_EQ(project["leftMode"].dump(), R"([{"tick":0,"mode":"ready"}])");
    EXPECT_EQ(project["issues"].dump(), "[]");

    // Converting the project file again gives the same project back.
    std::string again = path("again.accproj");
    // No options are given, so the instrument and the arrangement must come through from the
    // project itself.
    ASSERT_EQ(runCli({"convert", output, again}).code, 0);
    Project first = readProject(bytes);
    Project second = readProject(readWholeFile(again));
    EXPECT_TRUE(first == second);
    // Compares the instruments themselves and not the pointers to them.
    EXPECT_EQ(*second.instrument, *builtInInstrument(kButtonAccordionC));

    // A project file with an instrument and a left-hand system: switched to
    // them, as the editor's lists would, and arranged anew.
    std::string switched = path("switched.accproj");
    ASSERT_EQ(runCli({"convert", output, switched, "--instrument", "piano-accordion", "--left-system", "free"}).code,
              0);
    Project third = readProject(readWholeFile(switched));
    EXPECT_EQ(third.instrument->id, "piano-accordion");
    EXPECT_EQ(third.leftSystem, LeftSystem::Free);
    // Arrangements are optional, so their presence is tested before the map is searched. Its keys
    // are instrument ids.
    ASSERT_TRUE(third.arrangements && third.arrangements->get().count("button-accordion-c"))
        << "the arrangement for the old instrument is kept, as after a switch in the editor";
    for (const Note& n : third.notes) EXPECT_EQ(n.assignment.has_value(), true);
}

TEST_F(Convert, NotatedScoresBecomeProjectFiles) {
    // One whole note: with one division per quarter, a duration of 4 is four quarters. C in octave
    // 5 is MIDI pitch (5 + 1) * 12 = 72.
    const std::string musicXml =
        "<score-partwise version=\"4.0\"><work><work-title>Polka</work-title></work><part-list><score-part "
        "id=\"P1\"><part-name>Accordion"
        "</part-name></score-part></part-list><part id=\"P1\"><measure "
        "number=\"1\"><attributes><divisions>1</divisions></attributes>"
        "<direction><direction-type><accordion-registration><accordion-middle>2</accordion-middle></"
        "accordion-registration></direction-type>"
        "</direction><note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration></note></measure></"
        "part></score-partwise>";
    // The pitch is already a MIDI number here. A dotted half note fills the 3/4 bar.
    const std::string museScore =
        "<museScore version=\"3.02\"><Score><metaTag name=\"workTitle\">Waltz</metaTag><Part><Staff "
        "id=\"1\"><StaffType group=\"pitched\"/>"
        "</Staff><trackName>Accordion</trackName></Part><Staff "
        "id=\"1\"><Measure><voice><TimeSig><sigN>3</sigN><sigD>4</sigD></TimeSig>"
        "<Chord><durationType>half</durationType><dots>1</dots><Note><pitch>67</pitch></Note></Chord></voice></"
        "Measure></Staff></Score></museScore>";
    // The archive is given only the score, with no META-INF/container.xml to point to it, so the
    // reader has to find the score without one.
    Bytes mxl = plivora::testing::rawZip({{"score.musicxml", toBytes(musicXml)}});
    struct Case {
        std::string name;
        Bytes bytes;
        std::string title;
        int pitch;
    };
    // The same two scores appear plain and zipped. polka.XML shows that the case of the extension
    // does not matter.
    const Case cases[] = {
        {"polka.musicxml", toBytes(musicXml), "Polka", 72},
        {"polka.XML", toBytes(musicXml), "Polka", 72},
        {"polka.mxl", mxl, "Polka", 72},
        {"waltz.mscx", toBytes(museScore), "Waltz", 67},
        {"waltz.mscz", plivora::testing::rawZip({{"waltz.mscx", toBytes(museScore)}}), "Waltz", 67},
    };
    for (const Case& c : cases) {
        // The whole input name is kept in the output name, so polka.musicxml and polka.mxl do not
        // write to the same file.
        std::string output = path(c.name + ".accproj");
        Result r = runCli({"convert", write(c.name, c.bytes), output, "--instrument", "piano-accordion"});
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
        Project project = readProject(readWholeFile(output));
        EXPECT_EQ(project.meta.title, LocalizedName::both(c.title)) << c.name;
        ASSERT_EQ(project.notes.size(), 1u) << c.name;
        EXPECT_EQ(project.notes.toVector()[0].pitch, c.pitch) << c.name;
    }
    // A score in a format that is too old is refused by its version attribute, with a code and
    // message of its own rather than a general parse error.
    Result bad = runCli({"convert", write("bad.mscx", toBytes("<museScore version=\"2.06\"><Score/></museScore>")),
                         path("bad.accproj")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err,
              "plivora: old-version: " + path("bad.mscx") + ": scores from MuseScore 2 and older are not supported\n");
}

TEST_F(Convert, FailuresLeaveTheOutputUntouched) {
    MidiTrackBuilder t;
    t.noteOn(0, 0, 60).noteOff(96, 0, 60).endOfTrack();
    Bytes good = midiFile(0, 96, {t});
    // The last event is the end of the track, FF 2F 00, so losing two bytes cuts the file in the
    // middle of it.
    Bytes truncated(good.begin(), good.end() - 2);
    // The manifest is valid, so the refusal has to come from project.json: 80 MiB of spaces, which
    // must fail for its size before anyone tries to parse it.
    Bytes bomb = plivora::testing::rawZip({{"manifest.json", toBytes(R"({"format":"accproj","formatVersion":1})")},
                                           {"instrument.json", toBytes("{}")},
                                           {"project.json", std::vector<std::uint8_t>(80u << 20, ' ')}});
    // A project whose other two entries are empty objects. It serves the cases in which the
    // manifest alone must decide the refusal.
    auto projectWith = [](const std::string& manifest) {
        return plivora::testing::rawZip({{"manifest.json", toBytes(manifest)},
                                         {"instrument.json", toBytes("{}")},
                                         {"project.json", toBytes("{}")}});
    };
    // A real conversion supplies a sound project to damage. This run leaves x.mid and x.accproj
    // behind, which the file count at the end includes.
    ASSERT_EQ(runCli({"convert", write("x.mid", good), path("x.accproj")}).code, 0);
    Bytes saved = readWholeFile(path("x.accproj"));
    ZipArchive source(saved);
    std::string data(asText(source.read("project.json")));
    // The zip and the other entries stay whole while the JSON loses its last ten characters, so
    // the closing brace is gone and the error must name project.json instead of the container.
    Bytes cutProject = plivora::testing::rawZip({{"manifest.json", source.read("manifest.json")},
                                                 {"instrument.json", source.read("instrument.json")},
                                                 {"project.json", toBytes(data.substr(0, data.size() - 10))}});

    struct Case {
        const char* name;
        Bytes input;
        std::pair<std::string, std::string> error;  // code and detail; the message names the file
    };
    // The file names matter, since the extension picks the reader. In the division 0xE728 the top
    // bit marks SMPTE time: the high byte is -25, for 25 frames a second, and the low byte gives
    // 40 ticks a frame.
    const Case cases[] = {
        {"text.mid", toBytes("hello"), {"not-midi", "not a MIDI file"}},
        {"smpte.mid", midiFile(0, 0xE728, {t}), {"smpte", "SMPTE time division is not supported"}},
        {"cut.mid", truncated, {"truncated", "unexpected end of file"}},
        {"bomb.accproj", bomb, {"not-project", "file is not a zip container (project.json: entry is too large)"}},
        {"cut.accproj", cutProject, {"not-project", "project data is not valid JSON (project.json: not valid JSON)"}},
        {"player.accproj",
         projectWith(R"({"format":"accplay","formatVersion":1})"),
         {"not-project", "not an .accproj file"}},
        {"newer.accproj",
         projectWith(R"({"format":"accproj","formatVersion":2})"),
         {"too-new", "project was made by a newer editor"}},
        {"score.txt", toBytes("C D E"), {"unsupported", "unsupported file type \".txt\""}},
    };
    for (const Case& c : cases) {
        std::string input = write(c.name, c.input);
        // An existing output keeps its bytes; a missing one is never created.
        std::string existing = write("existing.accproj", toBytes("keep me"));
        std::string missing = path("missing.accproj");
        // Each input is converted twice, and the error must be the same whether or not the output
        // exists already.
        for (const std::string& output : {existing, missing}) {
            Result r = runCli({"convert", input, output});
            EXPECT_EQ(r.code, 1) << c.name;
            EXPECT_EQ(r.err, "plivora: " + c.error.first + ": " + input + ": " + c.error.second + "\n") << c.name;
        }
        EXPECT_EQ(readWholeFile(existing), toBytes("keep me")) << c.name;
        EXPECT_FALSE(fs::exists(missing)) << c.name;
    }
    std::size_t files = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    // One input for each case, plus x.mid, x.accproj and existing.accproj. A leftover temporary
    // file would raise the count.
    EXPECT_EQ(files, std::size(cases) + 3) << "no temporary files left behind";
}

// Runs the program on its own, killed when `kill` returns (or left to finish
// when it returns false). Returns how long it ran.
std::chrono::steady_clock::duration runProgram(const std::vector<std::string>& args,
                                               const std::function<bool(pid_t)>& kill = {}) {
    // posix_spawn takes pointers to non-const characters, hence the casts. The pointers borrow
    // from args, which outlives the call.
    std::vector<char*> argv{const_cast<char*>(PLIVORA_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list has to end with a null pointer.
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, PLIVORA_BINARY, nullptr, nullptr, argv.data(), environ), 0);
    // Without a callback the program runs to its end. If it ends before the signal, that does no
    // harm: the pid stays reserved until waitpid below collects the process. The parameter hides
    // the system call, hence the leading colons.
    if (kill && kill(pid)) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::chrono::steady_clock::now() - start;
}

TEST_F(Convert, KilledConversionsLeaveOnlyTheTarget) {
    MidiTrackBuilder melody;
    // 3000 notes make the run long enough to be interrupted at different stages. Pitches step by 7
    // within two octaves: 60, 67, 74, 81, then 28 % 24 = 4 gives 64.
    for (int i = 0; i < 3000; ++i) melody.noteOn(0, 0, 60 + i * 7 % 24).noteOff(240, 0, 60 + i * 7 % 24);
    melody.endOfTrack();
    // The input has a folder of its own, so the watch on out sees only what happens around the
    // target.
    fs::create_directories(path("in"));
    fs::create_directories(path("out"));
    const std::string input = write("in/long.mid", midiFile(0, 480, {melody}));
    const std::string target = path("out/long.accproj");
    const std::vector<std::string> args{"convert", input, target};
    // Compares the project text and not the bytes of the archive. A target that is missing or cut
    // short cannot yield the expected text.
    auto saved = [&] { return std::string(asText(ZipArchive(readWholeFile(target)).read("project.json"))); };

    // This run is not disturbed: it creates the target, and its duration bounds the random kill
    // times.
    const auto whole = runProgram(args);
    const std::string expected = saved();
    // The seed is shown with any failure, so that the same kill times can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
    // Every other kill waits for the first change in the target's folder,
    // which is where the save is.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, path("out").c_str(), IN_CREATE | IN_MOVED_TO), 0);
    for (int kill = 0; kill < 20; ++kill) {
        char events[4096];
        // Empties the queue of events from earlier runs; otherwise poll would return at once and
        // the kill would come before the save. The read does not block, so the loop ends when
        // nothing is left.
        while (::read(watch, events, sizeof events) > 0) {}
        runProgram(args, [&](pid_t) {
            // Even rounds kill at a random moment between the start and the length of a whole run,
            // which may fall before, during or after the save.
            if (kill % 2 == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
                return true;
            }
            // Odd rounds kill as soon as something is created in or moved into the folder. If
            // nothing happens for 30 seconds, poll returns 0 and the program is left to finish.
            pollfd changed{watch, POLLIN, 0};
            return ::poll(&changed, 1, 30000) == 1;
        });
        // Each run converts the same input, so the text must be the same whether the kill came
        // before the save, during it or after it.
        ASSERT_EQ(saved(), expected) << "after kill " << kill;
    }
    ::close(watch);
    // What a kill left is gone once the target is saved again.
    runProgram(args);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(path("out"))) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"long.accproj"});
    EXPECT_EQ(saved(), expected);
}

TEST_F(Convert, RejectsBadArguments) {
    std::string input = write("a.mid", bandMidi());
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string errStart;
    };
    // Problems with the form of the command line exit with 2. Those found in the values or files,
    // such as an unknown instrument or a folder that does not exist, exit with 1.
    const Case cases[] = {
        {{"convert", input}, 2, "plivora: convert takes an input and an output file"},
        {{"convert", input, path("b.accproj"), "--left-system", "manual"},
         2,
         "plivora: --left-system takes auto, ready or free"},
        {{"convert", input, path("b.accproj"), "--instrument"}, 2, "plivora: --instrument needs a value"},
        {{"convert", input, path("b.accproj"), "--fast"}, 2, "plivora: unknown option --fast"},
        {{"convert", input, path("b.accproj"), "--instrument", "harmonica"}, 1, "plivora: unknown-instrument: "},
        {{"convert", input, path("b.txt")},
         1,
         "plivora: unsupported: " + path("b.txt") + ": cannot write \".txt\" files"},
        {{"convert", path("none.mid"), path("b.accproj")},
         1,
         "plivora: read-failed: " + path("none.mid") + ": No such file or directory"},
        {{"convert", input, path("no/such/folder/b.accproj")},
         1,
         "plivora: write-failed: " + path("no/such/folder/b.accproj") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        Result r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.errStart;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
    }
    EXPECT_FALSE(fs::exists(path("b.accproj")));
}

TEST_F(Convert, ConvertsRealSongsWithDrums) {
    const fs::path& folder = plivora::testing::kBandSongFolder;
    ASSERT_TRUE(fs::is_directory(folder)) << "the package planetblupi-music-midi is missing";
    for (const char* song : {"music000.mid", "music005.mid"}) {
        std::string output = path(std::string(song) + ".accproj");
        Result r = runCli({"convert", (folder / song).string(), output});
        ASSERT_EQ(r.code, 0) << r.err;
        Project p = readProject(readWholeFile(output));
        EXPECT_GT(p.notes.size(), 1000u) << song;
        EXPECT_GT(p.sources.size(), 1u) << song;
        std::size_t placed = 0;
        for (const Note& n : p.notes) {
            // Skipped notes may lack a hand or a button. They still count in the total below,
            // which makes the share a little harder to reach.
            if (n.ghost) continue;  // bracketed basses derived after arranging
            ASSERT_TRUE(n.hand) << song << " note " << n.id;
            placed += n.assignment.has_value();
        }
        // More than nine in ten notes must have a button: of 1000 notes, at least 901.
        EXPECT_GT(placed, p.notes.size() * 9 / 10) << song;
        // Compared with an empty list and not by size, so that a failure prints the violations
        // found.
        EXPECT_EQ(testing::arrangementViolations(p, p), std::vector<std::string>{}) << song;
    }
}

}  // namespace
}  // namespace plivora::cli
