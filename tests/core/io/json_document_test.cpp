/*
 * Parses JSON text with JsonDocument, reads it through JsonValue, and holds JsonWriter's output
 * against dumpJson. The tests first read one text that covers the value kinds and escapes, then
 * feed in texts that must be refused, then build the same object twice, once by writer calls and
 * once as a Json tree. Failures of parsing and of access arrive alike, as JsonShapeError. The
 * writer has no tree behind it, so its calls must follow the nesting of the text they produce,
 * each key before its value.
 */
#include <gtest/gtest.h>

#include "io/json.h"
#include "io/json_document.h"
#include "io/json_writer.h"

namespace plivora {
namespace {

TEST(JsonDocument, ReadsValuesMembersAndEscapes) {
    std::string text =
        R"( {"a": [1, -2.5, 1e3, true, false, null, "x\"\\\/\b\f\n\r\t\u00e9\ud834\udd1e"], "b": {}, "c": [], "a2": 9007199254740993, "big": 1e400, "dup": 1, "dup": 2} )";
    JsonDocument doc(text);
    JsonValue root = doc.root();
    ASSERT_TRUE(root.isObject());
    // Both "dup" members count, so six distinct keys give a size of seven; lookup by name and
    // iteration treat repeats differently, as the checks below show.
    EXPECT_EQ(root.size(), 7u);
    JsonValue a = root.field("a");
    ASSERT_EQ(a.size(), 7u);
    std::vector<JsonValue> items;
    for (JsonValue v : a) items.push_back(v);
    EXPECT_EQ(items[0].integer("n"), 1);
    EXPECT_DOUBLE_EQ(items[1].real("n"), -2.5);
    EXPECT_EQ(items[2].integer("n"), 1000);  // a whole number written with an exponent
    EXPECT_TRUE(items[3].boolean("b"));
    EXPECT_FALSE(items[4].boolean("b"));
    EXPECT_TRUE(items[5].isNull());
    EXPECT_EQ(items[6].string("s"), "x\"\\/\b\f\n\r\té\xF0\x9D\x84\x9E");
    EXPECT_EQ(root.field("b").size(), 0u);
    EXPECT_TRUE(root.field("c").isArray());
    // 9007199254740993 is 2^53 + 1, which no double can hold, so the match proves that the digits
    // were not read by way of a double.
    EXPECT_EQ(root.field("a2").integer("n", 0, INT64_MAX), 9007199254740993);
    EXPECT_THROW(root.field("big").real("n"), JsonShapeError);  // infinite
    EXPECT_EQ(root.field("dup").integer("n"), 2);               // the last one wins
    EXPECT_FALSE(root.find("zzz").has_value());
    EXPECT_THROW(root.field("zzz"), JsonShapeError);
    EXPECT_THROW(items[1].integer("n"), JsonShapeError);
    EXPECT_THROW(items[0].integer("n", 2, 5), JsonShapeError);
    EXPECT_THROW(items[0].string("s"), JsonShapeError);
    EXPECT_THROW(a.requireObject("a"), JsonShapeError);

    std::vector<std::string> keys;
    for (JsonValue member : root) keys.push_back(std::string(member.key()));
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c", "a2", "big", "dup", "dup"}));
    // A leading UTF-8 byte-order mark is skipped, not taken for a stray character.
    EXPECT_EQ(JsonDocument("\xEF\xBB\xBF[1]").root().size(), 1u);
}

TEST(JsonDocument, RejectsWhatIsNotStrictJson) {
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
        "\"unterminated",
        std::string(JsonDocument::kMaxJsonDepth + 2, '[') + std::string(JsonDocument::kMaxJsonDepth + 2, ']'),
    };
    // The braces matter: JsonDocument(text) as a statement would declare a new variable called
    // text and parse nothing.
    for (const std::string& text : cases) EXPECT_THROW(JsonDocument{text}, JsonShapeError) << text.substr(0, 20);
    std::string deepest = std::string(JsonDocument::kMaxJsonDepth, '[') + std::string(JsonDocument::kMaxJsonDepth, ']');
    EXPECT_NO_THROW(JsonDocument{deepest});
}

TEST(JsonWriter, WritesWhatDumpJsonWrites) {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    w.field("int", 42);
    w.field("negative", std::int64_t{-9007199254740993});
    w.field("whole", 5.0);
    w.field("half", 0.5);
    w.field("third", 1.0 / 3);
    w.field("tiny", 1e-7);
    w.field("huge", 1.5e300);
    w.field("sum", 0.67 + 0.15);
    w.field("text", "quote \" backslash \\ tab \t newline \n bell \x07 del \x7f é");
    // The literal is split because a hex escape takes in every hex digit that follows, so \xFFb
    // would be read as one escape. The lone FF and the cut-off E2 82 each become one U+FFFD.
    w.field("broken",
            "a\xFF"
            "b\xE2\x82");
    w.key("list");
    w.beginArray();
    w.value(true);
    w.null();
    w.beginObject();
    w.endObject();
    w.beginArray();
    w.endArray();
    w.endArray();
    w.endObject();

    Json j = Json::object();
    j["int"] = 42;
    j["negative"] = -9007199254740993;
    j["whole"] = jsonNumber(5.0);
    j["half"] = 0.5;
    j["third"] = 1.0 / 3;
    j["tiny"] = 1e-7;
    j["huge"] = 1.5e300;
    j["sum"] = 0.67 + 0.15;
    j["text"] = "quote \" backslash \\ tab \t newline \n bell \x07 del \x7f é";
    j["broken"] =
        "a\xFF"
        "b\xE2\x82";
    j["list"] = Json::array({true, nullptr, Json::object(), Json::array()});
    // The texts are compared whole, so the members of j have to be assigned in the same order as
    // the writer calls above.
    EXPECT_EQ(out, dumpJson(j));
    // What it writes reads back to the same values.
    JsonDocument doc(out);
    EXPECT_DOUBLE_EQ(doc.root().field("third").real("third"), 1.0 / 3);
    EXPECT_EQ(doc.root().field("broken").string("broken"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
}  // namespace plivora
