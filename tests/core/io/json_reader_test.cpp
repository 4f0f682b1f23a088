/*
 * Checks what JsonDocument accepts, what JsonValue hands out and which messages JsonShapeError
 * carries. Parsing is all or nothing: a malformed text, a repeated key, nesting that is too deep
 * or a parsed form that is too big throws from the constructor. Accessors throw later, when a
 * value has the wrong kind or lies outside the range the caller gave. The limits are taken from
 * JsonDocument's own constants, so the tests follow when those change.
 */
#include <gtest/gtest.h>

#include "io/json_reader.h"

namespace plivora {
namespace {

TEST(JsonReader, ReadsValuesMembersAndEscapes) {
    std::string text =
        R"( {"a": [1, -2.5, 1e3, true, false, null, "x\"\\\/\b\f\n\r\t\u00e9\ud834\udd1e"], "b": {}, "c": [], "a2": 9007199254740993, "big": 1e300, "u": 18446744073709551615} )";
    JsonDocument doc(text);
    JsonValue root = doc.root();
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(root.size(), 6u);
    JsonValue a = root.field("a");
    ASSERT_EQ(a.size(), 7u);
    std::vector<JsonValue> items;
    for (JsonValue v : a) items.push_back(v);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].integer("n"), 1);
    EXPECT_DOUBLE_EQ(items[1].real("n"), -2.5);
    EXPECT_EQ(items[2].integer("n"), 1000);  // a whole number written with an exponent
    EXPECT_TRUE(items[3].boolean("b"));
    EXPECT_FALSE(items[4].boolean("b"));
    EXPECT_TRUE(items[5].isNull());
    EXPECT_EQ(items[6].string("s"), "x\"\\/\b\f\n\r\té\xF0\x9D\x84\x9E");
    EXPECT_EQ(root.field("b").size(), 0u);
    EXPECT_TRUE(root.field("c").isArray());
    EXPECT_EQ(root.field("a2").integer("n", 0, INT64_MAX), 9007199254740993);
    EXPECT_DOUBLE_EQ(root.field("big").real("n"), 1e300);
    EXPECT_THROW(root.field("big").integer("n"), JsonShapeError);  // whole, but out of range
    // 18446744073709551615 is 2^64 - 1. It parses, but is above INT64_MAX, so the accessor has to
    // refuse it and not wrap it to -1.
    EXPECT_THROW(root.field("u").integer("n", 0, INT64_MAX), JsonShapeError);
    EXPECT_FALSE(root.find("zzz").has_value());
    EXPECT_THROW(root.field("zzz"), JsonShapeError);
    EXPECT_THROW(items[1].integer("n"), JsonShapeError);
    EXPECT_THROW(items[0].integer("n", 2, 5), JsonShapeError);
    EXPECT_THROW(items[0].string("s"), JsonShapeError);
    EXPECT_THROW(items[6].real("s"), JsonShapeError);
    EXPECT_THROW(items[5].boolean("b"), JsonShapeError);
    EXPECT_THROW(a.requireObject("a"), JsonShapeError);
    EXPECT_THROW(root.requireArray("root"), JsonShapeError);
    try {
        // The name passed in does not select anything; it labels the error. The value 1 is below
        // the lower bound 2, so the message starts with "pitch".
        items[0].integer("pitch", 2, 5);
    } catch (const JsonShapeError& e) {
        EXPECT_STREQ(e.what(), "pitch: expected a number in range");
    }

    std::vector<std::string> keys;
    for (JsonValue member : root) keys.push_back(std::string(member.key()));
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c", "a2", "big", "u"}));
    EXPECT_EQ(JsonDocument("\xEF\xBB\xBF[1]").root().size(), 1u);
    // Values that are no containers have nothing to iterate.
    EXPECT_FALSE(items[0].begin() != items[0].end());
}

