/*
 * Checks the built-in keyboards against known musical facts: the catalogue, the pitch range of
 * each row, key geometry, chord spelling and the free-bass notes. Most tests take a Keyboard from
 * a built-in instrument and query it by button id with soundOf or by pitch with buttonsSounding.
 * The last test builds ButtonSound values by hand to check matching and finger display without a
 * keyboard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "instrument/instrument.h"

namespace plivora {
namespace {

// Holds the built-ins for the length of a test. The tests take raw pointers and Keyboard
// references out of it, so it must be declared before them and outlive them.
struct Instruments {
    InstrumentPtr b = builtInInstrument(kButtonAccordionB);
    InstrumentPtr c = builtInInstrument(kButtonAccordionC);
    InstrumentPtr piano = builtInInstrument(kPianoAccordion);
};

// Turns the indexes that buttonsSounding returns into ids, keeping their order, so a failure shows
// readable names.
std::vector<std::string> ids(const Keyboard& kb, const std::vector<int>& indexes) {
    std::vector<std::string> out;
    for (int i : indexes) out.push_back(kb.buttons()[static_cast<std::size_t>(i)].id);
    return out;
}

TEST(BuiltInInstruments, CatalogueOrderAndShape) {
    auto all = builtInInstruments();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->id, "button-accordion-b");
    EXPECT_EQ(all[1]->id, "button-accordion-c");
    EXPECT_EQ(all[2]->id, "piano-accordion");
    for (const auto& instrument : all) {
        EXPECT_EQ(instrument->sound.velocity, 100);
        EXPECT_EQ(instrument->leftHand.buttons().size(), 120u);
        ASSERT_EQ(instrument->leftHand.modes().size(), 2u);
        EXPECT_EQ(instrument->leftHand.modes()[0].id, "ready");
        EXPECT_EQ(instrument->leftHand.modes()[1].id, "selective");
        // Six rows of 20 columns give 120 buttons, each with a sound in ready mode. In selective
        // mode 117 entries remain, so three buttons are silent there.
        EXPECT_EQ(instrument->leftHand.modes()[0].map.size(), 120u);
        // 40 Stradella basses kept in free bass, then 77 single notes
        EXPECT_EQ(instrument->leftHand.modes()[1].map.size(), 40u + 77u);
        ASSERT_EQ(instrument->rightHand.modes().size(), 1u);
        EXPECT_EQ(instrument->rightHand.modes()[0].id, "main");
        EXPECT_EQ(instrument->leftHand.kind(), KeyboardKind::Converter);
        EXPECT_EQ(instrument->leftHand.fingers(), (std::vector<int>{1, 2, 3, 4, 5}));
    }
    EXPECT_EQ(all[0]->rightHand.buttons().size(), 106u);
    EXPECT_EQ(all[1]->rightHand.buttons().size(), 106u);
    // One key for each pitch from 53 to 93: 93 - 53 + 1 = 41.
    EXPECT_EQ(all[2]->rightHand.buttons().size(), 41u);
    EXPECT_EQ(all[0]->family, Family::Button);
    EXPECT_EQ(all[2]->family, Family::Piano);
}

// Works out the lowest and highest pitch of each row from the sounds themselves, then counts how
// many buttons share each pitch.
TEST(ChromaticKeyboard, RowRangesAndDuplicates) {
    Instruments in;
    // {system instrument, row, lowest, highest}
    struct Row {
        const Instrument* instrument;
        int row, low, high;
    };
    // Neighbouring columns are three semitones apart, so a row from 41 to 101 has 21 buttons and
    // one from 40 to 103 has 22. Rows 1 to 3 together hold 64 buttons, one for each pitch from 40
    // to 103.
    const Row rows[] = {{in.b.get(), 1, 41, 101}, {in.b.get(), 2, 40, 103}, {in.b.get(), 3, 42, 102},
                        {in.b.get(), 4, 41, 101}, {in.b.get(), 5, 40, 100}, {in.c.get(), 1, 42, 102},
                        {in.c.get(), 2, 40, 103}, {in.c.get(), 3, 41, 101}, {in.c.get(), 4, 42, 102},
                        {in.c.get(), 5, 43, 103}};
    for (const Row& r : rows) {
        // Both start values lie outside the pitch range, so a row without buttons fails instead of
        // passing by chance.
        int low = 1000, high = -1;
        for (const Button& button : r.instrument->rightHand.buttons()) {
            if (button.row != r.row) continue;
            int pitch = soundOf(r.instrument->rightHand, "main", button.id)->pitches.front();
            low = std::min(low, pitch);
            high = std::max(high, pitch);
        }
        EXPECT_EQ(low, r.low) << r.instrument->id << " row " << r.row;
        EXPECT_EQ(high, r.high) << r.instrument->id << " row " << r.row;
    }
    for (const Instrument* instrument : {in.b.get(), in.c.get()}) {
        int doubled = 0;
        for (int p = 0; p < 128; ++p) {
            auto n = buttonsSounding(instrument->rightHand, "main", p).size();
            EXPECT_LE(n, 2u);
            if (p < 40 || p > 103)
                EXPECT_EQ(n, 0u) << p;
            else
                EXPECT_GE(n, 1u) << p;
            // Adds one for each pitch found on two buttons. With 106 buttons over the 64 pitches
            // from 40 to 103, and no pitch on more than two, exactly 106 - 64 = 42 are doubled.
            doubled += n == 2;
        }
        EXPECT_EQ(doubled, 42) << instrument->id;
    }
}

TEST(ChromaticKeyboard, LookupEdgeCases) {
    Instruments in;
    const Keyboard& b = in.b->rightHand;
    EXPECT_EQ(ids(b, buttonsSounding(b, "main", 41)), (std::vector<std::string>{"R-r 1-c 0", "R-r 4-c 1"}));
    // 39 is one semitone below the lowest button. Neither a pitch out of range nor an unknown mode
    // is an error; both give an empty list.
    EXPECT_TRUE(buttonsSounding(b, "main", 39).empty());
    EXPECT_EQ(ids(b, buttonsSounding(b, "main", 103)), (std::vector<std::string>{"R-r 2-c 21"}));
    EXPECT_TRUE(buttonsSounding(b, "no-such-mode", 60).empty());
    // Columns need not start at 0: the first row of this system begins at column 1, and an id
    // without a button gives nullptr.
    EXPECT_EQ(in.c->rightHand.button("R-r 1-c 0"), nullptr);
    ASSERT_NE(in.c->rightHand.button("R-r 1-c 1"), nullptr);

    const Button* button = b.button("R-r 3-c 5");
    ASSERT_NE(button, nullptr);
    // x falls as the row number rises: row 2 is written with x 3, row 3 has x 2. Each row after
    // the first also shifts y back by half a step, so column 5 in row 3 lands at 5 - 1 = 4.
    EXPECT_EQ(button->x, 2);
    EXPECT_EQ(button->y, 4);  // 5 + (-1) * 2 / 2
    EXPECT_EQ(b.rowFingers(), (RowFingers{{1, 4}, {2, 3}, {3, 2}}));
    EXPECT_EQ(b.modes()[0].auxiliaryRows, (std::vector<int>{4, 5}));
}

// White keys take whole y steps and black keys sit halfway between them. The 24 white keys
// therefore run from 0 to 23, and the first black key, after 53, is at 0.5. The number in an id is
// the key's pitch.
TEST(PianoKeyboard, KeysAndGeometry) {
    Instruments in;
    const Keyboard& kb = in.piano->rightHand;
    ASSERT_EQ(kb.buttons().size(), 41u);
    EXPECT_EQ(std::count_if(kb.buttons().begin(), kb.buttons().end(),
                            [](const Button& b) { return b.shape == Shape::White; }),
              24);
    EXPECT_EQ(kb.buttons()[0].id, "R-k 53");
    EXPECT_EQ(kb.buttons()[0].y, 0);
    EXPECT_EQ(kb.buttons()[1].y, 0.5);
    EXPECT_EQ(kb.buttons()[1].shape, Shape::Black);
    EXPECT_EQ(kb.buttons()[2].y, 1);
    EXPECT_EQ(kb.buttons().back().id, "R-k 93");
    EXPECT_EQ(kb.buttons().back().y, 23);
    // Rows have no meaning for this keyboard, so both optionals must be unset, not merely empty.
    EXPECT_FALSE(kb.rowFingers().has_value());
    EXPECT_FALSE(kb.modes()[0].auxiliaryRows.has_value());
    EXPECT_EQ(ids(kb, buttonsSounding(kb, "main", 60)), (std::vector<std::string>{"R-k 60"}));
    EXPECT_TRUE(buttonsSounding(kb, "main", 52).empty());
}

TEST(StradellaKeyboard, ColumnOfCOnButtonAccordion) {
    Instruments in;
    const Keyboard& kb = in.b->leftHand;
    struct Expect {
        std::string id;
        std::vector<int> pitches;
        Role role;
        int root;
    };
    // Column 11 has root C, class 0. The counterbass is a major third above it, 0 + 4 = 4. The
    // seventh chord leaves out its fifth: 58, 60 and 64 are B♭, C and E. The diminished chord here
    // is built on 7, a fifth above the column's root.
    const Expect expected[] = {
        {"L-r 1-c 11", {40, 52}, Role::Counterbass, 4}, {"L-r 2-c 11", {36, 48}, Role::Bass, 0},
        {"L-r 3-c 11", {55, 60, 64}, Role::Major, 0},   {"L-r 4-c 11", {55, 60, 63}, Role::Minor, 0},
        {"L-r 5-c 11", {58, 60, 64}, Role::Seventh, 0}, {"L-r 6-c 11", {55, 58, 64}, Role::Diminished, 7},
    };
    for (const Expect& e : expected) {
        const ButtonSound* sound = soundOf(kb, "ready", e.id);
        // An assertion ends the test at once, which is needed because the next lines dereference
        // the pointer.
        ASSERT_NE(sound, nullptr) << e.id;
        EXPECT_EQ(sound->pitches, e.pitches) << e.id;
        EXPECT_EQ(sound->role, e.role) << e.id;
        EXPECT_EQ(sound->root, e.root) << e.id;
        EXPECT_EQ(sound->match, Match::PitchClass) << e.id;
    }
    // column roots F B♭ E♭ ... and markers on C, E, A♭ of the bass row
    std::vector<int> markers;
    for (const Button& b : kb.buttons())
        if (b.marker) {
            EXPECT_EQ(b.row, 2);
            markers.push_back(b.col);
        }
    EXPECT_EQ(markers, (std::vector<int>{3, 7, 11, 15, 19}));
    // On the piano accordion the same roots lie one column lower, so C is at 10 instead of 11 and
    // the markers shift with it.
    std::vector<int> pianoMarkers;
    for (const Button& b : in.piano->leftHand.buttons())
        if (b.marker) pianoMarkers.push_back(b.col);
    EXPECT_EQ(pianoMarkers, (std::vector<int>{2, 6, 10, 14, 18}));
    // the piano accordion builds its diminished chord on the column's root
    EXPECT_EQ(soundOf(in.piano->leftHand, "ready", "L-r 2-c 10")->root, 0);  // its column of C
    EXPECT_EQ(soundOf(in.piano->leftHand, "ready", "L-r 6-c 10")->root, 0);
}

TEST(ConverterKeyboard, FreeBassMode) {
    Instruments in;
    for (const Instrument* instrument : {in.b.get(), in.c.get(), in.piano.get()}) {
        const Keyboard& kb = instrument->leftHand;
        // All 120 buttons sound in ready mode, yet the lookup by pitch finds none: it reports
        // single notes, not basses or chords.
        for (int p = 0; p < 128; ++p) EXPECT_TRUE(buttonsSounding(kb, "ready", p).empty());
        std::set<int> pitches;
        int entries = 0;
        for (int p = 0; p < 128; ++p) {
            for (int b : buttonsSounding(kb, "selective", p)) {
                int row = kb.buttons()[static_cast<std::size_t>(b)].row;
                // The bass buttons of rows 1 and 2 are in this map as well, but the lookup must
                // not return them.
                EXPECT_GE(row, 3);
                EXPECT_LE(row, 6);
                pitches.insert(p);
                ++entries;
            }
        }
        // Entries counts buttons and the set counts distinct pitches. From 28 to 85 there are only
        // 58 pitches, so some of the 77 buttons must repeat a note.
        EXPECT_EQ(entries, 77);
        EXPECT_EQ(*pitches.begin(), 28);
        EXPECT_EQ(*pitches.rbegin(), 85);
    }
    // A silent button has no sound at all, while the bass in the same column still plays in
    // free-bass mode.
    EXPECT_EQ(soundOf(in.b->leftHand, "selective", "L-r 3-c 19"), nullptr);
    ASSERT_NE(soundOf(in.b->leftHand, "selective", "L-r 2-c 19"), nullptr);
    EXPECT_EQ(soundOf(in.b->leftHand, "selective", "L-r 2-c 19")->role, Role::Bass);
    EXPECT_TRUE(isStradellaMode(in.b->leftHand, "ready"));
    EXPECT_FALSE(isStradellaMode(in.b->leftHand, "selective"));
    EXPECT_FALSE(isStradellaMode(in.b->rightHand, "main"));
    // An unknown mode counts as not Stradella instead of raising an error.
    EXPECT_FALSE(isStradellaMode(in.b->leftHand, "nope"));
}

TEST(ConverterKeyboard, NearestToMiddle) {
    Instruments in;
    const Keyboard& kb = in.b->leftHand;
    // The search returns an optional index; "none" stands for no match, so each result can be
    // compared as a string.
    auto id = [&](std::optional<std::size_t> i) { return i ? kb.buttons()[*i].id : std::string("none"); };
    // Halfway between columns 0 and 19. For F the distances are 9.5 for column 0 and 2.5 for
    // column 12, so column 12 wins.
    EXPECT_EQ(kb.middleColumn(), 9.5);
    EXPECT_EQ(id(nearestToMiddle(kb, "ready", Role::Bass, 0)), "L-r 2-c 11");
    EXPECT_EQ(id(nearestToMiddle(kb, "ready", Role::Diminished, 7)), "L-r 6-c 11");
    EXPECT_EQ(id(nearestToMiddle(kb, "ready", Role::Bass, 5)), "L-r 2-c 12");  // F at cols 0 and 12
    // The root is reduced to its pitch class first: 17 % 12 = 5, which is F again.
    EXPECT_EQ(id(nearestToMiddle(kb, "ready", Role::Bass, 5 + 12)), "L-r 2-c 12");
    // Free-bass mode has no chord buttons, so a major chord can't be found there.
    EXPECT_EQ(id(nearestToMiddle(kb, "selective", Role::Major, 0)), "none");
    EXPECT_EQ(id(nearestToMiddle(kb, "missing", Role::Bass, 0)), "none");
}

TEST(ButtonSound, MatchesAndFingers) {
    ButtonSound note{{60}, Match::Exact, Role::Note, std::nullopt};
    ButtonSound bass{{36, 48}, Match::PitchClass, Role::Bass, 0};
    ButtonSound chord{{55, 60, 64}, Match::PitchClass, Role::Major, 0};
    struct Case {
        const ButtonSound* sound;
        int pitch;
        bool matches;
    };
    // An exact sound rejects 72 although it is 60 an octave higher. A pitch-class sound compares
    // remainders: 84 % 12 = 0 fits the bass, 79 % 12 = 7 and 40 % 12 = 4 fit the chord, but 62 %
    // 12 = 2 does not.
    const Case cases[] = {{&note, 60, true},  {&note, 72, false}, {&bass, 24, true},  {&bass, 84, true},
                          {&bass, 37, false}, {&chord, 79, true}, {&chord, 40, true}, {&chord, 62, false}};
    for (const Case& c : cases) EXPECT_EQ(soundMatches(*c.sound, c.pitch), c.matches) << c.pitch;

    // Each Stradella role here hides one finger: 4 on the counterbass, 3 on the bass, 2 on the
    // chord. A different finger is shown, as with 2 on the bass and 3 on the chord. A single note
    // shows the 2 that a chord hides, and an unset finger shows nothing.
    ButtonSound counter{{40, 52}, Match::PitchClass, Role::Counterbass, 4};
    EXPECT_FALSE(showsFinger(bass, 3));
    EXPECT_TRUE(showsFinger(bass, 2));
    EXPECT_FALSE(showsFinger(bass, std::nullopt));
    EXPECT_FALSE(showsFinger(counter, 4));
    EXPECT_FALSE(showsFinger(chord, 2));
    EXPECT_TRUE(showsFinger(chord, 3));
    EXPECT_TRUE(showsFinger(note, 2));
    EXPECT_FALSE(showsFinger(note, std::nullopt));
}

}  // namespace
}  // namespace plivora
