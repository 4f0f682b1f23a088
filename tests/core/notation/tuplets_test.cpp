// Beats whose onsets fall on thirds are written as triplets: in the notation,
// its MusicXML and back through the importer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "notation/beat_grid.h"
#include "notation/musicxml_export.h"
#include "notation/score_header.h"
#include "notation_fixture.h"
#include "support/musicxml_checks.h"

namespace plivora {
namespace {

using namespace testing;

// The first beat's segments as "len:value[.][t]" with t for a triplet value,
// s and e for a tuplet's first and last; r for a rest.
std::string firstBeat(const Notation& n) {
    std::string out;
    for (const NoteSegment& s : n.segmentsOf(Hand::R)) {
        if (s.tick >= kQ) break;
        if (!out.empty()) out += ' ';
        out += std::to_string(s.len) + ":" + std::to_string(s.value).substr(0, 4) + (s.dots ? "." : "") +
               (s.rest ? "r" : "");
        if (s.tuplet) out += std::string("t") + (s.tuplet->start ? "s" : "") + (s.tuplet->stop ? "e" : "");
    }
    return out;
}

TEST(Tuplets, BeatsOnThirdsAreTripletsAndStraightBeatsStayStraight) {
    struct Case {
        const char* name;
        std::vector<Played> notes;  // the first beat; a quarter on the second follows
        const char* written;
    };
    const Case cases[] = {
        {"triplet eighths", {{0, 320, 72}, {320, 320, 74}, {640, 320, 76}}, "320:0.50ts 320:0.50t 320:0.50te"},
        {"played by a hand", {{6, 300, 72}, {331, 290, 74}, {628, 330, 76}}, "320:0.50ts 320:0.50t 320:0.50te"},
        {"quarter and eighth", {{0, 640, 72}, {640, 320, 74}}, "640:1.00ts 320:0.50te"},
        {"a rest inside", {{0, 320, 72}, {640, 320, 76}}, "320:0.50ts 320:0.50rt 320:0.50te"},
        {"sextuplet",
         {{0, 160, 72}, {160, 160, 74}, {320, 160, 76}, {480, 160, 77}, {640, 160, 79}, {800, 160, 81}},
         "160:0.25ts 160:0.25t 160:0.25t 160:0.25t 160:0.25t 160:0.25te"},
        {"straight sixteenths",
         {{0, 240, 72}, {240, 240, 74}, {480, 240, 76}, {720, 240, 77}},
         "240:0.25 240:0.25 240:0.25 240:0.25"},
        {"eighth and sixteenths", {{0, 480, 72}, {480, 240, 74}, {720, 240, 76}}, "480:0.50 240:0.25 240:0.25"},
        {"dotted rhythm", {{0, 720, 72}, {720, 240, 74}}, "720:0.50. 240:0.25"},
    };
    for (const Case& c : cases) {
        std::vector<Played> notes = c.notes;
        notes.push_back({kQ, kQ, 72});
        Notation n = notate(rightHand(notes));
        EXPECT_EQ(firstBeat(n), c.written) << c.name;
        // The beat after is straight again.
        auto second = std::find_if(n.segmentsOf(Hand::R).begin(), n.segmentsOf(Hand::R).end(),
                                   [](const NoteSegment& s) { return s.tick == kQ; });
        ASSERT_NE(second, n.segmentsOf(Hand::R).end()) << c.name;
        EXPECT_FALSE(second->tuplet) << c.name;
    }
}

TEST(Tuplets, TripletsNeedAMetreOfQuartersAndAPpqThatDividesByThree) {
    const std::vector<Tick> onsets{0, 320, 640};
    std::vector<Bar> fourFour{{0, 4 * kQ, 4, 4}}, sixEight{{0, 3 * kQ, 6, 8}};
    EXPECT_TRUE(BeatGrid::choose(960, fourFour, onsets).tripletBeat(500));
    EXPECT_FALSE(BeatGrid::choose(960, sixEight, onsets).tripletBeat(500));
    EXPECT_FALSE(BeatGrid::choose(1000, {{0, 4000, 4, 4}}, {0, 333, 667}).anyTriplets());
    BeatGrid grid = BeatGrid::choose(960, fourFour, onsets);
    EXPECT_EQ(grid.snap(330), 320);
    EXPECT_EQ(grid.snap(950), 960);
    EXPECT_EQ(grid.snap(1090), 1080) << "the next beat is straight";
}

TEST(Tuplets, MusicXmlWritesTheRatioAndTheTupletAndReadsBackTheSameNotes) {
    Notation n = notate(rightHand(
        {{0, 320, 72}, {320, 320, 74}, {640, 320, 76}, {kQ, 640, 77}, {kQ + 640, 320, 79}, {2 * kQ, kQ, 72}}));
    std::string xml = toMusicXml(n, ScoreHeader{});
    auto count = [&](const std::string& needle) {
        std::size_t found = 0;
        for (std::size_t at = xml.find(needle); at != std::string::npos; at = xml.find(needle, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count("<actual-notes>3</actual-notes><normal-notes>2</normal-notes>"), 5u);
    EXPECT_EQ(count("<tuplet type=\"start\""), 2u);
    EXPECT_EQ(count("<tuplet type=\"stop\"/>"), 2u);
    EXPECT_EQ(readBackNotes(xml), writtenNotes(n));
    // Against the schema where it is beside the source tree.
    if (std::filesystem::exists(musicXmlSchema())) {
        const auto file = std::filesystem::temp_directory_path() / "plivora-tuplets.musicxml";
        std::ofstream(file) << xml;
        EXPECT_EQ(schemaFailures({file}), "");
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace plivora
