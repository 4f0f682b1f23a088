/*
 * Tests how written notes become played ones. attachGraces takes time from a main note for the
 * grace notes before it, settleLeftoverGraces finds a note for graces still waiting when their
 * voice ends, and finishNotes then applies slurs, articulations, arpeggios and ornaments and
 * returns the final notes. Notes made from one written note share an origin that records what was
 * written. The last tests cover the words and names read as chord symbols, bellows directions,
 * articulations and accents.
 */
#include <gtest/gtest.h>

#include "import/notated/notated_words.h"
#include "import/notated/note_entries.h"

namespace plivora {
namespace {

// The key alone tells the voices apart for legato; the source's staff and voice stay 1 whatever
// key is passed, so tests that need another staff set it themselves.
NoteEntry entry(double tick, double dur, int pitch, const std::string& voice = "1:1") {
    NoteEntry e;
    e.note.tick = tick;
    e.note.dur = dur;
    e.note.pitch = pitch;
    e.note.source.part = "P1";
    e.note.source.staff = 1;
    e.note.source.voice = 1;
    e.key = voice;
    return e;
}

struct Played {
    double tick, dur;
    int pitch;
    friend bool operator==(const Played&, const Played&) = default;
};

std::vector<Played> played(const std::vector<ImportedNote>& notes) {
    std::vector<Played> out;
    for (const ImportedNote& n : notes) out.push_back({n.tick, n.dur, n.pitch});
    return out;
}

TEST(AttachGraces, OnTheBeatWithOneSharedOrigin) {
    std::vector<NoteEntry> out;
    NoteEntry main = entry(960, 960, 72);
    main.fifths = 1;
    // Two graces take a quarter of the note together: 960 / 4 = 240, so 120 each, and the main
    // note starts at 1200 with 720 left. Only the graces go to the output; the main note is
    // changed in place and the caller adds it afterwards.
    attachGraces(main, {{74, true, 2}, {76, false, std::nullopt}}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].note.tick, 960);
    EXPECT_EQ(out[0].note.dur, 120);
    EXPECT_EQ(out[0].note.fingering, 2);
    EXPECT_EQ(out[1].note.tick, 1080);
    EXPECT_FALSE(out[1].note.fingering);
    EXPECT_EQ(main.note.tick, 1200);
    EXPECT_EQ(main.note.dur, 720);
    ASSERT_TRUE(main.origin);
    EXPECT_EQ(out[0].origin, main.origin);
    // The group is named after the written tick 960, though the main note now starts at 1200.
    EXPECT_EQ(main.origin->group, "960:72:part:P1|staff:1");
    EXPECT_EQ(main.origin->written, (WrittenNote{960, 960, 72}));
    EXPECT_EQ(main.origin->graces, (Graces{{74, 76}, true}));
    EXPECT_EQ(main.origin->fifths, 1);
    EXPECT_EQ(out[1].key, "1:1");

    // One appoggiatura takes half the note.
    std::vector<NoteEntry> single;
    NoteEntry quarter = entry(0, 960, 72);
    attachGraces(quarter, {{74, false, std::nullopt}}, single);
    EXPECT_EQ(single[0].note.dur, 480);
    EXPECT_EQ(quarter.note.tick, 480);
    EXPECT_EQ(quarter.note.dur, 480);

