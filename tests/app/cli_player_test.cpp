/*
 * Runs convert to .accplay files and check through the command line, then reads the results back
 * from disk. Most inputs are small MIDI files built in memory, one is a project put together note
 * by note, and the last test uses installed songs. Exported files are opened as ZIP archives whose
 * JSON entries are parsed and compared with the instrument's own button table. Failing runs are
 * checked for their exit code, and failing exports also for leaving no output behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "instrument/instrument.h"
#include "io/zip_archive.h"
#include "project/project_file.h"
#include "support/cli_fixture.h"
#include "support/json_tree.h"
#include "support/midi_builder.h"
#include "support/real_music.h"

namespace plivora::cli {
namespace {

using plivora::testing::JsonTree;

namespace fs = std::filesystem;
using plivora::testing::midiFile;
using plivora::testing::MidiTrackBuilder;
using plivora::testing::runCli;

class PlayerExport : public plivora::testing::CliTest {};

// Eight quarter notes in one track, 96 ticks each at 96 ticks a quarter. The title becomes the
// track's name, which convert may take as the piece's title.
Bytes melodyMidi(const std::string& title) {
    MidiTrackBuilder t;
    t.name(title);
    const int line[] = {60, 62, 64, 65, 67, 65, 64, 62};
    for (int k = 0; k < 8; ++k) t.noteOn(0, 0, line[k]).noteOff(96, 0, line[k]);
    t.endOfTrack();
    return midiFile(0, 96, {t});
}

// The archive is passed by reference, so several entries can be read from one opened file.
JsonTree entry(ZipArchive& archive, const std::string& name) { return JsonTree::parse(asText(archive.read(name))); }

TEST_F(PlayerExport, RefusesIncompleteScoreInfo) {
    std::string input = write("accordion.mid", melodyMidi("Accordion"));
    struct Case {
        std::vector<std::string> extra;
        std::string errPart;
    };
    // The first case lacks both title and composer and must report the title. A title of one blank
    // counts as missing, and an instrument's name is recognised in Ukrainian capitals too.
    const Case cases[] = {
        {{}, "the title \"Accordion\" only names the instrument; give the piece's title with --title"},
        {{"--title", "Polka"}, "the composer is missing; give it with --composer"},
        {{"--title", " ", "--composer", "Folk song"}, "the title is missing; give it with --title"},
        {{"--title", "АКОРДЕОН", "--composer", "Folk song"}, "only names the instrument"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"convert", input, path("out.accplay")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = runCli(args);
        EXPECT_EQ(r.code, 1);
        // rfind with position 0 only tries the start of the text, so this checks the prefix.
        EXPECT_EQ(r.err.rfind("plivora: incomplete-info: " + input + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("out.accplay")));
    }
}

TEST_F(PlayerExport, WritesThePlayerFileWithVariants) {
    std::string input = write("tune.mid", melodyMidi("Tune"));
    auto r = runCli({"convert", input, path("tune.accplay"), "--composer", "Folk song", "--variant", "piano-accordion",
                     "--instrument", "button-accordion-c"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    Bytes bytes = readWholeFile(path("tune.accplay"));
    ZipArchive archive(bytes);
    // The comparison covers the order of the entries as well as their names.
    EXPECT_EQ(archive.names(),
              (std::vector<std::string>{"manifest.json", "instrument.json", "score.json", "variants.json"}));
    std::string manifestText(asText(archive.read("manifest.json")));
    // The raw text is compared because a parsed tree would not show the layout, which is part of
    // what is expected here.
    EXPECT_EQ(manifestText.rfind("{\n  \"format\": \"accplay\",\n  \"formatVersion\": 1,\n  \"createdWith\": {", 0),
              0u);
    JsonTree manifest = JsonTree::parse(manifestText);
    EXPECT_EQ(manifest["meta"]["composer"], "Folk song");
    // The file's 96 ticks a quarter are rescaled to 960, so eight quarters make 7680 ticks.
    EXPECT_EQ(manifest["lengthTicks"], 8 * 960);
    EXPECT_TRUE(manifest["signature"].isNull());
    EXPECT_EQ(entry(archive, "instrument.json")["id"], "button-accordion-c");
    JsonTree score = entry(archive, "score.json");
    EXPECT_EQ(score["events"].size(), 8u);
    EXPECT_EQ(score["events"][0].dump().rfind(R"({"id":1,"hand":"R","tick":0,"dur":960,"button":")", 0), 0u);
    JsonTree variants = entry(archive, "variants.json");
    // The --instrument score is the main one; the --variant instrument gets its own entry with its
    // own score, in which the same first note, pitch 60, falls on a piano key.
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(variants[0]["instrument"]["id"], "piano-accordion");
    EXPECT_EQ(variants[0]["score"]["events"][0]["button"], "R-k 60");

    // An unknown variant fails the whole export, even though the main score could be written.
    auto bad = runCli({"convert", input, path("x.accplay"), "--composer", "A", "--variant", "harmonica"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_FALSE(fs::exists(path("x.accplay")));
}

TEST_F(PlayerExport, CheckListsTheIssuesAndExitsThreeOnErrors) {
    // A saved project is shown as saved: its stored issues, and the checks of
    // its press score (here a finger no hand has).
    Project p;
    p.instrument = builtInInstrument(kButtonAccordionB);
    p.tempo = std::vector<TempoPoint>{{0, 120}};
    p.timeSignatures = std::vector<TimeSignature>{{0, 3, 4}};
    p.expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    auto note = [](int id, Tick tick, int pitch, std::optional<Assignment> a) {
        Note n;
        n.id = id;
        n.tick = tick;
        n.dur = 480;
        n.pitch = pitch;
        n.hand = Hand::R;
        n.assignment = std::move(a);
        return n;
    };
    // In 3/4 a bar is 3 * 960 = 2880 ticks. Note 2 at 3840 is 960 past the second bar line, so bar
    // 2, beat 2; note 3 at 960 is bar 1, beat 2. The report therefore lists note 3 first, though
    // it has the highest id.
    p.notes = NoteList({note(1, 0, 60, Assignment{"R-r 3-c 7", 2, true}),
                        note(2, 3840, 61, Assignment{"R-r 2-c 7", 7, true}), note(3, 960, 125, std::nullopt)});
    // This error is stored in the project and names note 3 by its id; the one for finger 7 is not
    // stored, so check has to find it itself.
    p.issues = std::vector<Issue>{{"out-of-range", IssueLevel::Error, {3}}};
    std::string input = write("saved.accproj", writeProject(p));
    auto r = runCli({"check", input});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out,
              "Bar 1, beat 2\terror\tout-of-range\tNote out of the hand's range\n"
              "Bar 2, beat 2\terror\tbad-finger\tInvalid finger\n"
              "Notes: 3 · errors: 2\n");

    std::string clean = write("clean.mid", melodyMidi("Tune"));
    auto ok = runCli({"check", clean, "--instrument", "piano-accordion"});
    EXPECT_EQ(ok.code, 0) << ok.out;
    EXPECT_EQ(ok.out, "Notes: 8 · errors: 0\n");
    // Exit code 2 stands for wrong usage, 1 for an input that cannot be read, and 3, above, for a
    // piece with errors.
    EXPECT_EQ(runCli({"check"}).code, 2);
    EXPECT_EQ(runCli({"check", clean, "--loud"}).code, 2);
    EXPECT_EQ(runCli({"check", path("missing.mid")}).code, 1);
}

// The player file of real songs, on every instrument: the press score a
// companion player can trust.
TEST_F(PlayerExport, RealSongsOnEveryInstrument) {
    const fs::path& folder = plivora::testing::kBandSongFolder;
    // Unlike a skip, a missing song folder fails this test.
    ASSERT_TRUE(fs::is_directory(folder)) << "the package planetblupi-music-midi is missing";
    for (const char* song : {"music001.mid", "music003.mid", "music005.mid"}) {
        for (const auto& instrument : builtInInstruments()) {
            std::string output = path("song.accplay");
            auto r = runCli({"convert", (folder / song).string(), output, "--composer", "Planet Blupi", "--instrument",
                             instrument->id});
            ASSERT_EQ(r.code, 0) << song << " " << instrument->id << ": " << r.err;
            Bytes bytes = readWholeFile(output);
            ZipArchive archive(bytes);
            JsonTree score = entry(archive, "score.json");
            const JsonTree& events = score["events"];
            ASSERT_GT(events.size(), 100u);
            // Starts empty for each song and instrument, since the buttons of one run say nothing
            // about the next.
            std::map<std::string, std::int64_t> heldUntil;  // hand|button -> end
            for (std::size_t i = 0; i < events.size(); ++i) {
                const JsonTree& e = events[i];
                // The ids count up from 1 in file order, and the ticks below may repeat but never
                // go back; the check on held buttons needs that order.
                ASSERT_EQ(e["id"], static_cast<int>(i) + 1);
                if (i > 0) {
                    ASSERT_GE(e["tick"].asInt(), events[i - 1]["tick"].asInt());
                }
                // the pitches are the button's sound in the mode in force
                Hand hand = e["hand"] == "R" ? Hand::R : Hand::L;
                std::string mode = "main";
                if (hand == Hand::L) {
                    // The first mode is the starting value, and the last entry at or before the
                    // event's tick wins, so the list has to be in time order. The right hand keeps
                    // "main".
                    mode = score["leftMode"][0]["mode"].asString();
                    for (const JsonTree& m : score["leftMode"])
                        if (m["tick"].asInt() <= e["tick"].asInt()) mode = m["mode"].asString();
                }
                const ButtonSound* sound = soundOf(instrument->hand(hand), mode, e["button"].asString());
                ASSERT_NE(sound, nullptr) << e.dump();
                EXPECT_EQ(e["pitches"].asInts(), sound->pitches) << e.dump();
                // no button is pressed while it is still held
                std::string key = e["hand"].asString() + "|" + e["button"].asString();
                auto held = heldUntil.find(key);
                if (held != heldUntil.end()) {
                    // A button may be pressed again at the very tick it is released: after a press
                    // at 0 lasting 960, the next may come at 960 but not at 900.
                    EXPECT_LE(held->second, e["tick"].asInt()) << e.dump();
                }
                heldUntil[key] = e["tick"].asInt() + e["dur"].asInt();
            }
        }
    }
}

}  // namespace
}  // namespace plivora::cli
