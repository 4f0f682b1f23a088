/*
 * Checks how scoreHeaderFor turns a Project and a language into the texts printed above a score.
 * Each test builds a Project in memory, fills only the fields it needs and compares the returned
 * header. The third argument is the title to use when the project has none.
 */
#include <gtest/gtest.h>

#include "notation/score_header.h"

namespace plivora {
namespace {

TEST(ScoreHeader, TitleInTheLanguageThenEnglishThenAnyThenTheDocument) {
    struct Case {
        LocalizedName title;
        const char* language;
        std::string expected;
    };
    // A title of blanks counts as missing, so "  " falls through to "Song" just as an empty map
    // does.
    const Case cases[] = {
        {{{"uk", "Гопак"}, {"en", "Hopak"}}, "uk", "Гопак"},
        {{{"uk", "Гопак"}, {"en", "Hopak"}}, "de", "Hopak"},
        {{{"pl", "Krakowiak"}}, "uk", "Krakowiak"},
        {{{"en", "  "}}, "en", "Song"},
        {{}, "en", "Song"},
    };
    for (const Case& c : cases) {
        Project p;
        p.meta.title = c.title;
        EXPECT_EQ(scoreHeaderFor(p, c.language, "Song").title, c.expected);
    }
    EXPECT_EQ(scoreHeaderFor(Project{}, "en", "").title, "");
}

TEST(ScoreHeader, ScoreInfoAndTempo) {
    Project p;
    p.meta.subtitle = "Op. 3";
    p.meta.composer = "M. Skoryk";
    p.meta.copyright = "CC BY";
    p.meta.tempoMark = "Moderato ♩ = 96";
    p.tempo = std::vector<TempoPoint>{{0, 150}};
    ScoreHeader header = scoreHeaderFor(p, "en", "x");
    EXPECT_EQ(header.subtitle, "Op. 3");
    EXPECT_EQ(header.composer, "M. Skoryk");
    EXPECT_EQ(header.copyright, "CC BY");
    // The tempo text wins over the 150 at tick 0, and its number is split off, leaving "Moderato"
    // and 96.
    EXPECT_EQ(header.tempo, (TempoMark{"Moderato", 96}));
    // Without a tempo text: the tempo at tick 0, rounded; 120 without one.
    p.meta.tempoMark.reset();
    p.tempo = std::vector<TempoPoint>{{0, 96.4}, {960, 60}};
    EXPECT_EQ(scoreHeaderFor(p, "en", "x").tempo, (TempoMark{"", 96}));
    p.tempo = std::vector<TempoPoint>{{960, 60}};
    EXPECT_EQ(scoreHeaderFor(p, "en", "x").tempo, (TempoMark{"", 120}));
}

}  // namespace
}  // namespace plivora
