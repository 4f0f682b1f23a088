// Real MIDI files from Debian packages (installed by tools/install-deps.sh),
// checked against the independent event dump of abcmidi's mftext.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "import/midi/midi_reader.h"
#include "io/file_io.h"
#include "support/real_music.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

// Comparison follows the member order: track, channel, pitch, tick. Both lists are sorted by it
// before they are compared, so the order in which mftext or the reader gives the notes does not
// matter, only which onsets there are and how often.
struct Onset {
    int track, channel, pitch;
    std::int64_t tick;
    friend auto operator<=>(const Onset&, const Onset&) = default;
};

struct Dump {
    int tracks = 0;
    std::vector<Onset> onsets;  // percussion left out
    std::vector<TempoPoint> tempo;
};

// Gives back what the command wrote to standard output. The exit status is not looked at, so a
// missing program shows as empty text, which expectMatchesDump catches by finding no onsets.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
}

Dump mftext(const fs::path& file) {
    Dump dump;
    std::istringstream lines(run("mftext '" + file.string() + "' 2>/dev/null"));
    static const std::regex note(R"(^Time=(\d+)\s+Note on, chan=(\d+) pitch=(\d+) vol=(\d+))");
    static const std::regex tempo(R"(^Time=(\d+)\s+Tempo, microseconds-per-MIDI-quarter-note=(\d+))");
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (line.rfind("Track start", 0) == 0) ++dump.tracks;
        // A note on with volume 0 is MIDI's other way to write a note off, so it is no onset. The
        // dump counts channels from 1, so percussion is 10 here but 9 in the reader, and chan=1 is
        // stored as 0.
        if (std::regex_search(line, m, note) && std::stoi(m[4]) > 0 && std::stoi(m[2]) != 10)
            dump.onsets.push_back({dump.tracks - 1, std::stoi(m[2]) - 1, std::stoi(m[3]), std::stoll(m[1])});
        // Microseconds per quarter become quarters per minute: 500000 gives 120.
        if (std::regex_search(line, m, tempo)) dump.tempo.push_back({std::stoll(m[1]), 60000000.0 / std::stod(m[2])});
    }
    std::sort(dump.onsets.begin(), dump.onsets.end());
    // The sort must be stable: of several tempos at one tick the last in the dump wins below, so
    // 120 and then 90 at tick 0 leave 90.
    std::stable_sort(dump.tempo.begin(), dump.tempo.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
    std::vector<TempoPoint> last;
    for (const TempoPoint& t : dump.tempo) {
        if (!last.empty() && last.back().tick == t.tick)
            last.back() = t;
        else
            last.push_back(t);
    }
    dump.tempo = last;
    return dump;
}

// A failed ASSERT leaves this function but not the calling test, so the remaining songs are still
// checked.
void expectMatchesDump(const fs::path& file) {
    SCOPED_TRACE(file.string());
    Dump dump = mftext(file);
    ASSERT_GT(dump.onsets.size(), 0u) << "mftext gave no notes; is abcmidi installed?";
    MidiFile midi = readMidi(readWholeFile(file.string()));

    EXPECT_EQ(static_cast<int>(midi.tracks.size()), dump.tracks);
    std::vector<Onset> onsets;
    for (const MidiNote& n : midi.notes) onsets.push_back({n.track, n.channel, n.pitch, n.tick});
    std::sort(onsets.begin(), onsets.end());
    EXPECT_EQ(onsets, dump.onsets);
    EXPECT_EQ(midi.tempo, dump.tempo);

    ImportedScore score = midiToScore(midi);
    ASSERT_EQ(score.notes.size(), midi.notes.size());
    // Notes must come by tick and, within a tick, by rising pitch; equal pitches from different
    // tracks may stand side by side.
    for (std::size_t i = 1; i < score.notes.size(); ++i) {
        const ImportedNote& a = score.notes[i - 1];
        const ImportedNote& b = score.notes[i];
        ASSERT_TRUE(a.tick < b.tick || (a.tick == b.tick && a.pitch <= b.pitch)) << i;
    }
    for (const ImportedNote& n : score.notes) {
        ASSERT_GE(n.dur, 1);
        ASSERT_NE(n.source.channel, 9);
    }
    // A track without notes gives no source, and the sources keep the order of the tracks.
    std::vector<int> withNotes;
    for (const MidiTrack& t : midi.tracks)
        if (t.noteCount > 0) withNotes.push_back(t.index);
    ASSERT_EQ(score.sources.size(), withNotes.size());
    for (std::size_t i = 0; i < withNotes.size(); ++i) EXPECT_EQ(score.sources[i].track, withNotes[i]);
}

TEST(MidiRealFiles, PlanetBlupiSongsMatchTheirEventDump) {
    std::vector<fs::path> songs = testing::bandSongs();
    ASSERT_GE(songs.size(), 10u) << "the package planetblupi-music-midi is missing";
    for (const fs::path& song : songs) expectMatchesDump(song);
}

TEST(MidiRealFiles, AbcTunesOfOneAndSeveralVoicesMatchTheirEventDump) {
    ASSERT_TRUE(fs::is_directory(testing::kAbcExampleFolder)) << "the package abcmidi is missing";
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("plivora-abc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* tune : {"daramud", "coleraine", "boys"}) {
        fs::path out = dir / (std::string(tune) + ".mid");
        ASSERT_TRUE(testing::abcToMidi(testing::kAbcExampleFolder / (std::string(tune) + ".abc"), out)) << tune;
        expectMatchesDump(out);
    }
    // The Coleraine setting is a format 1 file with a drum track.
    MidiFile coleraine = readMidi(readWholeFile((dir / "coleraine.mid").string()));
    EXPECT_GT(coleraine.tracks.size(), 2u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace plivora
