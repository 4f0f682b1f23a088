/*
 * Builds MIDI files byte by byte and checks what readMidi makes of them, from note pairing and
 * percussion to damaged and oversized input. The first argument of most builder calls is the delta
 * since the previous event, so absolute ticks in the expectations are running sums within one
 * track. MidiFile keeps ticks in the division of the file, and midiToScore then converts them to
 * 960 per quarter, so the same note can have different numbers in one test. Failures are compared
 * as text through errorCode. The last test goes through importFile, which picks a reader by the
 * file name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "import/import_error.h"
#include "import/import_file.h"
#include "import/midi/midi_reader.h"
#include "io/bytes.h"
#include "support/midi_builder.h"

namespace plivora {
namespace {

using testing::midiFile;
using testing::MidiTrackBuilder;

// The part of a MidiNote that these tests compare, in ticks of the file and not of the score. The
// stream operator lets a failed comparison print readable notes in place of raw bytes.
struct Simple {
    std::int64_t tick, dur;
    int track, channel, pitch;
    friend bool operator==(const Simple&, const Simple&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Simple& n) {
        return os << "{" << n.tick << ", " << n.dur << ", track " << n.track << ", channel " << n.channel << ", pitch "
                  << n.pitch << "}";
    }
};

// Keeps the order of midi.notes, so comparing two lists also checks the sorting.
std::vector<Simple> simple(const MidiFile& midi) {
    std::vector<Simple> out;
    for (const MidiNote& n : midi.notes) out.push_back({n.tick, n.dur, n.track, n.channel, n.pitch});
    return out;
}

// Returns "code: detail" for an ImportError and an empty string for a file that was read, so good
// and bad files fit in one table. Other exceptions pass through and fail the test.
std::string errorCode(const std::vector<std::uint8_t>& bytes) {
    try {
        readMidi(bytes);
    } catch (const ImportError& e) {
        return e.code() + ": " + e.detail();
    }
    return "";
}

TEST(MidiReader, PairsNotesFirstInFirstOutWithRunningStatus) {
    MidiTrackBuilder t;
    t.name("  Melody \n")
        .event(0, {0x90, 60, 100})  // status, then running status below
        .event(10, {60, 90})        // a second C while the first sounds
        .tempo(0, 500000)           // meta events keep the running status
        .event(20, {64, 80})
        .event(10, {60, 0})        // velocity 0: ends the first C (tick 0)
        .event(10, {0x80, 60, 0})  // ends the second C (tick 10)
        .event(5, {0x80, 64, 0})
        .event(0, {0xC0, 5})       // one data byte, ignored
        .event(0, {0xB0, 7, 100})  // controller, ignored
        .noteOn(10, 0, 67)         // never switched off: ends at the last event
        .noteOff(0, 0, 71)         // off with nothing open does nothing
        .endOfTrack(15);
    MidiFile midi = readMidi(midiFile(0, 96, {t}));
    EXPECT_EQ(midi.ppq, 96);
    ASSERT_EQ(midi.tracks.size(), 1u);
    EXPECT_EQ(midi.tracks[0].name, "Melody");
    EXPECT_EQ(midi.title, "Melody");
    // The first C sounds from 0 to 40 and the second from 10 to 50, so both last 40. Pairing the
    // latest start first would give lengths of 50 and 30 instead. The 67 starts at 65 and is
    // closed by the end of the track at 65 + 15 = 80.
    EXPECT_EQ(simple(midi), (std::vector<Simple>{
                                {0, 40, 0, 0, 60},
                                {10, 40, 0, 0, 60},
                                {30, 25, 0, 0, 64},
                                {65, 15, 0, 0, 67},
                            }));
    // The two events that share pitch 60 count as two notes, and the note that was never switched
    // off counts as well.
    EXPECT_EQ(midi.tracks[0].noteCount, 4);
}

// Notes are sorted by tick and then by pitch. Where both are equal, the one that ended first comes
// first, and a later track follows an earlier one. Each channel pairs its own notes, so the two
// 60s of the first track do not close each other.
TEST(MidiReader, NotesOfOneTickAndPitchKeepTheOrderInWhichTheyEnded) {
    MidiTrackBuilder first, second;
    first.noteOn(0, 0, 60)
        .noteOn(0, 1, 60)
        .noteOn(0, 2, 55)  // one tick, two channels of one pitch
        .noteOff(10, 1, 60)
        .noteOff(10, 0, 60)  // channel 1 ends first
        .noteOn(0, 3, 62)
        .noteOn(0, 4, 62)
        .noteOff(5, 4, 62)  // the last two never end together
        .endOfTrack(5);
    // Time starts again from 0 in each track, so this note begins together with the first ones
    // above.
    second.noteOn(0, 5, 60).noteOff(40, 5, 60).endOfTrack();
    MidiFile midi = readMidi(midiFile(1, 96, {first, second}));
    // Channel 1 ends at 10 and channel 0 at 20, which reverses the order in which they were
    // switched on. At tick 20, channel 4 likewise precedes channel 3, which is closed only by the
    // end of the track at 30.
    EXPECT_EQ(simple(midi), (std::vector<Simple>{
                                {0, 30, 0, 2, 55},  // never ended: closed by the last event
                                {0, 10, 0, 1, 60},
                                {0, 20, 0, 0, 60},
                                {0, 40, 1, 5, 60},  // a later track after the earlier one
                                {20, 5, 0, 4, 62},
                                {20, 10, 0, 3, 62},
                            }));
}

// Channels count from 0 here, so 9 is the percussion channel of General MIDI. Its notes are
// dropped wherever they occur, both in the drum track and beside the piano note.
TEST(MidiReader, FormatOneTracksPercussionAndMaps) {
    MidiTrackBuilder conductor;
    // The metre stores its denominator as a power of two, so 3 and 2 mean 3/4. A tempo is given in
    // microseconds per quarter: 60,000,000 / 600,000 = 100 beats per minute.
    conductor.name("").timeSignature(0, 3, 2).tempo(0, 600000).keySignature(0, 0).tempo(960, 400000).endOfTrack();
    MidiTrackBuilder drums;
    drums.name("Drums").noteOn(0, 9, 36).noteOff(240, 9, 36).endOfTrack();
    MidiTrackBuilder piano;
    piano.name("Piano")
        .noteOn(0, 2, 48)
        .noteOn(0, 9, 38)
        .noteOff(480, 2, 48)
        .noteOff(0, 9, 38)
        .tempo(480, 500000)
        .endOfTrack();
    MidiFile midi = readMidi(midiFile(1, 480, {conductor, drums, piano}));

    EXPECT_EQ(midi.title, "Drums");  // the first non-empty track name
    ASSERT_EQ(midi.tracks.size(), 3u);
    // The drum track stays in the list, and can even give the title, but none of its notes count.
    EXPECT_EQ(midi.tracks[1].noteCount, 0);
    EXPECT_EQ(simple(midi), (std::vector<Simple>{{0, 480, 2, 2, 48}}));
    // Two tempo events at one tick: the later track wins.
    ASSERT_EQ(midi.tempo.size(), 2u);
    EXPECT_DOUBLE_EQ(midi.tempo[0].bpm, 100);
    EXPECT_EQ(midi.tempo[1].tick, 960);
    // The first track sets 400,000 at tick 960, which is 150 beats per minute. The third reaches
    // the same tick through 480 + 480 and sets 500,000, which is 120.
    EXPECT_DOUBLE_EQ(midi.tempo[1].bpm, 120);

    ImportedScore score = midiToScore(midi);
    EXPECT_EQ(score.ppq, 960);
    EXPECT_EQ(score.title, "Drums");
    ASSERT_EQ(score.sources.size(), 1u);  // the drum track is not a source
    // The key and the number keep the position of the track in the file. They are not renumbered
    // to 0 when the tracks before it are left out.
    EXPECT_EQ(score.sources[0], (Source{"track:2", "Piano", 2, std::nullopt, std::nullopt}));
    EXPECT_EQ(score.timeSignatures, (std::vector<TimeSignature>{{0, 3, 4}}));
    // The tempo change moves from tick 960 to 1920 with the same factor as the notes.
    EXPECT_EQ(score.tempo, (std::vector<TempoPoint>{{0, 100}, {1920, 120}}));
    EXPECT_FALSE(score.keySignatures.has_value());  // every key is C major
    EXPECT_TRUE(score.expression.empty());
    EXPECT_FALSE(score.dynamics || score.bellows || score.labels || score.registrations);
    ASSERT_EQ(score.notes.size(), 1u);
    EXPECT_EQ(score.notes[0].tick, 0);
    EXPECT_EQ(score.notes[0].dur, 960);  // division 480 doubles every tick
    EXPECT_EQ(score.notes[0].source, (SourceRef{2, 2, std::nullopt, std::nullopt, std::nullopt}));
}

// A division of 1920 halves every tick, so odd values fall exactly between two results. Rounding
// halves to even would turn tick 1 into 0, and rounding them down would turn tick 3 into 1, so the
// two notes together settle the rule.
TEST(MidiReader, ConvertsTicksToTheNearestHalfUp) {
    MidiTrackBuilder t;
    t.keySignature(0, -3).noteOn(1, 0, 60).noteOff(1, 0, 60).noteOn(1, 0, 62).noteOff(2, 0, 62).endOfTrack();
    ImportedScore score = midiToScore(readMidi(midiFile(0, 1920, {t})));
    // 1920 per quarter: tick 1 is 0.5 -> 1, a length of 1 is 0.5 -> 1, tick 3 is 1.5 -> 2.
    ASSERT_EQ(score.notes.size(), 2u);
    EXPECT_EQ(score.notes[0].tick, 1);
    EXPECT_EQ(score.notes[0].dur, 1);
    EXPECT_EQ(score.notes[1].tick, 2);
    EXPECT_EQ(score.notes[1].dur, 1);
    // A single key other than C major is enough for the list to be present.
    ASSERT_TRUE(score.keySignatures.has_value());
    EXPECT_EQ(*score.keySignatures, (std::vector<KeySignature>{{0, -3}}));
}

// The header announces two tracks, and each chunk uses up one of them, whatever its type. The
// unknown chunk takes index 0 and the first track index 1, so the second track is not read.
TEST(MidiReader, UnknownChunksUseUpTrackPassesAndIndices) {
    MidiTrackBuilder a, b;
    a.noteOn(0, 0, 60).noteOff(10, 0, 60).endOfTrack();
    b.noteOn(0, 1, 62).noteOff(10, 1, 62).endOfTrack();
    // The header length is 8 instead of the usual 6. The two extra bytes have to be skipped by
    // that length, or the next chunk would be looked for in the wrong place.
    std::vector<std::uint8_t> bytes{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 1, 0, 2, 0, 96, 0xEE, 0xEE};  // longer header
    testing::appendChunk(bytes, "XFIH", {1, 2, 3});
    testing::appendChunk(bytes, "MTrk", a.bytes());
    testing::appendChunk(bytes, "MTrk", b.bytes());  // beyond the two passes
    MidiFile midi = readMidi(bytes);
    ASSERT_EQ(midi.tracks.size(), 1u);
    EXPECT_EQ(midi.tracks[0].index, 1);
    EXPECT_EQ(midiToScore(midi).sources[0].key, "track:1");
}

TEST(MidiReader, RejectsWhatIsNotAMidiFile) {
    MidiTrackBuilder t;
    t.noteOn(0, 0, 60).noteOff(96, 0, 60).endOfTrack();
    std::vector<std::uint8_t> good = midiFile(0, 96, {t});
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 3);
    // The top bit of the division is set, which marks SMPTE time instead of ticks per quarter.
    std::vector<std::uint8_t> smpte = midiFile(0, 0xE728, {t});
    std::vector<std::uint8_t> zeroDivision = midiFile(0, 0, {t});
    MidiTrackBuilder zeroTempo;
    zeroTempo.tempo(0, 0).endOfTrack();
    std::vector<std::uint8_t> lyingChunk = good;
    // The header takes 14 bytes and the chunk type 4, so bytes 18 to 21 hold the track length.
    // Setting the lowest of them to 0x7F claims 127 bytes.
    lyingChunk[21] = 0x7F;  // the track claims far more bytes than there are

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    // The "short" case has 13 bytes, one less than a full header, and is no MIDI file at all.
    // "Header only" has 16, a complete header and two bytes of the next chunk, and so counts as
    // cut short. The intact file at the end shows that the errors come from the changes made to
    // it.
    const Case cases[] = {
        {"empty", {}, "not-midi: not a MIDI file"},
        {"short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0}, "not-midi: not a MIDI file"},
        {"text", toBytes("this is a text file, not a MIDI file"), "not-midi: not a MIDI file"},
        {"wrong magic", std::vector<std::uint8_t>(good.begin() + 1, good.end()), "not-midi: not a MIDI file"},
        {"smpte", smpte, "smpte: SMPTE time division is not supported"},
        {"division 0", zeroDivision, "not-midi: not a MIDI file"},
        {"tempo 0", midiFile(0, 96, {zeroTempo}), "not-midi: not a MIDI file"},
        {"cut short", truncated, "truncated: unexpected end of file"},
        {"chunk past the end", lyingChunk, "truncated: unexpected end of file"},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 16),
         "truncated: unexpected end of file"},
        {"good", good, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(errorCode(c.bytes), c.error) << c.name;
}

TEST(MidiReader, BoundsTheWorkOfHostileFiles) {
    // 65535 announced tracks, each a tiny chunk whose track name claims the
    // rest of the file: only the first kMaxMidiTrackNameBytes are decoded.
    std::vector<std::uint8_t> bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0xFF, 0xFF, 0, 96};
    // These 4 MiB of filler exceed the 2 MiB that each name claims, so even the last claim lies
    // within the file and is not refused for its length.
    const std::size_t rest = 4 << 20;
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> body{0, 0xFF, 0x03, 0x81, 0x80, 0x80, 0x00};  // a name of 2^21 bytes
        testing::appendChunk(bytes, "MTrk", body);
    }
    bytes.resize(bytes.size() + rest, 'x');
    auto start = std::chrono::steady_clock::now();
    MidiFile midi = readMidi(bytes);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A name that claims more than its own chunk must not swallow the chunks after it, so all
    // 20000 tracks are found. Decoding each name in full would mean about 40 GB of text, which the
    // time limit rules out.
    EXPECT_EQ(midi.tracks.size(), 20000u);
    EXPECT_LT(seconds, 2.0);

    // Deltas adding up beyond any real piece.
    MidiTrackBuilder t;
    // 0x0FFFFFFF is the largest delta that four bytes can hold. Added up 5000 times, it gives
    // about 1.3 * 10^12 ticks, far beyond 32 bits.
    for (int i = 0; i < 5000; ++i) t.noteOn(0x0FFFFFFF, 0, 60);
    EXPECT_EQ(errorCode(midiFile(0, 96, {t})), "not-midi: not a MIDI file");
}

TEST(ImportFile, ChoosesTheReaderByExtension) {
    MidiTrackBuilder t;
    t.noteOn(0, 0, 60).noteOff(96, 0, 60).endOfTrack();
    std::vector<std::uint8_t> midi = midiFile(0, 96, {t});
    EXPECT_EQ(importFile("song.MID", midi).notes.size(), 1u);
    EXPECT_EQ(importFile("a.b.midi", midi).notes.size(), 1u);

    struct Case {
        const char* name;
        std::string error;
    };
    // Only the part after the last dot counts, in lower case, and a name without a dot is reported
    // whole. The same MIDI bytes are passed in each case: under "score.XML" they reach the XML
    // reader and fail there, so the name decides and not the content.
    const Case cases[] = {
        {"notes.txt", "unsupported: unsupported file type \".txt\""},
        {"README", "unsupported: unsupported file type \".readme\""},
        {"score.XML", "not-musicxml: not a valid XML file"},
        {"song.mid.bak", "unsupported: unsupported file type \".bak\""},
    };
    for (const Case& c : cases) {
        try {
            importFile(c.name, midi);
            ADD_FAILURE() << c.name;
        } catch (const ImportError& e) {
            EXPECT_EQ(e.code() + ": " + e.detail(), c.error);
            EXPECT_EQ(e.kind(), ImportErrorKind::Reader);
        }
    }
}

}  // namespace
}  // namespace plivora
