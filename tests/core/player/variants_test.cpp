/*
 * Arranges one song for several instruments and checks which variants come out. prepareVariants
 * works through the project's list of instrument ids, looked up in a catalogue; it returns the
 * finished variants in the listed order and, apart from them, the ids that failed. An id that is
 * merely left out, such as the song's own instrument, appears in neither list.
 */
#include <gtest/gtest.h>

#include "../arrange/generated_projects.h"
#include "arrange/arranger.h"
#include "player/variants.h"

namespace plivora {
namespace {

// A generated song with the maps every imported project has.
std::shared_ptr<Project> song(std::string_view instrument, int seed, int bars) {
    auto p = std::make_shared<Project>(testing::oneTrackSong(instrument, static_cast<std::uint64_t>(seed), bars));
    p->tempo = std::vector<TempoPoint>{{0, 120}};
    p->timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    p->expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    return p;
}

std::map<std::string, InstrumentPtr> catalogue() {
    std::map<std::string, InstrumentPtr> out;
    for (const auto& i : builtInInstruments()) out.emplace(i->id, i);
    return out;
}

TEST(Variants, PreparedForEachOtherInstrument) {
    auto p = song(kButtonAccordionB, 11, 4);
    p->variants = std::vector<std::string>{"piano-accordion", "button-accordion-b", "theremin", "button-accordion-c"};
    ProjectPtr arranged = arrange(ProjectPtr(p));
    PreparedVariants prepared = prepareVariants(arranged, catalogue());
    ASSERT_EQ(prepared.variants.size(), 2u);  // its own instrument and unknown ids are left out
    EXPECT_EQ(prepared.variants[0].instrument->id, "piano-accordion");
    EXPECT_EQ(prepared.variants[1].instrument->id, "button-accordion-c");
    EXPECT_TRUE(prepared.failed.empty());
    for (const auto& v : prepared.variants) EXPECT_FALSE(v.score.events.empty());
}

TEST(Variants, AnInstrumentWithErrorsFails) {
    // The arrangement kept for the C system locks six buttons at once: more
    // buttons than fingers is an error of its press score, so that variant fails.
    auto p = song(kButtonAccordionB, 5, 2);
    p->variants = std::vector<std::string>{"button-accordion-c", "piano-accordion"};
    const std::pair<int, const char*> chord[] = {{60, "R-r 1-c 7"}, {62, "R-r 3-c 7"}, {64, "R-r 2-c 8"},
                                                 {65, "R-r 3-c 8"}, {67, "R-r 2-c 9"}, {69, "R-r 1-c 10"}};
    ArrangementSnapshot saved;
    // The chord takes ids the song does not use yet, because the saved assignments are keyed by
    // note id.
    int id = nextNoteId(*p);
    for (const auto& [pitch, button] : chord) {
        Note n;
        n.id = id++;
        n.tick = 0;
        n.dur = 480;
        n.pitch = pitch;
        n.hand = Hand::R;
        // pushed() gives back the longer list, so the result has to be assigned.
        p->notes = p->notes.pushed(n);
        // No finger is given: six buttons in one hand exceed its five fingers whichever are
        // chosen.
        saved.assignments[n.id] = {Hand::R, Assignment{button, std::nullopt, true}};
    }
    // The snapshot is kept under the id of the instrument it belongs to, so the piano variant is
    // arranged without it.
    p->arrangements = Shared<std::map<std::string, ArrangementSnapshot>>(
        std::map<std::string, ArrangementSnapshot>{{"button-accordion-c", saved}});
    PreparedVariants prepared = prepareVariants(arrange(ProjectPtr(p)), catalogue());
    EXPECT_EQ(prepared.failed, (std::vector<std::string>{"button-accordion-c"}));
    // The failure of one variant leaves the other intact.
    ASSERT_EQ(prepared.variants.size(), 1u);
    EXPECT_EQ(prepared.variants[0].instrument->id, "piano-accordion");
}

}  // namespace
}  // namespace plivora
