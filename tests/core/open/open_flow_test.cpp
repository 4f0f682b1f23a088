/*
 * Runs openDocument on files built in memory and checks the document that comes back. A MIDI file
 * becomes a new imported project with no path to save to, a project file comes back equal to the
 * project that was written, and bytes that cannot be opened raise an Error whose code tells the
 * cases apart. The hands choice in the request decides whether a score of two sources is arranged
 * at once or left for the dialog. One imported project goes on into buildPlayerDocument, to check
 * that late tempo and metre maps gain a start.
 */
#include <gtest/gtest.h>

#include "import/import_error.h"
#include "open/open_flow.h"
#include "player/player_document.h"
#include "project/project_file.h"
#include "support/midi_builder.h"

namespace plivora {
namespace {

using testing::midiFile;
using testing::MidiTrackBuilder;

// Each note lasts one quarter, 96 ticks at 96 per quarter. The tracks lie three octaves apart, so
// a test can tell from the pitch alone, 72 or 36, which track a note came from.
Bytes twoTrackMidi(const std::string& firstName) {
    MidiTrackBuilder a, b;
    a.name(firstName).noteOn(0, 0, 72).noteOff(96, 0, 72).endOfTrack();
    b.name("Bass").noteOn(0, 1, 36).noteOff(96, 1, 36).endOfTrack();
    return midiFile(1, 96, {a, b});
}

OpenRequest request(const std::string& name, const Bytes& bytes, HandsChoice hands = HandsChoice::Ask) {
    OpenRequest r;
    r.name = name;
    r.path = "/music/" + name;
    r.bytes = bytes;
    r.instrument = builtInInstrument(kPianoAccordion);
    r.leftSystem = LeftSystem::Free;
    r.hands = hands;
    return r;
}

TEST(OpenFlow, ImportsAScoreAsANewProject) {
    Bytes midi = twoTrackMidi("");
    // Only the last extension is cut off, and its case does not matter: Song.v2.MID leaves
    // Song.v2.
    OpenedDocument doc = openDocument(request("Song.v2.MID", midi));
    EXPECT_EQ(doc.name, "Song.v2");
    EXPECT_FALSE(doc.path.has_value()) << "Save of an import asks where to";
    EXPECT_TRUE(doc.imported);
    EXPECT_TRUE(doc.needsHands) << "two sources: the staves-and-hands dialog decides";
    EXPECT_FALSE(doc.arranged);
    const Project& p = *doc.project;
    EXPECT_EQ(p.meta.title, LocalizedName::both("Bass")) << "the score's title";
    EXPECT_EQ(p.instrument->id, "piano-accordion");
    EXPECT_EQ(p.leftSystem, LeftSystem::Free);
    EXPECT_EQ(p.notes.size(), 2u);
    EXPECT_EQ(p.sources.size(), 2u);

    // The command line: every source on "auto", arranged at once.
    OpenedDocument automatic = openDocument(request("Song.mid", midi, HandsChoice::Automatic));
    EXPECT_FALSE(automatic.needsHands);
    EXPECT_TRUE(automatic.arranged);
    const Project& a = *automatic.project;
    EXPECT_EQ(a.sourceHands,
              (std::map<std::string, SourceHand>{{"track:0", SourceHand::Auto}, {"track:1", SourceHand::Auto}}));
    ASSERT_EQ(a.notes.size(), 2u);
    for (const Note& n : a.notes) EXPECT_EQ(n.hand, n.pitch == 72 ? Hand::R : Hand::L);  // the higher track plays right
    for (const Note& n : a.notes) EXPECT_TRUE(n.assignment);
    EXPECT_EQ(a.leftMode.get(),
              (std::vector<LeftModeChange>{{0, "selective"}}));  // the editor's left system: free bass

    // A score without a title takes the file's base name.
    MidiTrackBuilder only;
    only.noteOn(0, 0, 60).noteOff(96, 0, 60).endOfTrack();
    OpenedDocument untitled = openDocument(request("Waltz.midi", midiFile(0, 96, {only})));
    EXPECT_EQ(untitled.project->meta.title, LocalizedName::both("Waltz"));
    EXPECT_FALSE(untitled.needsHands);
    EXPECT_TRUE(untitled.arranged);  // a single source is arranged at once, in the editor too
    EXPECT_TRUE(untitled.project->notes[0].assignment);
}

TEST(OpenFlow, OpensAProjectFileAsSaved) {
    OpenedDocument imported = openDocument(request("a.mid", twoTrackMidi("Tune")));
    Bytes saved = writeProject(*imported.project);
    OpenRequest r = request("Tune.AccProj", saved);
    r.instrument = builtInInstrument(kButtonAccordionC);  // ignored for a project file
    OpenedDocument doc = openDocument(r);
    EXPECT_EQ(doc.name, "Tune");
    EXPECT_EQ(doc.path, "/music/Tune.AccProj");
    // The MIDI import of these two sources had to ask about hands; the same music read from a
    // project file does not.
    EXPECT_FALSE(doc.imported || doc.needsHands);
    // The import was made for the piano accordion, so this would fail if the button accordion in
    // the request had been taken over.
    EXPECT_TRUE(*doc.project == *imported.project);
}

TEST(OpenFlow, FailuresAreTypedErrors) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string code;
    };
    // The extension picks the reader, not the content: valid MIDI bytes named song.accproj are
    // refused as not-project.
    const Case cases[] = {
        {"empty.mid", {}, "not-midi"},
        {"notes.txt", toBytes("C D E"), "unsupported"},
        {"song.accproj", twoTrackMidi("x"), "not-project"},
        {"score.ly", toBytes("{ c d e }"), "failed"},  // LilyPond sources need a runner
    };
    for (const Case& c : cases) {
        try {
            openDocument(request(c.name, c.bytes));
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), c.code) << c.name;
        }
    }
}

