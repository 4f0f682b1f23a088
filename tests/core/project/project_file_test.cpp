/*
 * Checks that a project survives being saved to a zip archive and read again, and that damaged
 * archives are refused with an exact message. Two fixtures feed the round-trip tests: a rich
 * project, and a variant that moves the remaining fields off their defaults. Tests of bad input
 * start from the rich project's own JSON, change it as text or as a tree, pack it again and
 * compare the code and detail of the error. Other tests pin the JSON layout, the mending of older
 * data, the limits on size and note count, and the moving of buttons between layouts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "base/error.h"
#include "instrument/instrument_file.h"
#include "io/zip_archive.h"
#include "open/create_project.h"
#include "project/project_file.h"
#include "project/project_json.h"
#include "support/field_checks.h"
#include "support/json_tree.h"
#include "support/zip_fixture.h"

namespace plivora {
namespace {

using testing::JsonTree;

std::vector<std::string> keysOf(const JsonTree& object) { return object.keys(); }

// A project that uses every field the model has.
Project richProject() {
    // Later tests count on the order of the notes here: index 0 is a right-hand note from a track,
    // 1 and 2 share an ornament, 3 is a ghost. Ids 1 and 2 of the first two notes and the
    // untouched ppq of 960 are also searched for as text.
    Project p;
    p.meta.title = LocalizedName::both("Пісня \"перша\"");
    p.meta.subtitle = "sub";
    p.meta.composer = "Composer";
    p.meta.copyright = "©";
    p.meta.tempoMark = "Allegro 120";
    p.instrument = builtInInstrument(kButtonAccordionB);
    p.tempo = std::vector<TempoPoint>{{0, 120}, {1920, 97.5}};
    p.timeSignatures = std::vector<TimeSignature>{{0, 3, 4}, {2880, 6, 8}};
    p.keySignatures = std::vector<KeySignature>{{0, -2}};
    // 0.8200000000000001 is a double next to 0.82 and needs all sixteen digits. A writer that
    // shortened it to 0.82 would bring back a different value.
    p.expression =
        std::vector<ExpressionPoint>{{0, 0.42, CurveShape::Step}, {960, 0.8200000000000001, CurveShape::Linear}};
    p.leftMode = std::vector<LeftModeChange>{{0, "ready"}, {1920, "selective"}};
    p.leftSystem = LeftSystem::Manual;
    // One source is known by its track index, the other by part and staff. The empty braces leave
    // the fields of the other kind unset, and the ids are the keys that sourceHands uses below.
    p.sources = std::vector<Source>{{"track:0", "Piano", 0, {}, {}}, {"part:P1|staff:2", "Voice", {}, "P1", 2}};
    p.sourceHands = {{"track:0", SourceHand::R}, {"part:P1|staff:2", SourceHand::Skip}};
    p.registers = RegisterChanges{{{0, "clarinet"}, {960, "master"}}, {{0, "full"}}};

    // The two notes of this ornament hold this one object through a shared pointer, which lets a
    // later test compare pointers after reading and not just contents.
    auto origin = std::make_shared<const Origin>(Origin{"960:72:track:0",
                                                        1,
                                                        {960, 960, 72},
                                                        Graces{{74, 76}, true},
                                                        Ornament{OrnamentKind::Trill, true, 16.0, false, 0},
                                                        false});
    std::vector<Note> notes;
    Note a;
    a.id = 1;
    a.tick = 0;
    a.dur = 480;
    a.pitch = 60;
    a.source = {0, 0, {}, {}, {}};
    a.hand = Hand::R;
    a.assignment = Assignment{"R-r 1-c 3", 2, true};
    a.fingering = 2;
    a.alter = -1;
    a.articulations = {Articulation::Staccato, Articulation::Accent};
    notes.push_back(a);
    Note b;
    b.id = 2;
    b.tick = 960;
    b.dur = 120;
    b.pitch = 72;
    b.source = {{}, {}, "P1", 2, 1};
    b.origin = origin;
    b.hand = Hand::L;
    b.assignment = Assignment{"L-r 2-c 5", std::nullopt, false};
    b.skipped = false;
    b.tuplet = WrittenTuplet{960, 960, 5, 4};
    notes.push_back(b);
    // Copying b keeps its origin, source and tuplet. Resetting hand and assignment gives the case
    // where both are saved as null, while the reset skipped is left out of the text.
    Note c = b;
    c.id = 7;
    c.tick = 1080;
    c.hand.reset();
    c.assignment.reset();
    c.skipped.reset();
    notes.push_back(c);
    Note ghost;
    ghost.id = 8;
    ghost.tick = 3000;
    ghost.pitch = 40;
    ghost.ghost = true;
    ghost.hand = Hand::L;
    notes.push_back(ghost);
    p.notes = NoteList(notes);

    p.bellows = std::vector<BellowsMark>{{0, BellowsDirection::Pull}};
    p.labels = std::vector<Label>{{0, Hand::L, "зм"}};
    p.slurs = std::vector<Slur>{{1, 2}};
    p.dynamics = std::vector<DynamicMark>{{0, "p", std::nullopt}, {480, "cresc", 960}};
    p.issues = std::vector<Issue>{{"out-of-range", IssueLevel::Error, {7}}, {"shifted", IssueLevel::Warning, {}}};
    p.singleNoteChords = true;
    // Preferences left as empty braces are unset and do not appear in the JSON; everyFieldProject
    // sets those same ones in its snapshot.
    p.fingering = FingeringPreferences{
        ThumbPreference::Free, {}, RowFingersPreference::Off, {}, {}, RepeatedBassesPreference::Change, {}};
    ArrangementSnapshot snapshot;
    snapshot.leftSystem = LeftSystem::Free;
    snapshot.leftMode = {{0, "free"}};
    snapshot.registers = RegisterChanges{{{0, "violin"}}, {}};
    // Assignments are keyed by note id. No note here has id 12, so a snapshot must come back whole
    // even when it speaks of a note the project lacks.
    snapshot.assignments = {{1, {Hand::R, {"R-k 60", 1, false}}}, {12, {Hand::L, {"L-r 1-c 0", {}, true}}}};
    p.arrangements = Shared<std::map<std::string, ArrangementSnapshot>>(
        std::map<std::string, ArrangementSnapshot>{{"piano-accordion", snapshot}});
    p.variants = std::vector<std::string>{"piano-accordion"};
    p.chordNotes = ChordNotes::Single;
    p.print = PrintSettings{PrintLayout::Screen, 5.5, true, true, BarNumbering::EveryBar};
    return p;
}

TEST(ProjectFile, SavesAndReadsBackAnEqualProject) {
    Project p = richProject();
    Project back = readProject(writeProject(p));
    EXPECT_TRUE(back == p);
    EXPECT_EQ(*back.instrument, *builtInInstrument(kButtonAccordionB));
    EXPECT_EQ(projectJsonText(back), projectJsonText(p));
    // Notes of one ornament group share their origin again.
    EXPECT_EQ(back.notes[1].origin.get(), back.notes[2].origin.get());

    // The plainest project, straight from an import.
    Project plain;
    plain.instrument = builtInInstrument(kPianoAccordion);
    // Tempo, metre and curve start at tick 0 because the reader adds a starting point where one is
    // missing; without them the project read back would differ from this one.
    plain.tempo = std::vector<TempoPoint>{{0, 120}};
    plain.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    plain.expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    EXPECT_TRUE(readProject(writeProject(plain)) == plain);
}

// The rich project with every field of every record set to something other
// than its default somewhere.
Project everyFieldProject() {
    Project p = richProject();
    // Reading must succeed with this name although a manifest that says "accplay" is refused, so
    // the check on the format does not look at the copy inside the project.
    p.format = "accproj-test";  // kept as saved
    p.formatVersion = 0;
    p.ppq = 480;
    p.keySignatures->push_back({1920, 3});
    p.bellows.mut().push_back({960, BellowsDirection::Push});
    p.labels.mut().push_back({480, Hand::R, "B"});
    // The lambda captures p by reference and copies its first note, so that note has to exist. The
    // id is passed in because two notes with one id are refused on reading.
    auto ornamented = [&](int id, Ornament ornament) {
        Note n = p.notes[0];
        n.id = id;
        n.origin = std::make_shared<const Origin>(Origin{"0:60:track:0", 0, {}, {}, ornament, {}});
        return n;
    };
    // The trill of the rich project, this mordent and the tremolo below together move the ornament
    // fields off their defaults, which no single one of them does.
    p.notes = p.notes.pushed(ornamented(20, Ornament{OrnamentKind::Mordent, false, {}, true, 0}));
    p.notes = p.notes.pushed(ornamented(21, Ornament{OrnamentKind::Tremolo, false, {}, false, 3}));
    // at() throws if the rich project no longer has this key. The reference lets the lines below
    // change the stored snapshot in place.
    ArrangementSnapshot& snapshot = p.arrangements->mut().at("piano-accordion");
    snapshot.registers.left = {{480, "bassoon"}};
    // Sets the four preferences the rich project leaves empty, so the two records cover all seven
    // between them.
    snapshot.fingering = FingeringPreferences{
        {}, AuxRowsPreference::WhenHelpful, {}, FifthPreference::Avoid, RepeatedNotesPreference::Same,
        {}, WrittenPreference::Auto};
    return p;
}

TEST(ProjectFile, EveryFieldReadsBackAsSaved) {
    Project p = everyFieldProject();
    testing::DefaultFinder finder;
    finder.visit(p);
    // A field the fixture misses has to fail by name, because losing it in a round trip would go
    // unnoticed: the default would simply come back in its place. ADD_FAILURE does not stop the
    // test, so one run lists all the fields found.
    for (const std::string& field : finder.unset()) ADD_FAILURE() << "the fixture never sets " << field;

    Project back = readProject(writeProject(p));
    EXPECT_TRUE(back == p);
    EXPECT_EQ(projectJsonText(back), projectJsonText(p));
}

TEST(ProjectFile, HoldsThreeCompactEntriesInOrder) {
    Project p = richProject();
    Bytes bytes = writeProject(p);
    ZipArchive archive(bytes);
    // The comparison is by position, so the order of the entries is part of the format as well as
    // their names.
    EXPECT_EQ(archive.names(), (std::vector<std::string>{"manifest.json", "instrument.json", "project.json"}));
    EXPECT_EQ(asText(archive.read("manifest.json")),
              "{\"format\":\"accproj\",\"formatVersion\":1,\"meta\":{\"title\":{\"uk\":\"Пісня "
              "\\\"перша\\\"\",\"en\":\"Пісня "
              "\\\"перша\\\"\"},\"subtitle\":\"sub\",\"composer\":\"Composer\",\"copyright\":\"©\",\"tempoMark\":"
              "\"Allegro 120\"}}");
    EXPECT_EQ(asText(archive.read("instrument.json")), writeInstrument(*p.instrument));

    std::string text(asText(archive.read("project.json")));
    JsonTree j = JsonTree::parse(text);
    // Compact, shortest numbers: written again from its values, it is the same text.
    EXPECT_EQ(j.dump(), text);
    // Order counts here as well, and another test leans on it: it finds the end of the notes by
    // the bellows key that follows them.
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{
                             "format",         "formatVersion", "meta",       "ppq",        "tempo",
                             "timeSignatures", "keySignatures", "expression", "leftMode",   "leftSystem",
                             "sources",        "sourceHands",   "registers",  "notes",      "bellows",
                             "labels",         "slurs",         "dynamics",   "issues",     "singleNoteChords",
                             "fingering",      "arrangements",  "variants",   "chordNotes", "print"}));
    EXPECT_EQ(j["tempo"][1].dump(), "{\"tick\":1920,\"bpm\":97.5}");
    // Fields never set on this note, such as origin, skipped, tuplet and ghost, are absent rather
    // than written as null.
    EXPECT_EQ(j["notes"][0].dump(),
              "{\"id\":1,\"tick\":0,\"dur\":480,\"pitch\":60,\"source\":{\"track\":0,\"channel\":0},\"fingering\":2,"
              "\"hand\":\"R\","
              "\"assignment\":{\"button\":\"R-r 1-c "
              "3\",\"finger\":2,\"locked\":true},\"alter\":-1,\"articulations\":[\"staccato\",\"accent\"]}");
    // The ornament leaves out its false and zero fields and writes the speed 16.0 as 16, yet
    // collapsed appears even though it is false.
    EXPECT_EQ(j["notes"][2].dump(),
              "{\"id\":7,\"tick\":1080,\"dur\":120,\"pitch\":72,\"source\":{\"part\":\"P1\",\"staff\":2,\"voice\":1},"
              "\"origin\":{\"group\":"
              "\"960:72:track:0\",\"fifths\":1,\"written\":{\"tick\":960,\"dur\":960,\"pitch\":72},\"graces\":{"
              "\"kind\":\"grace\","
              "\"pitches\":[74,76],\"slash\":true},\"ornament\":{\"kind\":\"trill\",\"startUpper\":true,\"speed\":16},"
              "\"collapsed\":false},"
              "\"hand\":null,\"assignment\":null,\"tuplet\":{\"tick\":960,\"dur\":960,\"actual\":5,\"normal\":4}}");
    EXPECT_EQ(j["notes"][3]["source"].dump(), "{}");
    EXPECT_EQ(j["notes"][3]["ghost"], true);
    // A plain mark has no end key at all, and in a hairpin the end comes before the mark.
    EXPECT_EQ(j["dynamics"].dump(), "[{\"tick\":0,\"mark\":\"p\"},{\"tick\":480,\"end\":960,\"mark\":\"cresc\"}]");
    EXPECT_EQ(j["fingering"].dump(), "{\"thumb\":\"free\",\"rowFingers\":\"off\",\"repeatedBasses\":\"change\"}");
    EXPECT_EQ(keysOf(j["arrangements"]["piano-accordion"]),
              (std::vector<std::string>{"leftSystem", "leftMode", "registers", "assignments"}));
    // The note id becomes a text key, and an unset finger is written as null rather than left out.
    EXPECT_EQ(j["arrangements"]["piano-accordion"]["assignments"]["12"].dump(),
              "{\"hand\":\"L\",\"assignment\":{\"button\":\"L-r 1-c 0\",\"finger\":null,\"locked\":true}}");
}

// An archive of the three entries with some of them replaced.
Bytes archiveWith(const std::map<std::string, std::string>& replaced,
                  const std::vector<std::string>& names = {"manifest.json", "instrument.json", "project.json"}) {
    // The names set which entries exist and in what order. Leaving one out makes an archive that
    // lacks it, and a replacement for a name not listed goes unused.
    Project p = richProject();
    Bytes original = writeProject(p);
    ZipArchive archive(original);
    std::vector<testing::RawZipEntry> entries;
    for (const std::string& name : names) {
        auto it = replaced.find(name);
        Bytes content = it != replaced.end() ? toBytes(it->second) : archive.read(name);
        entries.push_back({name, content});
    }
    return testing::rawZip(entries);
}

// An empty string stands for success, which lets a table list good files beside bad ones. Anything
// thrown that is not an Error escapes and fails the test.
std::string failure(const Bytes& bytes) {
    try {
        readProject(bytes);
    } catch (const Error& e) {
        return e.code() + ": " + e.detail();
    }
    return "";
}

TEST(ProjectFile, ReportsEveryKindOfBadFile) {
    Bytes good = writeProject(richProject());
    std::string data(asText(ZipArchive(good).read("project.json")));
    JsonTree withoutNotes = JsonTree::parse(data);
    withoutNotes.erase("notes");
    JsonTree badHand = JsonTree::parse(data);
    badHand["notes"][0]["hand"] = "X";
    JsonTree badPitch = JsonTree::parse(data);
    // 128 is one above the highest MIDI pitch, 127.
    badPitch["notes"][0]["pitch"] = 128;

    // The fixed texts, with the reason after them.
    auto notZip = [](const std::string& reason) { return "not-project: file is not a zip container (" + reason + ")"; };
    auto invalid = [](const std::string& reason) {
        return "not-project: project data is not valid JSON (" + reason + ")";
    };
    const std::string missing = "not-project: project files are missing";
    std::string ppqTwice = data;
    // The text "ppq":960 is nine characters long, which is the count replaced. The search needs
    // the rich project to keep its ppq of 960, since replace throws when find comes back with
    // npos.
    ppqTwice.replace(ppqTwice.find("\"ppq\":960"), 9, "\"ppq\":960,\"ppq\":1");
    JsonTree badPpq = JsonTree::parse(data);
    badPpq["ppq"] = 0;
    // The notes are parsed apart from the rest: their list must be as sound.
    const std::size_t notesAt = data.find("\"notes\":[") + 9;
    // Swaps the whole list, brackets included, from notesAt - 1 through the ] that stands before
    // "bellows". The caller passes its own brackets, which is how an unclosed list or an object
    // can be put there.
    auto withNotes = [&](const std::string& list) {
        std::string text = data;
        text.replace(notesAt - 1, data.find("],\"bellows\"") + 1 - (notesAt - 1), list);
        return text;
    };
    // Runs from the first note's opening brace through its closing one, found as the brace right
    // before the note with id 2.
    const std::string firstNote = data.substr(notesAt, data.find("},{\"id\":2") + 1 - notesAt);
    std::string notesTwice = withNotes("[" + firstNote + "]");
    // The zero length makes replace insert, so the text holds a list with one note, then a second,
    // empty "notes", then "bellows": valid apart from the repeated key.
    notesTwice.replace(notesTwice.find("\"bellows\""), 0, "\"notes\":[],");
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;
    };
    // Cutting 30 bytes removes the zip end record, which is at least 22 bytes and sits last, so
    // the file no longer passes as an archive. A manifest without a version is accepted, while
    // version 2 is too new. The 100000 open brackets must end as a parse error and not exhaust the
    // stack. The last rows damage the notes list alone: a trailing comma, an empty place or a
    // wrong closing bracket is refused, while an empty list is fine.
    const Case cases[] = {
        {"good", good, ""},
        {"a MIDI file", toBytes("MThd\0\0\0\6\0\0\0\1\0\x60"), notZip("not a zip archive")},
        {"cut short", Bytes(good.begin(), good.end() - 30), notZip("not a zip archive")},
        {"no instrument", archiveWith({}, {"manifest.json", "project.json"}), missing},
        {"no manifest", archiveWith({}, {"instrument.json", "project.json"}), missing},
        {"a player file", archiveWith({{"manifest.json", R"({"format":"accplay","formatVersion":1})"}}),
         "not-project: not an .accproj file"},
        {"no format", archiveWith({{"manifest.json", R"({"formatVersion":1})"}}), "not-project: not an .accproj file"},
        {"newer", archiveWith({{"manifest.json", R"({"format":"accproj","formatVersion":2})"}}),
         "too-new: project was made by a newer editor"},
        {"no version", archiveWith({{"manifest.json", R"({"format":"accproj"})"}}), ""},
        {"manifest not JSON", archiveWith({{"manifest.json", "{format"}}), invalid("manifest.json: not valid JSON")},
        {"manifest a list", archiveWith({{"manifest.json", "[]"}}), invalid("manifest.json: expected an object")},
        {"truncated project.json", archiveWith({{"project.json", data.substr(0, data.size() / 2)}}),
         invalid("project.json: not valid JSON")},
        {"project.json without notes", archiveWith({{"project.json", withoutNotes.dump()}}),
         invalid("project.json: notes: expected a value")},
        {"a hand that is no hand", archiveWith({{"project.json", badHand.dump()}}),
         invalid("project.json: hand: expected a known name")},
        {"a pitch out of range", archiveWith({{"project.json", badPitch.dump()}}),
         invalid("project.json: pitch: expected a number in range")},
        {"ppq out of range", archiveWith({{"project.json", badPpq.dump()}}),
         invalid("project.json: ppq: expected a number in range")},
        {"ppq given twice", archiveWith({{"project.json", ppqTwice}}),
         invalid("project.json: the key \"ppq\" is given twice")},
        {"project.json is a list", archiveWith({{"project.json", "[]"}}),
         invalid("project.json: project: expected an object")},
        {"instrument damaged", archiveWith({{"instrument.json", "{\"id\":1}"}}),
         invalid("instrument.json: instrument is not valid: id: expected a text")},
        {"deeply nested", archiveWith({{"project.json", std::string(100000, '[')}}),
         invalid("project.json: not valid JSON")},
        {"one note alone", archiveWith({{"project.json", withNotes("[" + firstNote + "]")}}), ""},
        {"no notes", archiveWith({{"project.json", withNotes("[ ]")}}), ""},
        {"notes ending in a comma", archiveWith({{"project.json", withNotes("[" + firstNote + ",]")}}),
         invalid("project.json: not valid JSON")},
        {"a note left out", archiveWith({{"project.json", withNotes("[" + firstNote + ",," + firstNote + "]")}}),
         invalid("project.json: not valid JSON")},
        {"notes not closed", archiveWith({{"project.json", withNotes("[" + firstNote + "}")}}),
         invalid("project.json: not valid JSON")},
        {"notes given twice", archiveWith({{"project.json", notesTwice}}),
         invalid("project.json: the key \"notes\" is given twice")},
        {"notes in an object", archiveWith({{"project.json", withNotes("{\"a\":" + firstNote + "}")}}),
         invalid("project.json: notes: expected a list")},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.bytes), c.error) << c.name;
}

JsonTree obj(std::initializer_list<std::pair<std::string, JsonTree>> members) { return JsonTree::object(members); }
JsonTree curvePoint(int tick, double value, const char* shape) {
    return obj({{"tick", tick}, {"value", value}, {"shape", shape}});
}

// What earlier versions saved is mended as the editor now builds it; what no
// version saved never reaches the editor.
TEST(ProjectFile, MendsWhatEarlierVersionsSavedAndRefusesBrokenProjects) {
    const std::string data(asText(ZipArchive(writeProject(richProject())).read("project.json")));
    struct Case {
        const char* name;
        // The damage works on the JSON and the mending on the model, so the expected project does
        // not come from the reader being tested.
        std::function<void(JsonTree&)> damage;
        std::function<void(Project&)> mended;  // empty: the file is refused
        const char* refusal = "";              // why, when it is
    };
    // A missing start is filled with 120 bpm, 4/4 or volume 0.67, while a late volume curve takes
    // its own first value back to tick 0. Nine sharps become three flats, 9 - 12 = -3, and 99 is
    // dropped. Unordered volume points are sorted, but tempo, metre, keys, left-hand modes and
    // registers out of order are refused, as are repeated note ids and volumes of 0 or 1.5.
    const Case cases[] = {
        {"tempo starting late",
         [](JsonTree& j) {
             j["tempo"] = JsonTree::array({obj({{"tick", 1920}, {"bpm", 97.5}})});
         },
         [](Project& p) {
             p.tempo = std::vector<TempoPoint>{{0, 120}, {1920, 97.5}};
         }},
        {"no tempo", [](JsonTree& j) { j["tempo"] = JsonTree::array(); },
         [](Project& p) {
             p.tempo = std::vector<TempoPoint>{{0, 120}};
         }},
        {"metre starting late",
         [](JsonTree& j) {
             j["timeSignatures"] = JsonTree::array({obj({{"tick", 2880}, {"num", 6}, {"den", 8}})});
         },
         [](Project& p) {
             p.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}, {2880, 6, 8}};
         }},
        {"a spike's fall after the next point",
         [](JsonTree& j) {
             j["expression"] = JsonTree::array(
                 {curvePoint(0, 0.82, "step"), curvePoint(120, 0.67, "linear"), curvePoint(60, 0.42, "step")});
         },
         [](Project& p) {
             p.expression = std::vector<ExpressionPoint>{
                 {0, 0.82, CurveShape::Step}, {60, 0.42, CurveShape::Step}, {120, 0.67, CurveShape::Linear}};
         }},
        {"no volume curve", [](JsonTree& j) { j["expression"] = JsonTree::array(); },
         [](Project& p) {
             p.expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
         }},
        {"volume curve starting late",
         [](JsonTree& j) { j["expression"] = JsonTree::array({curvePoint(960, 0.5, "linear")}); },
         [](Project& p) {
             p.expression = std::vector<ExpressionPoint>{{0, 0.5, CurveShape::Step}, {960, 0.5, CurveShape::Linear}};
         }},
        {"keys beyond seven signs",
         [](JsonTree& j) {
             j["keySignatures"] =
                 JsonTree::array({obj({{"tick", 0}, {"fifths", -2}}), obj({{"tick", 960}, {"fifths", 9}}),
                                  obj({{"tick", 1920}, {"fifths", 99}})});
         },
         [](Project& p) {
             p.keySignatures = std::vector<KeySignature>{{0, -2}, {960, -3}};
         }},
        {"two notes with one id", [](JsonTree& j) { j["notes"][2]["id"] = 1; }, {}, "two notes have the id 1"},
        {"tempo out of order",
         [](JsonTree& j) {
             j["tempo"] = JsonTree::array({obj({{"tick", 1920}, {"bpm", 97.5}}), obj({{"tick", 0}, {"bpm", 120}})});
         },
         {},
         "tempo is out of order"},
        {"metre out of order",
         [](JsonTree& j) {
             j["timeSignatures"] = JsonTree::array({obj({{"tick", 0}, {"num", 3}, {"den", 4}}),
                                                    obj({{"tick", 2880}, {"num", 6}, {"den", 8}}),
                                                    obj({{"tick", 960}, {"num", 2}, {"den", 4}})});
         },
         {},
         "timeSignatures is out of order"},
        {"keys out of order",
         [](JsonTree& j) {
             j["keySignatures"] =
                 JsonTree::array({obj({{"tick", 960}, {"fifths", 1}}), obj({{"tick", 0}, {"fifths", 2}})});
         },
         {},
         "keySignatures is out of order"},
        {"left-hand modes out of order",
         [](JsonTree& j) {
             j["leftMode"] =
                 JsonTree::array({obj({{"tick", 1920}, {"mode", "selective"}}), obj({{"tick", 0}, {"mode", "ready"}})});
         },
         {},
         "leftMode is out of order"},
        {"registers out of order",
         [](JsonTree& j) {
             j["registers"]["right"] = JsonTree::array(
                 {obj({{"tick", 960}, {"register", "master"}}), obj({{"tick", 0}, {"register", "clarinet"}})});
         },
         {},
         "registers.right is out of order"},
        {"volume above full", [](JsonTree& j) { j["expression"][1]["value"] = 1.5; }, {}, "expression is out of range"},
        {"volume of nothing", [](JsonTree& j) { j["expression"][0]["value"] = 0; }, {}, "expression is out of range"},
    };
    for (const Case& c : cases) {
        JsonTree damaged = JsonTree::parse(data);
        c.damage(damaged);
        Bytes bytes = archiveWith({{"project.json", damaged.dump()}});
        // An empty std::function tests false and would throw if called, so refused cases have to
        // leave the loop body here.
        if (!c.mended) {
            EXPECT_EQ(failure(bytes),
                      "not-project: project data is not valid JSON (project.json: " + std::string(c.refusal) + ")")
                << c.name;
            continue;
        }
        Project expected = richProject();
        c.mended(expected);
        Project back = readProject(bytes);
        EXPECT_TRUE(back == expected) << c.name << "\n" << projectJsonText(back);
    }
}

TEST(ProjectFile, RefusesAZipBombQuickly) {
    std::vector<std::uint8_t> huge(100u << 20, ' ');
    Bytes bomb = testing::rawZip({{"manifest.json", toBytes(R"({"format":"accproj","formatVersion":1})")},
                                  {"instrument.json", toBytes("{}")},
                                  {"project.json", huge}});
    huge = {};
    // The clock starts after the archive is built, so the one-second limit covers the reading
    // alone. The refusal has to come from the size of the entry and not from parsing its content.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failure(bomb), "not-project: file is not a zip container (project.json: entry is too large)");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
}

// A project grown in the editor past what an import brings in still opens;
// one of more notes than any piece has is refused before it is all read,
// and never saved.
TEST(ProjectFile, RefusesMoreNotesThanAnyPieceHas) {
    Project p = richProject();
    std::vector<Note> notes;
    notes.reserve(kMaxStoredNotes + 1);
    // The loop runs through kMaxStoredNotes itself, giving one note more than allowed. The ids all
    // differ, so the count is the fault and not a repeated id.
    for (std::size_t i = 0; i <= kMaxStoredNotes; ++i) {
        Note n;
        n.id = static_cast<int>(i + 1);
        n.tick = static_cast<Tick>(i);
        notes.push_back(n);
    }
    p.notes = NoteList(std::move(notes));
    const std::string refused = "too-large: the project has more than 400000 notes";
    // projectJsonText makes the oversized text directly, because writeProject refuses such a
    // project.
    EXPECT_EQ(failure(archiveWith({{"project.json", projectJsonText(p)}})), refused);
    // Nor is such a file ever written.
    try {
        writeProject(p);
        // Reached when writeProject does not throw, which would otherwise let the test pass in
        // silence.
        ADD_FAILURE() << "written";
    } catch (const Error& e) {
        EXPECT_EQ(e.code() + ": " + e.detail(), refused);
    }
}

TEST(ProjectFile, TheLargestProjectAnImportMakesReadsBack) {
    // Every note as heavy as notes get: an ornament origin, an assignment,
    // articulations and a notated source.
    Project p = richProject();
    std::vector<Note> notes;
    notes.reserve(kMaxProjectNotes);
    auto origin = p.notes[1].origin;
    for (std::size_t i = 0; i < kMaxProjectNotes; ++i) {
        // p.notes keeps the rich project's notes until the loop is done, so index 1 stays the
        // pattern for each copy.
        Note n = p.notes[1];
        n.id = static_cast<int>(i + 1);
        n.tick = static_cast<Tick>(i) * 120;
        // Every fourth note starts a new origin and the next three share it, like the played notes
        // of one ornament. Index 0 takes the first branch, so notes.back() is never called on an
        // empty vector.
        n.origin = i % 4 == 0 ? std::make_shared<const Origin>(*origin) : notes.back().origin;
        n.fingering = 4;
        n.alter = 1;
        n.articulations = {Articulation::Staccato, Articulation::Accent};
        // Texts that look like the end of the list do not end it.
        if (i % 1000 == 0) n.source.part = "P1\\\"],\"notes\":[{";
        notes.push_back(std::move(n));
    }
    p.notes = NoteList(std::move(notes));
    Project back = readProject(writeProject(p));
    EXPECT_TRUE(back == p);
}

TEST(ProjectFile, MovesButtonsOfAnOlderLayoutAndKeepsUnknownInstruments) {
    // Saved with a free-bass layout whose notes sat one semitone lower.
    auto b = builtInInstrument(kButtonAccordionB);
    JsonTree old = JsonTree::parse(writeInstrument(*b));
    JsonTree& map = old["leftHand"]["modes"][1]["map"];
    for (std::size_t i = 0; i < map.size(); ++i) {
        JsonTree& sound = map.item(i);
        // Entries with another role keep their pitches, so the two layouts differ just in their
        // single-note buttons.
        if (sound["role"] == "note") sound["pitches"][0] = sound["pitches"][0].asInt() - 1;
    }
    Project p = richProject();  // note 2 is left-handed on "L-r 2-c 5" from tick 960, in "selective" from 1920
    Note free = p.notes[1];
    free.id = 9;
    // Tick 1920 is where "selective" starts, so this note's button is read through the changed
    // layout. Its id 9 is used by no other note, and being pushed last it ends up at index 4.
    free.tick = 1920;
    free.assignment = Assignment{"L-r 3-c 0", 3, false};
    p.notes = p.notes.pushed(free);
    std::string data = projectJsonText(p);
    Bytes bytes = testing::rawZip({{"manifest.json", toBytes(R"({"format":"accproj","formatVersion":1})")},
                                   {"instrument.json", toBytes(old.dump())},
                                   {"project.json", toBytes(data)}});
    Project back = readProject(bytes);
    EXPECT_EQ(back.instrument->id, "button-accordion-b");
    EXPECT_EQ(back.notes[1].assignment->button, "L-r 2-c 5");  // a Stradella button in "ready"
    EXPECT_EQ(back.notes[0].assignment->button, "R-r 1-c 3");
    std::string moved = back.notes[4].assignment->button;
    EXPECT_NE(moved, "L-r 3-c 0");
    // The new button must sound 83, which the old layout gave for the saved one, and not the
    // note's own pitch of 72. What is preserved is the sound of the button.
    EXPECT_EQ(soundOf(back.instrument->leftHand, "selective", moved)->pitches.front(), 83);
    EXPECT_EQ(back.notes[4].assignment->finger, 3);

    // An instrument no built-in matches stays as stored, buttons untouched.
    JsonTree odd = JsonTree::parse(writeInstrument(*b));
    odd["rightHand"]["buttons"][0]["y"] = 42.5;
    // The stored family now says piano, yet Button is expected below, so this text does not decide
    // the family of the instrument that is read.
    odd["family"] = "piano";
    Bytes oddBytes = testing::rawZip({{"manifest.json", toBytes(R"({"format":"accproj"})")},
                                      {"instrument.json", toBytes(odd.dump())},
                                      {"project.json", toBytes(data)}});
    Project kept = readProject(oddBytes);
    EXPECT_EQ(kept.instrument->rightHand.buttons()[0].y, 42.5);
    EXPECT_EQ(kept.instrument->family, Family::Button);
    EXPECT_EQ(kept.notes[4].assignment->button, "L-r 3-c 0");
}

}  // namespace
}  // namespace plivora
