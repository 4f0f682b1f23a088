/*
 * Folds an ornament played as several notes into its written note, unfolds it and swaps it for
 * another ornament. The notes of one ornament share an Origin with the group's name, the written
 * note and the ornament, and re-expanding a group replaces its notes with new ones worked out from
 * that. The tests therefore compare what is played and check ids apart.
 */
#include <gtest/gtest.h>

#include "edit/note_changes.h"
#include "edit/ornament_groups.h"
#include "project/ornament_expansion.h"

namespace plivora {
namespace {

// A C5 quarter with a lower mordent, played as three notes, after a plain D5.
ProjectPtr withMordent() {
    auto origin = std::make_shared<Origin>();
    origin->group = "960:72:part:P1|staff:1";
    origin->fifths = 0;
    // Start, length and pitch of the note as written, from which folding restores it.
    origin->written = {960, 960, 72};
    origin->ornament = *ornamentForVariant("mordent-lower");
    std::vector<Note> notes;
    auto add = [&](int id, Tick tick, Tick dur, int pitch, bool ornamented) {
        Note n;
        n.id = id;
        n.tick = tick;
        n.dur = dur;
        n.pitch = pitch;
        n.source.part = "P1";
        n.hand = Hand::R;
        // All four notes get the same button, because the tests ask whether an assignment stays or
        // goes, not whether it fits the pitch.
        n.assignment = Assignment{"R-r 1-c 1", 2, true};
        if (ornamented) n.origin = origin;
        notes.push_back(n);
    };
    add(1, 0, 960, 74, false);
    // The mordent's lengths, 120 + 120 + 720, fill the written 960 ticks exactly.
    add(2, 960, 120, 72, true);
    add(3, 1080, 120, 71, true);
    add(4, 1200, 720, 72, true);
    auto p = std::make_shared<Project>();
    p->instrument = builtInInstrument(kButtonAccordionC);
    p->notes = NoteList(std::move(notes));
    return p;
}

// Leaves out the id, which changes whenever a group is expanded again.
struct Played {
    Tick tick, dur;
    int pitch;
};

std::vector<Played> playedOf(const Project& p) {
    std::vector<Played> out;
    for (const Note& n : p.notes) out.push_back({n.tick, n.dur, n.pitch});
    return out;
}

bool operator==(const Played& a, const Played& b) { return a.tick == b.tick && a.dur == b.dur && a.pitch == b.pitch; }

TEST(OrnamentGroups, GroupIds) {
    ProjectPtr p = withMordent();
    // Any note of the ornament leads to the whole group; a plain note stands for itself.
    EXPECT_EQ(ornamentGroupIds(*p, 3), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(ornamentGroupIds(*p, 1), (std::vector<int>{1}));
    EXPECT_TRUE(ornamentGroupIds(*p, 77).empty());
}

TEST(OrnamentGroups, FoldUnfoldAndChangeRoundTrip) {
    ProjectPtr p = withMordent();
    const std::string group = "960:72:part:P1|staff:1";
    // Without an ornament in the request, the group keeps the one it has.
    ProjectPtr folded = unarranged::reexpandGroup(p, group, {true, std::nullopt});
    EXPECT_EQ(playedOf(*folded), (std::vector<Played>{{0, 960, 74}, {960, 960, 72}}));
    const Note& written = folded->notes[1];
    EXPECT_EQ(written.id, 5);  // fresh ids after the largest
    EXPECT_TRUE(written.origin->collapsed.value_or(false));
    EXPECT_FALSE(written.assignment);
    EXPECT_EQ(written.hand, Hand::R);                                // the group's common hand stays
    EXPECT_EQ(folded->notes[0].assignment, p->notes[0].assignment);  // other notes untouched

    ProjectPtr unfolded = unarranged::reexpandGroup(folded, group, {false, std::nullopt});
    EXPECT_EQ(playedOf(*unfolded), playedOf(*p));
    // Folded note 5 still counts as the largest id although it is being replaced, so the new notes
    // start at 6.
    EXPECT_EQ(unfolded->notes[1].id, 6);

    // A turn splits the 960 ticks into four notes of 240: upper neighbour, main note, lower
    // neighbour, main note.
    ProjectPtr turned = unarranged::reexpandGroup(unfolded, group, {false, *ornamentForVariant("turn")});
    EXPECT_EQ(playedOf(*turned),
              (std::vector<Played>{{0, 960, 74}, {960, 240, 74}, {1200, 240, 72}, {1440, 240, 71}, {1680, 240, 72}}));
    EXPECT_EQ(currentVariant(*turned->notes[1].origin->ornament), "turn");
    EXPECT_EQ(unarranged::reexpandGroup(p, "no-such-group", {true, std::nullopt}), p);
}

TEST(OrnamentGroups, MixedHandsAreDecidedAgain) {
    ProjectPtr p = withMordent();
    auto mixed = std::make_shared<Project>(*p);
    Note n = mixed->notes[2];
    n.hand = Hand::L;
    // Note 3 now differs in hand from notes 2 and 4, so the group has no common hand to pass on
    // and the folded note gets none.
    mixed->notes = mixed->notes.set(2, n);
    ProjectPtr folded = unarranged::reexpandGroup(mixed, "960:72:part:P1|staff:1", {true, std::nullopt});
    EXPECT_FALSE(folded->notes[1].hand);
}

}  // namespace
}  // namespace plivora
