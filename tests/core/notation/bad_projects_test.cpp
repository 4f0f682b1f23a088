// Projects the project-file reader accepts, however odd, give a finite
// notation and a valid MusicXML file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "fuzz/fuzz_checks.h"
#include "io/file_io.h"
#include "support/musicxml_checks.h"

namespace plivora {
namespace {

namespace fs = std::filesystem;

// Fills in what the cases share; a case then overwrites single fields, such as ppq, on the
// returned project.
Project projectWith(std::vector<Note> notes, std::vector<TimeSignature> metres = {{0, 4, 4}}) {
    Project p;
    p.instrument = builtInInstrument(kButtonAccordionB);
    p.tempo = std::vector<TempoPoint>{{0, 120}};
    p.timeSignatures = std::move(metres);
    p.notes = NoteList(std::move(notes));
    return p;
}

Note note(int id, Tick tick, Tick dur, int pitch, std::optional<Hand> hand = std::nullopt) {
    Note n;
    n.id = id;
    n.tick = tick;
    n.dur = dur;
    n.pitch = pitch;
    n.hand = hand;
    return n;
}

// A melody of `count` notes, each `step` ticks after the last, lasting `dur`.
std::vector<Note> line(int count, Tick step, Tick dur, Tick from = 0) {
    std::vector<Note> notes;
    // Ids start at 1. Pitches climb by 7 and wrap within 40 to 99: the ninth note has 96, the
    // tenth 40 + 63 % 60 = 43.
    for (int i = 0; i < count; ++i) notes.push_back(note(i + 1, from + i * step, dur, 40 + (i * 7) % 60));
    return notes;
}

// The project is built only when make is called, and what names the case in a failure message.
struct Case {
    const char* what;
    std::function<Project()> make;
};

std::vector<Case> badProjects() {
    return {
        {"7/16",
         [] {
             // Each note lasts 400 ticks but the next starts after 170, so up to three sound at
             // once.
             return projectWith(line(40, 170, 400), {{0, 7, 16}});
         }},
        {"1/1",
         [] {
             return projectWith(line(40, 700, 1500), {{0, 1, 1}});
         }},
        {"metre changes inside bars",
         [] {
             // The 3/8 metre is replaced after only 100 ticks, before one of its bars can be full.
             return projectWith(line(60, 333, 500), {{0, 4, 4}, {1000, 3, 8}, {1100, 5, 4}, {7000, 2, 2}});
         }},
        {"unsorted metres from tick 5000",
         [] {
             return projectWith(line(30, 480, 480), {{9000, 3, 4}, {5000, 6, 8}});
         }},
        {"a metre of no beats and a huge unit",
         [] {
             // Counted in whole ticks, both metres can give a bar of length zero, and a loop that
             // advances by the bar length would then never end.
             return projectWith(line(30, 480, 480), {{0, 0, 4}, {4000, 3, 1 << 30}});
         }},
        {"notes of one tick", [] { return projectWith(line(500, 7, 1)); }},
        {"ten thousand notes at one tick",
         [] {
             std::vector<Note> notes;
             // Durations cycle through 1, 701 and 1401 ticks, and each pitch returns every 128
             // notes, so the pile also holds many unisons.
             for (int i = 0; i < 10000; ++i) notes.push_back(note(i + 1, 960, 1 + (i % 3) * 700, i % 128));
             return projectWith(notes);
         }},
        {"keys at every bar",
         [] {
             Project p = projectWith(line(200, 480, 480));
             std::vector<KeySignature> keys;
             // Gives values between -127 and 127, far past the seven flats or sharps of a real
             // key: bar 0 has -127, bar 1 has -90, bar 6 has 95.
             for (int bar = 0; bar < 30; ++bar) keys.push_back({bar * 3840, (bar * 37) % 255 - 127});
             p.keySignatures = keys;
             return p;
         }},
        {"one tick per quarter",
         [] {
             Project p = projectWith(line(50, 1, 3), {{0, 3, 4}});
             // A quarter is a single tick, so no shorter value has a length in whole ticks.
             p.ppq = 1;
             return p;
         }},
        {"seven ticks per quarter",
         [] {
             Project p = projectWith(line(50, 5, 9), {{0, 5, 8}});
             // Seven is odd, so even an eighth is no whole number of ticks.
             p.ppq = 7;
             return p;
         }},
        {"a million ticks per quarter",
         [] {
             Project p = projectWith(line(20, 1 << 19, 1 << 20));
             p.ppq = 1 << 20;
             return p;
         }},
        {"extreme pitches, spellings, marks and tempi",
         [] {
             Project p = projectWith({note(1, 0, 960, 0, Hand::R), note(2, 0, 960, 127, Hand::L), note(3, 960, 40, 1),
                                      note(4, 960, 960, 126)});
             Note ghost = note(5, 480, 1, 0);
             ghost.ghost = true;
             ghost.alter = -2;
             p.notes = p.notes.pushed(ghost);
             // Both tempi are finite and positive, but arithmetic on them can easily leave the
             // range of a double.
             p.tempo = std::vector<TempoPoint>{{0, 1e-300}, {100, 1e300}};
             // The first text needs escaping for its markup characters, and holds a control
             // character that XML 1.0 forbids even when escaped.
             p.dynamics = std::vector<DynamicMark>{{0, "<&>\x02", std::nullopt}, {500, "", 100}, {600, "dim", 600}};
             // The explicit length keeps the NUL inside the string, where a plain literal would
             // end at it. The second text is not valid UTF-8.
             p.labels = std::vector<Label>{{0, Hand::L, std::string("a\0b", 3)}, {9999999, Hand::R, "\xff\xfe"}};
             // The first slur ends at an id no note has, the second joins two notes that start
             // together, and the third joins a note to itself.
             p.slurs = std::vector<Slur>{{1, 99}, {4, 3}, {2, 2}};
             RegisterChanges registers;
             registers.right = {{0, "no such"}, {0, "bassoon"}};
             p.registers = registers;
             p.meta.title = LocalizedName::both("\x01<title>");
             // These bytes are U+FFFF: well-formed UTF-8, but a character XML does not allow.
             p.meta.tempoMark = "\xef\xbf\xbf";
             p.chordNotes = ChordNotes::Single;
             return p;
         }},
    };
}

TEST(BadProjects, GiveAFiniteNotationAndAValidFile) {
    // The process id keeps test runs at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("plivora-bad-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<fs::path> files;
    for (const Case& c : badProjects()) {
        Project project = c.make();
        Notation notation = notationForProject(project);
        EXPECT_EQ(fuzz::notationProblem(notation), "") << c.what;
        std::string xml = toMusicXml(notation, scoreHeaderFor(project, "en", "bad"));
        pugi::xml_document doc;
        // EXPECT and not ASSERT, so that one bad project neither hides the later ones nor skips
        // the removal of the directory.
        EXPECT_TRUE(doc.load_buffer(xml.data(), xml.size())) << c.what;
        files.push_back(dir / (std::to_string(files.size()) + ".musicxml"));
        writeFileAtomically(files.back().string(), asBytes(xml));
    }
    // Without the schema file the test still shows that each document parses, but not that it is
    // valid MusicXML.
    if (fs::exists(testing::musicXmlSchema())) {
        EXPECT_EQ(testing::schemaFailures(files), "");
    }
    fs::remove_all(dir);
}

TEST(BadProjects, AFarNoteIsLeftOffAndTheBarsStayBounded) {
    Project p = projectWith({note(1, 0, 960, 72), note(2, Tick{1} << 53, 960, 74)});
    Notation n = notationForProject(p);
    // The note at tick 2^53 would need an immense number of bars; the count stops at the limit
    // instead.
    EXPECT_EQ(n.bars.size(), static_cast<std::size_t>(kMaxNotationWholes));
    // The far note stays in the list of events, though only the near one gets a segment that is
    // not a rest.
    EXPECT_EQ(n.events.size(), 2u);
    std::size_t notes = 0;
    for (const NoteSegment& s : n.segments[0]) notes += s.rest ? 0 : 1;
    EXPECT_EQ(notes, 1u);
    // The second note starts at 2^53 - 5 and lasts 2^53 ticks, so its end lies beyond the range
    // where a double holds every integer.
    EXPECT_TRUE(fuzz::checkNotation(asBytes(std::string(R"({"tempo":[],"timeSignatures":[],"expression":[],"notes":[)"
                                                        R"({"id":1,"tick":0,"dur":960,"pitch":60},)"
                                                        R"({"id":2,"tick":9007199254740987,"dur":9007199254740992,)"
                                                        R"("pitch":72}],"meta":{"title":{}}})"))));
}

}  // namespace
}  // namespace plivora