TEST(JsonReader, RejectsWhatIsNotStrictJson) {
    // Among the string cases are a raw control character, unpaired surrogate escapes, a lead byte
    // C3 without its continuation, and ED A0 80, a surrogate encoded as UTF-8. The byte-order mark
    // on its own fails because no value follows it.
    const std::string cases[] = {
        "",
        " ",
        "{",
        "[1,]",
        "{\"a\":1,}",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[-]",
        "[+1]",
        "tru",
        "nul",
        "[1] 2",
        "{a:1}",
        "{\"a\" 1}",
        "[\"\x01\"]",
        "[\"\\x\"]",
        "[\"\\u12\"]",
        "[\"\\ud800\"]",
        "[\"\\udc00\"]",
        "[\"\\ud800\\u0041\"]",
        "[\"\xC3\"]",
        "[\"\xED\xA0\x80\"]",
        "['a']",
        "[NaN]",
        "[Infinity]",
        "[-Infinity]",
        "[1e400]",                           // beyond a finite double
        "[123456789012345678901234567890]",  // beyond 64 bits
        "\"unterminated",
        "\xEF\xBB\xBF",
        std::string(JsonDocument::kMaxJsonDepth + 2, '[') + std::string(JsonDocument::kMaxJsonDepth + 2, ']'),
    };
    for (const std::string& text : cases) {
        try {
            // ADD_FAILURE is reached only when the constructor returns. Catching by hand, in place
            // of EXPECT_THROW, lets the message be compared too: malformed texts share one
            // wording, unlike repeated keys below.
            JsonDocument document(text);
            ADD_FAILURE() << "accepted: " << text.substr(0, 20);
        } catch (const JsonShapeError& e) {
            EXPECT_STREQ(e.what(), "not valid JSON") << text.substr(0, 20);
        }
    }
    // A key given twice in one object, at any depth, in a small or a large object.
    const std::pair<std::string, std::string> repeated[] = {
        {R"({"ppq":960,"ppq":1})", "ppq"},
        {R"([{"a":{"b":1,"c":[{"d":1,"d":1}]}}])", "d"},
        {R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"kA":10,"kB":11,"kC":12,"kD":13,"kE":14,"kF":15,"kG":16,"k3":3})",
         "k3"},
    };
    // The message must name the repeated key itself. In the second text that is "d", inside an
    // object in an array, and in the third "k3" returns after 17 distinct keys.
    for (const auto& [text, key] : repeated) {
        try {
            JsonDocument document(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const JsonShapeError& e) {
            EXPECT_EQ(e.what(), "the key \"" + key + "\" is given twice") << text;
        }
    }
    std::string deepest = std::string(JsonDocument::kMaxJsonDepth, '[') + std::string(JsonDocument::kMaxJsonDepth, ']');
    EXPECT_NO_THROW(JsonDocument{deepest});
    // A key may recur in other objects, and one text as a key and a value.
    EXPECT_NO_THROW(JsonDocument{R"([{"a":{"a":"a"}},{"a":1},{"b":1,"c":{"b":1}}])"});
    std::string wide = "{";
    for (int i = 0; i < 100; ++i) wide += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Every member was added with a comma after it, so the last comma is overwritten by the
    // closing brace.
    wide.back() = '}';
    EXPECT_EQ(JsonDocument{wide}.root().size(), 100u);
}

TEST(JsonReader, BoundsWhatItHolds) {
    // Each "0," is two words of parsed form.
    std::string many = "[";
    // These elements alone use up the word limit, give or take a rounding, and the final 0 added
    // below goes past it.
    for (std::size_t i = 0; i < JsonDocument::kMaxJsonWords / 2; ++i) many += "0,";
    many += "0]";
    EXPECT_THROW(JsonDocument{many}, JsonShapeError);
    // With n loop steps the text has 2n + 3 characters and n + 1 remain. For n = 4, "[0,0,0,0,0]"
    // is cut to "[0,0," and then becomes "[0,0]". This needs an even n: an odd one would have its
    // last digit replaced, leaving a comma before the bracket.
    many.resize(many.size() / 2);
    many.back() = ']';
    EXPECT_NO_THROW(JsonDocument{many});
}

}  // namespace
}  // namespace plivora