// Files whose first tempo, metre or key comes late, or whose keys lie beyond
// seven sharps or flats, still make projects the player file accepts.
TEST(OpenFlow, MapsStartAtTickZeroAndKeysStayWritable) {
    MidiTrackBuilder t;
    // The first argument is the time since the previous event, so tempo, metre and key 99 fall on
    // tick 48, key 8 on 96 and key -11 on 144. At 960 ticks per quarter these become 480, 960 and
    // 1440. The metre's 2 is a power of two, which gives 3/4.
    t.tempo(48, 500000).timeSignature(0, 3, 2).keySignature(0, 99).keySignature(48, 8).keySignature(48, -11);
    t.noteOn(0, 0, 72).noteOff(96, 0, 72).noteOn(0, 0, 74).noteOff(96, 0, 74).endOfTrack();
    OpenedDocument doc = openDocument(request("Late.mid", midiFile(0, 96, {t}), HandsChoice::Automatic));
    const Project& p = *doc.project;
    // The entries at tick 0 are filled in, 120 here and 4/4 below; the file's own follow at 480.
    EXPECT_EQ(p.tempo.get(), (std::vector<TempoPoint>{{0, 120}, {480, 120}}));
    EXPECT_EQ(p.timeSignatures.get(), (std::vector<TimeSignature>{{0, 4, 4}, {480, 3, 4}}));
    ASSERT_TRUE(p.keySignatures);
    // Twelve fifths lead back to the same sounding key: 8 - 12 = -4, four flats, and -11 + 12 = 1,
    // one sharp.
    EXPECT_EQ(*p.keySignatures, (std::vector<KeySignature>{{960, -4}, {1440, 1}}))
        << "99 names no key; 8 and -11 are twins";
    BuiltPlayerDocument built = buildPlayerDocument(p);
    for (const PlayerIssue& issue : built.issues) EXPECT_NE(issue.code, "missing-start");
}

}  // namespace
}  // namespace plivora
