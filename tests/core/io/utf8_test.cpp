/*
 * Checks that decodeUtf8 turns any of the sample byte strings into valid UTF-8, and that
 * repairUtf8 differs in keeping a leading byte-order mark.
 */
#include <gtest/gtest.h>

#include "io/utf8.h"

namespace plivora {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8, DecodingNeverFails) {
    struct Case {
        std::string in, out;
    };
    // The number of U+FFFD follows how far the bytes could still begin a character. E2 82 could,
    // so it gives one; A0 cannot follow ED, so ED A0 80 gives three.
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\xEF\xBB\xBFwith BOM", "with BOM"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},  // only the leading one goes
        {"Пісня é 𝄞", "Пісня é 𝄞"},
        {"a\xFF"
         "b",
         "a" + R + "b"},
        {"\xC0\xAF", R + R},                  // overlong
        {"\xED\xA0\x80", R + R + R},          // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
        {"\xE2\x82", R},                      // cut short at the end: one maximal subpart
        {"\xE2\x82x", R + "x"},
        {"\xF0\x9D\x84", R},
        {"\x80\x80", R + R},
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (const Case& c : cases) {
        std::string out = decodeUtf8(c.in);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_TRUE(isValidUtf8(out));
    }
    EXPECT_FALSE(isValidUtf8("\xC3"));
    EXPECT_EQ(repairUtf8("\xEF\xBB\xBFx\xFF"), "\xEF\xBB\xBFx" + R);
}

}  // namespace
}  // namespace plivora
