/*
 * Checks the register sets of the built-in accordions, the search for the register closest to a
 * reed summary, and the carrying over of register changes from one instrument to another. That
 * mapping is expected to pair registers that sound alike even if their ids differ. A last test
 * covers how a localized name is picked for a language.
 */
#include <gtest/gtest.h>

#include "instrument/display_name.h"
#include "instrument/instrument.h"
#include "instrument/registers.h"

namespace plivora {
namespace {

TEST(Registers, BuiltInSets) {
    auto b = builtInInstrument(kButtonAccordionB);
    auto piano = builtInInstrument(kPianoAccordion);
    const RegisterSet& bs = registersOf(*b);
    const RegisterSet& ps = registersOf(*piano);
    ASSERT_EQ(bs.right.size(), 10u);
    ASSERT_EQ(bs.left.size(), 4u);
    EXPECT_EQ(bs.right[7].id, "celeste");
    EXPECT_EQ(ps.right[7].id, "violin");
    // The same place in both lists holds different registers: two reeds 2 apart on the button
    // accordion, 14 apart on the piano accordion.
    EXPECT_EQ(bs.right[7].reeds[1].detune, 2.0);
    EXPECT_EQ(ps.right[7].reeds[1].detune, 14.0);
    EXPECT_EQ(ps.right[9].reeds.size(), 4u);
    EXPECT_EQ(bs.left[1].name, (LocalizedName{{"uk", "М'який (4′)"}, {"en", "Soft (4′)"}}));

    // an instrument without its own registers falls back to its family
    Instrument bare = *piano;
    bare.registers.reset();
    // Compares addresses, not contents: the fallback must return the shared set itself, and the
    // family alone decides which one.
    EXPECT_EQ(&registersOf(bare), &pianoRegisterSet());
    bare.family = Family::Button;
    EXPECT_EQ(&registersOf(bare), &buttonRegisterSet());
}

TEST(Registers, NearestRegister) {
    auto b = builtInInstrument(kButtonAccordionB);
    auto piano = builtInInstrument(kPianoAccordion);
    struct Case {
        const std::vector<Register>* list;
        ReedSummary summary;
        std::string expected;
    };
    // A summary need not match exactly. Three middle reeds still lead to master, and a summary
    // with nothing set gives full on the left but clarinet on the right. The two {false, 2, false}
    // cases pair celeste with violin, which the mapping test below relies on.
    const Case cases[] = {
        {&registersOf(*b).left, {true, 0, false}, "deep"},
        {&registersOf(*b).right, {false, 2, false}, "celeste"},
        {&registersOf(*piano).right, {false, 2, false}, "violin"},
        {&registersOf(*b).right, {false, 1, false}, "clarinet"},
        {&registersOf(*b).right, {true, 3, true}, "master"},
        {&registersOf(*b).left, {false, 0, false}, "full"},
        {&registersOf(*b).right, {false, 0, false}, "clarinet"},
    };
    for (const Case& c : cases) {
        const Register* r = nearestRegister(*c.list, c.summary);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->id, c.expected);
    }
    // Only an empty list gives no register here.
    EXPECT_EQ(nearestRegister({}, {}), nullptr);
    EXPECT_EQ(reedSummary(registersOf(*b).right[9]), (ReedSummary{true, 2, true}));
}

TEST(Registers, MapBetweenInstruments) {
    auto b = builtInInstrument(kButtonAccordionB);
    auto c = builtInInstrument(kButtonAccordionC);
    auto piano = builtInInstrument(kPianoAccordion);
    // Each change is a position and a register id. The change to an unknown id must be dropped,
    // not replaced by some default.
    RegisterChanges changes{{{0, "celeste"}, {960, "oboe"}, {1920, "no-such"}}, {{0, "deep"}, {480, "soft"}}};
    RegisterChanges toPiano = mapRegisters(changes, *b, *piano);
    EXPECT_EQ(toPiano.right, (std::vector<RegisterChange>{{0, "violin"}, {960, "oboe"}}));
    EXPECT_EQ(toPiano.left, (std::vector<RegisterChange>{{0, "deep"}, {480, "soft"}}));
    // The unknown id disappears even between two button accordions, where the other ids stay the
    // same.
    RegisterChanges same = mapRegisters(changes, *b, *c);
    EXPECT_EQ(same.right, (std::vector<RegisterChange>{{0, "celeste"}, {960, "oboe"}}));
    // Maps the result back, not the original list: violin becomes celeste again, but the dropped
    // change can't return.
    RegisterChanges back = mapRegisters(toPiano, *piano, *b);
    EXPECT_EQ(back.right, (std::vector<RegisterChange>{{0, "celeste"}, {960, "oboe"}}));
}

TEST(DisplayName, LookupOrder) {
    LocalizedName full{{"uk", "Повний"}, {"en", "Full"}};
    LocalizedName custom{{"uk", "Свій"}, {"en", "My own"}};
    LocalizedName ukOnly{{"uk", "Лише"}};
    struct Case {
        const LocalizedName* name;
        std::string lang;
        std::string expected;
    };
    // Known names such as Full are translated to languages they don't contain, and pt-BR gets the
    // Portuguese word. A custom name has no translation, so it falls back to English, or to
    // whatever language it has. An unknown language gets English.
    const Case cases[] = {
        {&full, "de", "Voll"},     {&full, "en", "Full"},   {&full, "uk", "Повний"}, {&full, "pt-BR", "Cheio"},
        {&custom, "de", "My own"}, {&custom, "uk", "Свій"}, {&ukOnly, "fr", "Лише"}, {&full, "xx", "Full"},
    };
    for (const Case& c : cases) EXPECT_EQ(displayName(*c.name, c.lang), c.expected) << c.lang;
    EXPECT_EQ(displayName(LocalizedName{}, "en"), "");
    auto b = builtInInstrument(kButtonAccordionB);
    EXPECT_EQ(displayName(b->name, "fr"), "Accordéon à boutons, système B (si)");
    EXPECT_EQ(displayName(b->leftHand.modes()[1].name, "it"), "Bassi sciolti");
    EXPECT_EQ(displayName(registersOf(*b).left[2].name, "fi"), "Syvä (16′)");
    EXPECT_TRUE(isBareAccordionTitle("fisarmonica"));
    EXPECT_TRUE(isBareAccordionTitle("акордеон"));
    // A title counts as bare only if it says nothing beyond the instrument's name.
    EXPECT_FALSE(isBareAccordionTitle("tango for accordion"));
}

}  // namespace
}  // namespace plivora
