/*
 * Compares JsonWriter's output with literal text, once compact and once indented. The writer
 * appends to a string owned by the caller, so the tests inspect that string after the last end
 * call. The compact text is also parsed again with JsonDocument, to show that numbers survive the
 * round trip.
 */
#include <gtest/gtest.h>

#include "io/json_reader.h"
#include "io/json_writer.h"

namespace plivora {
namespace {

TEST(JsonWriter, WritesCompactTextWithShortestNumbers) {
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

    EXPECT_EQ(out,
              "{\"int\":42,\"negative\":-9007199254740993,\"whole\":5,\"half\":0.5,\"third\":0.3333333333333333,"
              "\"tiny\":1e-07,\"huge\":1.5e+300,\"sum\":0.8200000000000001,"
              "\"text\":\"quote \\\" backslash \\\\ tab \\t newline \\n bell \\u0007 del \x7f é\","
              "\"broken\":\"a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\",\"list\":[true,null,{},[]]}");
    // What it writes reads back to the same values.
    JsonDocument doc(out);
    EXPECT_DOUBLE_EQ(doc.root().field("third").real("third"), 1.0 / 3);
    EXPECT_DOUBLE_EQ(doc.root().field("sum").real("sum"), 0.67 + 0.15);
    EXPECT_EQ(doc.root().field("negative").integer("negative", INT64_MIN, 0), -9007199254740993);
}

TEST(JsonWriter, IndentsEveryMemberAndElement) {
    std::string out;
    // The 2 is the number of spaces per nesting level. Indented output also puts a space after
    // each colon, but empty objects and arrays stay closed on one line.
    JsonWriter w(out, 2);
    w.beginObject();
    w.field("a", 1);
    w.key("b");
    w.beginArray();
    w.value(true);
    w.beginObject();
    w.endObject();
    w.endArray();
    w.key("c");
    w.beginObject();
    w.key("d");
    w.null();
    w.endObject();
    w.key("e");
    w.beginArray();
    w.endArray();
    w.endObject();
    EXPECT_EQ(out,
              "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    {}\n  ],\n  \"c\": {\n    \"d\": null\n  },\n  \"e\": []\n}");
}

}  // namespace
}  // namespace plivora
