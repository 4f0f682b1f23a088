/*
 * Tests how a left-hand accompaniment is made from a melody with chord symbols: which Stradella
 * bass and chord a symbol gets, where they fall in the bar, how long they last and what a second
 * run replaces. leadSheet builds the project, accompany returns a project with the added notes,
 * and accompanimentOf, onsets and errorsOf read it back. Tests of ticks, pitches and lengths go
 * through unarranged::accompany; the check for buttons and errors uses accompany, whose notes must
 * come with assignments.
 */
#include "edit/accompany.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace plivora {
namespace {

// Ticks in a quarter note, so a 4/4 bar lasts 3840 ticks and a 6/8 bar 2880.
constexpr Tick kQ = 960;

Note melody(int id, Tick tick, Tick dur, int pitch) {
    Note n;
    n.id = id;
    n.tick = tick;
    n.dur = dur;
    n.pitch = pitch;
    n.hand = Hand::R;
    return n;
}

// A lead sheet: a melody in quarters and chord symbols over it.
ProjectPtr leadSheet(std::vector<Label> labels, TimeSignature metre = {0, 4, 4}, int bars = 4) {
    auto p = std::make_shared<Project>();
    p->instrument = builtInInstrument(kButtonAccordionB);
    p->tempo = std::vector<TempoPoint>{{0, 100}};
    p->timeSignatures = std::vector<TimeSignature>{metre};
    // Multiplying before dividing keeps the integer result exact: 6/8 gives 3840 * 6 / 8 = 2880,
    // whereas 6 / 8 on its own would be 0.
    const Tick bar = kQ * 4 * metre.num / metre.den;
    std::vector<Note> notes;
    // The melody runs in quarters whatever the metre, so four bars of 6/8 hold 11520 / 960 = 12
    // notes. It fills the bars to the end, which also sets where the piece ends.
    for (Tick t = 0; t < bars * bar; t += kQ)
        notes.push_back(melody(static_cast<int>(notes.size()) + 1, t, kQ, 72 + static_cast<int>(t / kQ % 5)));
    p->notes = NoteList(std::move(notes));
    p->labels = std::move(labels);
    return p;
}

// The pointers lead into the project's own note list, so the project must outlive them.
std::vector<const Note*> accompanimentOf(const Project& p) {
    std::vector<const Note*> out;
    for (const Note& n : p.notes)
        if (isAccompaniment(n)) out.push_back(&n);
    return out;
}

// The accompaniment's onsets: the bass pitch class, or "chord" with its pitch classes.
std::map<Tick, std::set<int>> onsets(const Project& p) {
    std::map<Tick, std::set<int>> out;
    // Adding 12 before the second remainder keeps the class within 0 to 11. Notes that start
    // together fall into one set, so a lone bass leaves one class and a chord several; the metre
    // test tells them apart by that size.
    for (const Note* n : accompanimentOf(p)) out[n->tick].insert(((n->pitch % 12) + 12) % 12);
    return out;
}

AccompanyOptions withStyle(AccompanyStyle style) {
    AccompanyOptions o;
    o.style = style;
    return o;
}

int errorsOf(const Project& p) {
    int errors = 0;
    for (const Issue& issue : p.issues.get()) errors += issue.level == IssueLevel::Error;
    return errors;
}

TEST(Accompany, ChoosesTheStradellaButtonsAccordionPracticePlays) {
    struct Case {
        const char* symbol;
        int bass;
        Role role;
        int chordRoot;
    };
    // The chord is picked so that bass and chord together spell the symbol, and its root often
    // differs from the symbol's. Cmaj7 takes bass 0 and the minor chord on 4, whose classes 4, 7
    // and 11 complete C, E, G, B. Bm7b5 likewise takes bass 11 with the minor chord on 2, and a
    // slash symbol such as G/B changes the bass but keeps the chord.
    const Case cases[] = {
        {"C", 0, Role::Major, 0},        {"Am", 9, Role::Minor, 9},         {"G7", 7, Role::Seventh, 7},
        {"D9", 2, Role::Seventh, 2},     {"Cmaj7", 0, Role::Minor, 4},      {"Cm7", 0, Role::Major, 3},
        {"Bm7b5", 11, Role::Minor, 2},   {"Cdim7", 0, Role::Diminished, 6}, {"Cdim", 0, Role::Diminished, 3},
        {"C6", 0, Role::Minor, 9},       {"Cm6", 0, Role::Diminished, 0},   {"Csus4", 0, Role::Major, 5},
        {"C7sus4", 0, Role::Major, 10},  {"Caug", 0, Role::Seventh, 4},     {"G/B", 11, Role::Major, 7},
        {"F#m7b5/C", 0, Role::Minor, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        std::optional<ChordSymbol> symbol = parseChordSymbol(c.symbol);
        ASSERT_TRUE(symbol);
        StradellaChoice choice = stradellaChoice(*symbol);
        EXPECT_EQ(choice.bass, c.bass);
        ASSERT_TRUE(choice.chordRole);
        EXPECT_EQ(*choice.chordRole, c.role);
        EXPECT_EQ(choice.chordRoot, c.chordRoot);
    }
    // A bare fifth has no third to choose a chord by, so chordRole stays empty and must be checked
    // before use.
    EXPECT_FALSE(stradellaChoice(*parseChordSymbol("C5")).chordRole);
}

TEST(Accompany, MarchWaltzAndCompoundPutTheRootOnTheSymbolsBeatAndTheChordAfter) {
    struct Case {
        const char* name;
        TimeSignature metre;
        AccompanyStyle style;
        std::vector<Tick> basses;  // in the first bar, relative to it
        std::vector<Tick> chords;
    };
    // The ticks follow the beat of each metre: in 2/2 the beat is 1920, so the chord waits until 2
    // * kQ, and in 6/8 each group of three eighths lasts 1440, with a bass and then chords 480 and
    // 960 later. A waltz in 4/4 counts in threes from the bar's start, which puts a second bass on
    // the fourth beat, 3 * kQ.
    const Case cases[] = {
        {"4/4 auto", {0, 4, 4}, AccompanyStyle::Auto, {0, 2 * kQ}, {kQ, 3 * kQ}},
        {"2/2 auto", {0, 2, 2}, AccompanyStyle::Auto, {0}, {2 * kQ}},
        {"3/4 auto", {0, 3, 4}, AccompanyStyle::Auto, {0}, {kQ, 2 * kQ}},
        {"6/8 auto", {0, 6, 8}, AccompanyStyle::Auto, {0, 1440}, {480, 960, 1920, 2400}},
        {"4/4 waltz", {0, 4, 4}, AccompanyStyle::Waltz, {0, 3 * kQ}, {kQ, 2 * kQ}},
        {"4/4 bass", {0, 4, 4}, AccompanyStyle::Bass, {0, 2 * kQ}, {}},
        {"4/4 ballad", {0, 4, 4}, AccompanyStyle::Ballad, {0}, {kQ}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPtr p = leadSheet({{0, Hand::R, "C"}, {7680, Hand::R, "G7"}}, c.metre, 4);
        Accompaniment a = unarranged::accompany(p, withStyle(c.style));
        std::map<Tick, std::set<int>> at = onsets(*a.project);
        const Tick bar = kQ * 4 * c.metre.num / c.metre.den;
        std::vector<Tick> basses, chords;
        for (const auto& [tick, classes] : at)
            if (tick < bar) (classes.size() == 1 ? basses : chords).push_back(tick);
        EXPECT_EQ(basses, c.basses);
        EXPECT_EQ(chords, c.chords);
        // A missing tick gives an empty set here, so a chord that was never written fails the
        // comparison.
        for (Tick t : c.chords) EXPECT_EQ(at[t], (std::set<int>{0, 4, 7}));
        EXPECT_EQ(at[0], std::set<int>{0});
        // G7 from its tick on: its root as a bass and, where chords sound, its third and seventh.
        ASSERT_TRUE(at.count(7680));
        // In 3/4 and 6/8 the bars start at 5760 and 8640, so 7680 falls inside a bar. The pattern
        // must still start again with the bass at the symbol's own tick.
        EXPECT_EQ(at[7680], std::set<int>{7});
        for (const auto& [tick, classes] : at)
            if (tick > 7680 && classes.size() > 1) {
                // The fifth of G, class 2, is absent: the seventh chord sounds root, third and
                // seventh.
                EXPECT_EQ(classes, (std::set<int>{7, 11, 5}));
            }
    }
}

TEST(Accompany, AlternatesRootAndFifthWhileASymbolLastsAndKeepsASlashBass) {
    // Each symbol lasts a whole 4/4 bar, long enough for two basses, at 0 and 1920 from its start.
    // The second one is where alternation shows.
    ProjectPtr p = leadSheet({{0, Hand::R, "C"}, {3840, Hand::R, "Am/G"}});
    Accompaniment a = unarranged::accompany(p, {});
    std::map<Tick, std::set<int>> at = onsets(*a.project);
    EXPECT_EQ(at[0], std::set<int>{0});
    EXPECT_EQ(at[2 * kQ], std::set<int>{7});  // the fifth, the button above
    EXPECT_EQ(at[3840], std::set<int>{7});
    EXPECT_EQ(at[3840 + 2 * kQ], std::set<int>{7});  // the slash bass again
    AccompanyOptions plainly;
    plainly.alternate = false;
    Accompaniment plain = unarranged::accompany(p, plainly);
    // With alternation off, the second bass repeats the root, 0, where the default gave 7.
    EXPECT_EQ(onsets(*plain.project)[2 * kQ], std::set<int>{0});
    // Detached: half the beat; legato: the whole beat.
    EXPECT_EQ(accompanimentOf(*a.project).front()->dur, kQ / 2);
    AccompanyOptions bound;
    bound.legato = true;
    Accompaniment legato = unarranged::accompany(p, bound);
    EXPECT_EQ(accompanimentOf(*legato.project).front()->dur, kQ);
}

// Where the piece (or the chosen range) ends inside a beat, the last bass and
// chord end there too, in every style: nothing rings on past the music.
TEST(Accompany, EndsWithThePieceOrTheRange) {
    // The lead sheet is copied into a project that can be changed, because its melody is shortened
    // below.
    auto p = std::make_shared<Project>(*leadSheet({{0, Hand::R, "C"}, {2 * kQ, Hand::R, "G7"}}, {0, 5, 4}, 1));
    std::vector<Note> notes(p->notes.begin(), p->notes.end());
    // Three quarters remain, at 0, 960 and 1920. The last one is halved, so the music ends at 1920
    // + 480 = 2400, before the 5/4 bar is over.
    notes.resize(3);
    notes.back().dur = kQ / 2;  // the music ends half a beat into the third
    p->notes = NoteList(std::move(notes));
    const Tick pieceEnd = 2 * kQ + kQ / 2;
    for (AccompanyStyle style :
         {AccompanyStyle::March, AccompanyStyle::Waltz, AccompanyStyle::Ballad, AccompanyStyle::Bass}) {
        for (bool legato : {false, true}) {
            // The piece end tests legato: a beat from 1920 would reach 2880, past 2400. The range
            // end at 1200 tests detached notes too, since half a beat from 960 would reach 1440.
            for (std::optional<Tick> to : {std::optional<Tick>(), std::optional<Tick>(kQ + kQ / 4)}) {
                AccompanyOptions options = withStyle(style);
                options.legato = legato;
                options.to = to;
                Accompaniment a = unarranged::accompany(p, options);
                const Tick end = to.value_or(pieceEnd);
                // Without this, a style that wrote no notes would pass the loop below unchecked.
                ASSERT_FALSE(accompanimentOf(*a.project).empty());
                for (const Note* n : accompanimentOf(*a.project))
                    EXPECT_LE(n->end(), end) << "style " << static_cast<int>(style) << " legato " << legato << " at "
                                             << n->tick << " lasting " << n->dur;
            }
        }
    }
}

TEST(Accompany, ArrangesWithoutErrorsAndReplacesOnlyItsOwnNotes) {
    ProjectPtr p = leadSheet({{0, Hand::R, "C"},
                              {1920, Hand::R, "Am"},
                              {3840, Hand::R, "Dm7"},
                              {5760, Hand::R, "G7"},
                              {7680, Hand::R, "Cmaj7"},
                              {9600, Hand::R, "Bm7b5"},
                              {11520, Hand::R, "E7/G#"},
                              {13440, Hand::R, "Cdim7"}});
    // A copy by value, so that a change made to *p through any shared part would show up in the
    // comparison below.
    const Project before = *p;
    Accompaniment a = accompany(p, {});
    EXPECT_GT(a.notes, 0);
    EXPECT_EQ(errorsOf(*a.project), 0);
    for (const Note* n : accompanimentOf(*a.project)) {
        EXPECT_EQ(n->hand, Hand::L);
        EXPECT_TRUE(n->assignment && !n->assignment->button.empty()) << n->tick << " " << n->pitch;
    }
    EXPECT_EQ(*p, before);  // the value undo returns to is untouched
    // Again, in another style: its own notes are replaced, the melody stays.
    Accompaniment again = accompany(a.project, withStyle(AccompanyStyle::Bass));
    std::size_t melodyNotes = 0;
    for (const Note& n : again.project->notes) melodyNotes += !isAccompaniment(n);
    EXPECT_EQ(melodyNotes, before.notes.size());
    EXPECT_EQ(static_cast<int>(accompanimentOf(*again.project).size()), again.notes);
    // The bass style writes no chords, so it must come out with fewer notes.
    EXPECT_LT(again.notes, a.notes);
    // Only within a range: the bars outside keep what they had.
    AccompanyOptions range = withStyle(AccompanyStyle::Bass);
    range.from = 3840;
    range.to = 7680;
    Accompaniment ranged = unarranged::accompany(a.project, range);
    for (const Note* n : accompanimentOf(*ranged.project)) {
        // The range takes in its start and leaves out its end: a note at 3840 may be replaced, one
        // at 7680 may not. Outside it, a note counts as kept when its id was there before.
        if (n->tick < 3840 || n->tick >= 7680) {
            bool kept = false;
            for (const Note* old : accompanimentOf(*a.project)) kept |= old->id == n->id;
            EXPECT_TRUE(kept) << n->tick;
        }
    }
}

TEST(Accompany, SaysWhenThereIsNothingToAccompanyAndLeavesOutUnreadableSymbols) {
    ProjectPtr none = leadSheet({});
    Accompaniment a = accompany(none, {});
    EXPECT_TRUE(a.noSymbols);
    // This compares pointers: with no symbols, the very same project comes back instead of an
    // equal copy.
    EXPECT_EQ(a.project, none);
    ProjectPtr odd = leadSheet({{0, Hand::R, "C"}, {3840, Hand::R, "Cxyz"}, {7680, Hand::R, "G"}});
    Accompaniment b = unarranged::accompany(odd, {});
    ASSERT_EQ(b.unreadable.size(), 1u);
    EXPECT_EQ(b.unreadable[0].text, "Cxyz");
    // The unreadable symbol still ends the C before it. Its stretch from 3840 up to 7680 stays
    // silent instead of carrying the old chord on.
    for (const Note* n : accompanimentOf(*b.project)) EXPECT_TRUE(n->tick < 3840 || n->tick >= 7680) << n->tick;
}

}  // namespace
}  // namespace plivora
