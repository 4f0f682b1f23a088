/*
 * Pins the JSON text of an instrument and checks what comes back when such text is read. The first
 * tests write built-ins and compare literal fragments, key order and a full round trip through
 * parseInstrument. The later ones write a built-in, change it as a JsonTree or as raw text, and
 * hand the result to resolveInstrument. That call must recognise a built-in layout, keep an
 * unknown one, remap buttons whose pitches have moved, or throw Error with the code
 * "bad-instrument".
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/error.h"
#include "instrument/instrument.h"
#include "instrument/instrument_fields.h"
#include "instrument/instrument_file.h"
#include "support/field_checks.h"
#include "support/json_tree.h"

namespace plivora {
namespace {

using testing::JsonTree;

// The results are compared with ordered vectors, so a key in the wrong place fails just as a
// missing one does.
std::vector<std::string> keysOf(const JsonTree& object) { return object.keys(); }

TEST(InstrumentFile, FieldOrderAndNumberForms) {
    auto b = builtInInstrument(kButtonAccordionB);
    std::string text = writeInstrument(*b);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a starts-with test that
    // doesn't search the rest of the text.
    EXPECT_EQ(text.rfind("{\"id\":\"button-accordion-b\",\"name\":{\"uk\":\"Кнопковий акордеон, гриф "
                         "B\",\"en\":\"Button accordion, B-griff\"},\"family\":\"button\",",
                         0),
              0u);
    // shortest exact numbers: a half stays 0.5, a whole number has no fraction
    EXPECT_NE(text.find("{\"id\":\"R-r 2-c 0\",\"row\":2,\"col\":0,\"x\":3,\"y\":-0.5,\"shape\":\"round\"}"),
              std::string::npos);
    // The button matched above closes right after its shape: one without a marker gets no marker
    // key, rather than a false value.
    EXPECT_NE(
        text.find("{\"id\":\"L-r 2-c 3\",\"row\":2,\"col\":3,\"x\":1,\"y\":2.5,\"shape\":\"round\",\"marker\":true}"),
        std::string::npos);
    // Root 4 is the pitch class of both pitches: 40 = 3 * 12 + 4 and 52 = 4 * 12 + 4.
    EXPECT_NE(
        text.find("\"L-r 1-c 11\":{\"pitches\":[40,52],\"match\":\"pitchClass\",\"role\":\"counterbass\",\"root\":4}"),
        std::string::npos);
    // A single note carries no root, and its object ends after the role instead of holding a null.
    EXPECT_NE(text.find("\"R-r 1-c 0\":{\"pitches\":[41],\"match\":\"exact\",\"role\":\"note\"}"), std::string::npos);
    EXPECT_NE(text.find("{\"offset\":0,\"detune\":2}"), std::string::npos);
    // JSON keys must be strings, so the row numbers are quoted while the fingers stay numbers.
    EXPECT_NE(text.find("\"rowFingers\":{\"1\":4,\"2\":3,\"3\":2}"), std::string::npos);
    EXPECT_TRUE(text.ends_with(",\"sound\":{\"velocity\":100}}"));

    JsonTree j = JsonTree::parse(text);
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{"id", "name", "family", "rightHand", "leftHand", "registers", "sound"}));
    EXPECT_EQ(keysOf(j["rightHand"]), (std::vector<std::string>{"kind", "fingers", "rowFingers", "buttons", "modes"}));
    EXPECT_EQ(keysOf(j["leftHand"]["modes"][1]), (std::vector<std::string>{"id", "name", "map", "auxiliaryRows"}));
    auto piano = JsonTree::parse(writeInstrument(*builtInInstrument(kPianoAccordion)));
    // The piano keyboard has no row fingers, and its mode no auxiliary rows. Unset optional fields
    // leave no key behind, which keeps "absent" distinct from "empty".
    EXPECT_EQ(keysOf(piano["rightHand"]), (std::vector<std::string>{"kind", "fingers", "buttons", "modes"}));
    EXPECT_EQ(keysOf(piano["rightHand"]["modes"][0]), (std::vector<std::string>{"id", "name", "map"}));
}

TEST(InstrumentFile, ReadsBackWhatItWrites) {
    for (const auto& instrument : builtInInstruments()) {
        Instrument parsed = parseInstrument(writeInstrument(*instrument));
        EXPECT_EQ(parsed, *instrument) << instrument->id;
        // Comparing the texts too covers differences that the equality operator might not look at.
        EXPECT_EQ(writeInstrument(parsed), writeInstrument(*instrument));
    }
}

// A field dropped by the writer or the reader would come back with its default, and equality would
// miss that if the fixture also held the default. So the fixture is changed first, and the finder
// then names the fields that are still unset.
TEST(InstrumentFile, EveryFieldReadsBackAsSaved) {
    Instrument i = *builtInInstrument(kButtonAccordionB);
    // The right hand stays chromatic, yet Piano must survive: parseInstrument returns the family
    // as stored. Only resolveInstrument is expected to recompute it, as
    // UnknownLayoutIsKeptAsStored shows.
    i.family = Family::Piano;
    i.sound.velocity = 90;
    // Buttons are edited in the stored form, and the keyboard is then rebuilt from the changed
    // parts.
    KeyboardParts right = storedForm(i.rightHand);
    right.buttons[0].shape = Shape::Black;
    i.rightHand = fromStoredForm(right);
    testing::DefaultFinder finder;
    finder.visit(i);
    for (const std::string& field : finder.unset()) ADD_FAILURE() << "the fixture never sets " << field;

    Instrument back = parseInstrument(writeInstrument(i));
    EXPECT_EQ(back, i);
    EXPECT_EQ(writeInstrument(back), writeInstrument(i));
}

// Id, name and registers play no part in the match. Once the layout is recognised, the whole
// built-in is returned, so the saved name is dropped and the missing registers are there again.
TEST(ResolveInstrument, RecognisesBuiltInsByLayout) {
    auto c = builtInInstrument(kButtonAccordionC);
    Instrument renamed = *c;
    renamed.id = "my-accordion";
    renamed.name = {{"en", "Mine"}};
    renamed.registers.reset();
    ResolvedInstrument r = resolveInstrument(writeInstrument(renamed));
    EXPECT_TRUE(r.isBuiltIn());
    EXPECT_EQ(r.instrument->id, "button-accordion-c");
    EXPECT_EQ(r.instrument->name, c->name);
    EXPECT_EQ(*r.instrument, *c);
}

TEST(ResolveInstrument, UnknownLayoutIsKeptAsStored) {
    auto piano = builtInInstrument(kPianoAccordion);
    JsonTree j = JsonTree::parse(writeInstrument(*piano));
    // One displaced button is enough to make the layout unknown. The stored id still says
    // piano-accordion, but it doesn't turn the result into a built-in.
    j["rightHand"]["buttons"][5]["y"] = 99.5;
    j["family"] = "button";  // recomputed from the right hand's kind
    ResolvedInstrument r = resolveInstrument(j.dump());
    EXPECT_FALSE(r.isBuiltIn());
    EXPECT_EQ(r.instrument->id, "piano-accordion");
    EXPECT_EQ(r.instrument->family, Family::Piano);
    EXPECT_EQ(r.instrument->rightHand.buttons()[5].y, 99.5);
    // With no built-in to map to, a button id comes back unchanged.
    EXPECT_EQ(r.remapButton(Hand::R, "main", "R-k 60"), "R-k 60");
}

TEST(ResolveInstrument, RemapsAnOlderFreeBassLayout) {
    // An earlier free-bass layout: every free-bass button one semitone lower.
    auto b = builtInInstrument(kButtonAccordionB);
    JsonTree j = JsonTree::parse(writeInstrument(*b));
    JsonTree& map = j["leftHand"]["modes"][1]["map"];
    for (std::size_t i = 0; i < map.size(); ++i) {
        JsonTree& sound = map.item(i);
        // The same map also holds the bass buttons of rows 1 and 2, whose role isn't note. They
        // keep their pitches, so only the free-bass notes count as moved.
        if (sound["role"] == "note") sound["pitches"][0] = sound["pitches"][0].asInt() - 1;
    }
    ResolvedInstrument r = resolveInstrument(j.dump());
    ASSERT_TRUE(r.isBuiltIn());  // the free-bass map is not compared
    EXPECT_EQ(r.instrument->id, "button-accordion-b");

    // L-r 3-c 0 stored 84 - 1 = 83; today 83 sits at L-r 5-c 1 (row 5, not the duplicate row 6)
    const ButtonSound* stored = soundOf(b->leftHand, "selective", "L-r 3-c 0");
    ASSERT_EQ(stored->pitches.front(), 84);
    // The remap follows the pitch: the old button sounded 83, so the answer must be a button that
    // sounds 83 today, not the same place on the keyboard.
    std::string moved = r.remapButton(Hand::L, "selective", "L-r 3-c 0");
    const ButtonSound* now = soundOf(r.instrument->leftHand, "selective", moved);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->pitches.front(), 83);
    EXPECT_NE(r.instrument->leftHand.button(moved)->row, 6);
    // Stradella buttons and right-hand buttons are left alone.
    EXPECT_EQ(r.remapButton(Hand::L, "selective", "L-r 2-c 3"), "L-r 2-c 3");
    // The ready map was not altered, so even a button in a free-bass row keeps its id in that
    // mode. An id that doesn't exist also passes through without an error.
    EXPECT_EQ(r.remapButton(Hand::L, "ready", "L-r 4-c 3"), "L-r 4-c 3");
    EXPECT_EQ(r.remapButton(Hand::R, "main", "R-r 1-c 3"), "R-r 1-c 3");
    EXPECT_EQ(r.remapButton(Hand::L, "selective", "no-such-button"), "no-such-button");
}

TEST(ResolveInstrument, RejectsDamagedText) {
    auto b = builtInInstrument(kButtonAccordionB);
    JsonTree good = JsonTree::parse(writeInstrument(*b));
    // Each helper starts from a fresh copy of the good tree or text, so one case can't leak into
    // the next.
    auto without = [&](const char* key) {
        JsonTree j = good;
        j.erase(key);
        return j.dump();
    };
    auto with = [&](const std::function<void(JsonTree&)>& change) {
        JsonTree j = good;
        change(j);
        return j.dump();
    };
    std::string text = good.dump();
    // Changes the first occurrence in the raw text, for damage such as NaN or a doubled key. If
    // the search text were not found, std::string::replace would throw std::out_of_range, so a
    // case can't quietly test undamaged text.
    auto replaced = [&](const std::string& what, const std::string& by) {
        std::string t = text;
        t.replace(t.find(what), what.size(), by);
        return t;
    };
    // Several values sit just past what a type can hold: 18446744073709551615 is 2^64 - 1, too big
    // for an int row, and 1e999 is beyond a double. The byte C3 opens a two-byte UTF-8 sequence
    // that never ends, and the long run of brackets tests nesting depth.
    const std::string cases[] = {
        "",
        "{",
        std::string(100000, '['),
        replaced("\"row\":1", "\"row\":123456789012345678901234567890"),
        replaced("\"row\":1", "\"row\":18446744073709551615"),
        replaced("\"x\":0", "\"x\":NaN"),
        replaced("\"x\":0", "\"x\":1e999"),
        replaced("\"velocity\":100", "\"velocity\":1.5"),
        replaced("\"button-accordion-b\"", "\"\xC3\""),
        replaced("\"kind\":\"chromatic\"", "\"kind\":null"),
        // The same language twice in a name, the same button twice in a map.
        replaced("\"en\":", "\"en\":\"first\",\"en\":"),
        replaced("\"L-r 1-c 0\":{",
                 "\"L-r 1-c 0\":{\"pitches\":[1],\"match\":\"exact\",\"role\":\"note\"},\"L-r 1-c 0\":{"),
        "[]",
        "null",
        without("rightHand"),
        without("leftHand"),
        with([](JsonTree& j) { j["rightHand"]["buttons"] = 5; }),
        with([](JsonTree& j) { j["rightHand"]["kind"] = "harp"; }),
        with([](JsonTree& j) { j["rightHand"]["buttons"][0]["row"] = 1e300; }),
        with([](JsonTree& j) { j["rightHand"]["buttons"][0]["x"] = "left"; }),
        with([](JsonTree& j) { j["leftHand"]["modes"][0]["map"]["L-r 1-c 0"]["pitches"] = JsonTree::array({500}); }),
        with([](JsonTree& j) { j["leftHand"]["modes"][0]["map"]["L-r 1-c 0"]["role"] = "tuba"; }),
        with([](JsonTree& j) { j["leftHand"]["modes"][1]["id"] = j["leftHand"]["modes"][0]["id"]; }),
        with([](JsonTree& j) { j["rightHand"]["buttons"][1]["id"] = j["rightHand"]["buttons"][0]["id"]; }),
        with([](JsonTree& j) { j["leftHand"]["buttons"][7]["id"] = j["leftHand"]["buttons"][3]["id"]; }),
        with([](JsonTree& j) { j["rightHand"]["fingers"] = JsonTree::array(); }),
        with([](JsonTree& j) { j["leftHand"]["fingers"] = JsonTree::array(); }),
        with([](JsonTree& j) {
            // Row numbers are read from the keys, so a key that isn't a number must be refused
            // even though its finger is valid.
            j["rightHand"]["rowFingers"] = JsonTree::object({{"one", 4}});
        }),
        with([](JsonTree& j) {
            j["registers"]["right"] = JsonTree::array({JsonTree::object({{"id", "x"}})});
        }),
        with([](JsonTree& j) {
            j["rightHand"]["buttons"] = JsonTree::array();
            // 5000 copies of one button, against the 106 of a built-in button accordion, and all
            // with the same id.
            for (int i = 0; i < 5000; ++i) j["rightHand"]["buttons"].push_back(j["leftHand"]["buttons"][0]);
        }),
    };
    for (const std::string& text : cases) {
        try {
            resolveInstrument(text);
            // Reached only if no exception was thrown. The message is cut to 80 characters because
            // one case is 100000 characters long.
            ADD_FAILURE() << "accepted: " << text.substr(0, 80);
        } catch (const Error& e) {
            // An exception of another type isn't caught here and fails the test, so parser errors
            // must arrive as Error.
            EXPECT_EQ(e.code(), "bad-instrument");
        }
    }
}

}  // namespace
}  // namespace plivora