    std::vector<NoteEntry> none;
    NoteEntry plain = entry(0, 960, 72);
    // Without graces no origin is made, so a plain note belongs to no group.
    attachGraces(plain, {}, none);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(plain.origin);
}

// Graces whose voice ends before the note they lead to are never lost.
TEST(SettleLeftoverGraces, LeadOnOrFollow) {
    auto staff = [](int number, int voice) {
        SourceRef s;
        s.part = "P1";
        s.staff = number;
        s.voice = voice;
        return s;
    };
    // Moves only the source's staff; the key stays as it was.
    auto onStaff = [](NoteEntry e, int number) {
        e.note.source.staff = number;
        return e;
    };
    const std::vector<WaitingGrace> two{{79, false, std::nullopt}, {81, false, std::nullopt}};
    struct Case {
        const char* name;
        std::vector<NoteEntry> entries;
        LeftoverGraces left;
        std::vector<Played> expected;
    };
    // Two graces again take 240 ticks. With a following note they take its start, so 67 moves from
    // 960 to 1200; with none they take the end of an earlier note, which drops from 960 to 720
    // ticks while they start at 1680 and 1800. With no notes there is nothing to take time from,
    // and the result stays empty.
    const Case cases[] = {
        {"into the next note of the staff, in another voice",
         {entry(0, 960, 72), entry(960, 960, 67, "1:2")},
         {960, staff(1, 1), two},
         {{0, 960, 72}, {1200, 720, 67}, {960, 120, 79}, {1080, 120, 81}}},
        {"after the last note of the staff",
         {entry(0, 960, 76), entry(960, 960, 76)},
         {1920, staff(1, 1), two},
         {{0, 960, 76}, {960, 720, 76}, {1680, 120, 79}, {1800, 120, 81}}},
        {"written on a staff with no notes: after the note before them",
         {entry(0, 960, 76), onStaff(entry(0, 480, 48), 2)},
         {960, staff(3, 1), two},
         {{0, 720, 76}, {0, 480, 48}, {720, 120, 79}, {840, 120, 81}}},
        {"no note at all", {}, {0, staff(1, 1), two}, {}},
    };
    for (const Case& c : cases) {
        // The entries are changed in place, so each case works on a copy.
        std::vector<NoteEntry> entries = c.entries;
        settleLeftoverGraces(entries, {c.left});
        std::vector<Played> got;
        // Settled graces are appended after the existing entries and not sorted in by tick, which
        // is why they come last in the expected lists.
        for (const NoteEntry& e : entries) got.push_back({e.note.tick, e.note.dur, e.note.pitch});
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(FinishNotes, LegatoAndArticulations) {
    // The last entry has another key, so the start at 480 in the first voice does not lengthen it.
    std::vector<NoteEntry> entries{entry(0, 240, 60), entry(480, 240, 62), entry(960, 480, 64),
                                   entry(0, 100, 48, "2:1")};
    entries[0].legato = true;  // reaches the next note of its voice
    entries[1].legato = true;
    entries[1].articulation = 0.5;  // staccato wins over the slur
    entries[2].legato = true;       // last in its voice: unchanged
    entries[3].legato = true;       // alone in its voice
    std::vector<ImportedNote> notes = finishNotes(entries);
    // The first note grows from 240 to 480 to meet the next start; the others keep their length.
    EXPECT_EQ(played(notes), (std::vector<Played>{{0, 480, 60}, {480, 240, 62}, {960, 480, 64}, {0, 100, 48}}));
    EXPECT_EQ(notes[1].articulations, std::vector<Articulation>{Articulation::Staccato});

    struct Case {
        std::optional<double> factor;
        bool tied, accent;
        double dur;
        std::vector<Articulation> marks;
    };
    // Factors of 0.5 and below leave the length alone and add a staccato mark; 0.75 shortens the
    // note and adds no mark, since 960 * 0.75 = 720; 1.0 does neither.
    const Case cases[] = {
        {0.25, false, false, 960, {Articulation::Staccato}},
        {0.75, false, false, 720, {}},  // detached legato cuts to three quarters
        {0.75, true, false, 960, {}},   // but not a note tied on
        {1.0, false, true, 960, {Articulation::Accent}},
        {0.5, false, true, 960, {Articulation::Staccato, Articulation::Accent}},
        {std::nullopt, false, false, 960, {}},
    };
    for (const Case& c : cases) {
        NoteEntry e = entry(0, 960, 60);
        e.articulation = c.factor;
        e.tied = c.tied;
        e.accent = c.accent;
        e.slurStart = true;
        std::vector<ImportedNote> n = finishNotes({e});
        EXPECT_EQ(n[0].dur, c.dur) << c.factor.value_or(-1);
        EXPECT_EQ(n[0].articulations, c.marks) << c.factor.value_or(-1);
        EXPECT_TRUE(n[0].slurStart);
        EXPECT_FALSE(n[0].slurEnd);
    }
    // A slurred note is lengthened only to the next start after its own.
    std::vector<NoteEntry> chord{entry(0, 100, 60), entry(0, 100, 64), entry(480, 100, 62)};
    // Both chord notes start at 0. Measuring to the next entry instead of the next later start
    // would give the first of them no length.
    chord[0].legato = chord[1].legato = true;
    EXPECT_EQ(played(finishNotes(chord)), (std::vector<Played>{{0, 480, 60}, {0, 480, 64}, {480, 100, 62}}));
}

TEST(FinishNotes, ArpeggiosSpreadEachStaffsChord) {
    // Given out of pitch order on purpose: the spread goes from the lowest note up, 60 ticks a
    // step, while the result keeps the order of the entries. Ends stay put, so 67 starts at 120
    // and lasts 840. The note on staff 2 is alone there and does not move.
    std::vector<NoteEntry> entries{entry(0, 960, 67), entry(0, 960, 60), entry(0, 960, 64), entry(0, 100, 48, "2:1")};
    for (NoteEntry& e : entries) e.arpeggio = true;
    entries[3].note.source.staff = 2;
    EXPECT_EQ(played(finishNotes(entries)),
              (std::vector<Played>{{120, 840, 67}, {0, 960, 60}, {60, 900, 64}, {0, 100, 48}}));
    // A short note moves at most half its length.
    std::vector<NoteEntry> shortChord{entry(0, 960, 60), entry(0, 80, 64)};
    for (NoteEntry& e : shortChord) e.arpeggio = true;
    // A step of 60 would leave the 80-tick note only 20, so it moves 40 and keeps 40.
    EXPECT_EQ(played(finishNotes(shortChord)), (std::vector<Played>{{0, 960, 60}, {40, 40, 64}}));
    std::vector<NoteEntry> tiny{entry(0, 960, 60), entry(0, 1, 64)};
    for (NoteEntry& e : tiny) e.arpeggio = true;
    // Half of one tick comes to no move at all, so the note never ends up without length.
    EXPECT_EQ(played(finishNotes(tiny)), (std::vector<Played>{{0, 960, 60}, {0, 1, 64}}));
}

TEST(FinishNotes, OrnamentsJoinTheGraceGroup) {
    // C5 quarter in C major with a lower mordent.
    NoteEntry e = entry(0, 960, 72);
    Ornament mordent;
    mordent.kind = OrnamentKind::Mordent;
    e.ornament = mordent;
    e.note.alter = 0;
    e.slurStart = e.slurEnd = true;
    e.accent = true;
    std::vector<ImportedNote> notes = finishNotes({e});
    // The lower neighbour of C5 in C major is B, 71. The two short notes take 120 each and the
    // rest of the note keeps 720.
    EXPECT_EQ(played(notes), (std::vector<Played>{{0, 120, 72}, {120, 120, 71}, {240, 720, 72}}));
    ASSERT_TRUE(notes[0].origin);
    EXPECT_EQ(notes[0].origin, notes[2].origin);
    EXPECT_EQ(notes[0].origin->group, "0:72:part:P1|staff:1");
    EXPECT_EQ(notes[0].origin->written, (WrittenNote{0, 960, 72}));
    EXPECT_EQ(notes[0].origin->ornament, mordent);
    // The slur starts on the first note of the group and ends on the last, so it spans the whole
    // ornament.
    EXPECT_TRUE(notes[0].slurStart && !notes[0].slurEnd && notes[2].slurEnd);
    EXPECT_EQ(notes[0].articulations, std::vector<Articulation>{Articulation::Accent});
    // The written accidental belongs to the main pitch and is not copied to the neighbour.
    EXPECT_EQ(notes[0].alter, 0);
    EXPECT_FALSE(notes[1].alter);

    // Graces first, then a trill on what remains: one origin for all.
    std::vector<NoteEntry> entries;
    NoteEntry main = entry(0, 960, 72);
    Ornament trill;
    trill.kind = OrnamentKind::Trill;
    trill.startUpper = true;
    main.ornament = trill;
    // The single grace takes half the note, so the trill has only 480 to 960 to fill. It starts on
    // the upper note, 74.
    attachGraces(main, {{76, false, std::nullopt}}, entries);
    entries.push_back(main);
    std::vector<ImportedNote> group = finishNotes(entries);
    ASSERT_EQ(group.size(), 1u + 4u);  // the grace, then D C D C over 480 ticks
    EXPECT_EQ(group[0].tick, 0);
    EXPECT_EQ(group[1].tick, 480);
    EXPECT_EQ(group[1].pitch, 74);
    for (const ImportedNote& n : group) {
        EXPECT_EQ(n.origin, group[0].origin);
        ASSERT_TRUE(n.origin->ornament);
    }
    EXPECT_TRUE(group[0].origin->graces);
    // Still the full written note, not the 480 ticks the trill was left with.
    EXPECT_EQ(group[0].origin->written, (WrittenNote{0, 960, 72}));

    // Neighbours beyond MIDI's range: the note is played as written.
    NoteEntry top = entry(0, 960, 127);
    top.ornament = trill;
    EXPECT_EQ(played(finishNotes({top})), (std::vector<Played>{{0, 960, 127}}));
}

TEST(FinishNotes, CapsTheNotes) {
    // A note of 64 whole notes with eight strokes splits into far more than 1000 notes, so one
    // entry alone can pass the limit.
    NoteEntry e = entry(0, 3840 * 64, 60);
    Ornament tremolo;
    tremolo.kind = OrnamentKind::Tremolo;
    tremolo.strokes = 8;
    e.ornament = tremolo;
    try {
        finishNotes({e}, 1000);
        ADD_FAILURE();
    } catch (const ImportError& error) {
        EXPECT_EQ(error.code(), "too-large");
    }
    // Plain notes count towards the limit too; exactly as many as the limit is still accepted.
    EXPECT_THROW(finishNotes(std::vector<NoteEntry>(3, entry(0, 1, 60)), 2), ImportError);
    EXPECT_EQ(finishNotes(std::vector<NoteEntry>(2, entry(0, 1, 60)), 2).size(), 2u);
}

TEST(NotatedWords, ChordSymbols) {
    for (const char* name :
         {"C",    "Am7", "F#dim", "m",    "7",   "зм",    "H",     "Cmaj",   "Bbm7",  "E♭",   "G♯m", "Dsus4",
          "Csus", "C+",  "C°",    " Am ", "C/E", "Cmaj9", "Cm7b5", "Fmi7b5", "Ebma7", "Cmi7", "Bø",  "F6/9"})
        EXPECT_TRUE(chordSymbol(name)) << name;
    // One accidental at most, no space inside, and a bare 9 is refused although a bare 7 is
    // accepted above.
    for (const char* text : {"C maj", "dolce", "", "  ", "cresc.", "Allegro", "Bb#", "9", "Fine"})
        EXPECT_FALSE(chordSymbol(text)) << text;
    // What comes back is the text without the space around it.
    EXPECT_EQ(chordSymbol(" Am7\n"), "Am7");
}

TEST(NotatedWords, BellowsAndArticulations) {
    EXPECT_EQ(bellowsWord(" Push "), BellowsDirection::Push);
    EXPECT_EQ(bellowsWord("accdnPull"), BellowsDirection::Pull);
    EXPECT_EQ(bellowsWord("PULL"), BellowsDirection::Pull);
    // The whole word must match, not just its beginning.
    EXPECT_FALSE(bellowsWord("pushing"));
    EXPECT_EQ(articulationFactor("staccatissimo"), 0.25);
    EXPECT_EQ(articulationFactor("spiccato"), 0.25);
    EXPECT_EQ(articulationFactor("staccato"), 0.5);
    EXPECT_EQ(articulationFactor("detached-legato"), 0.75);
    EXPECT_EQ(articulationFactor("tenuto"), 1.0);
    // An accent has no length factor and is recognised separately, so one note can be both
    // staccato and accented.
    EXPECT_FALSE(articulationFactor("accent"));
    EXPECT_TRUE(isAccentName("strong-accent"));
}

}  // namespace
}  // namespace plivora
