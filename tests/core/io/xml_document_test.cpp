/*
 * Parses XML text with XmlDocument, queries the tree through free functions, and decodes raw bytes
 * to UTF-8 with decodeXmlText. Bytes go through decodeXmlText first and the resulting string then
 * goes to XmlDocument. The queries return an empty optional for something absent, which differs
 * from the empty text of an element that is there. Entities from a document type are left
 * unexpanded, and nesting is limited.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/error.h"
#include "io/bytes.h"
#include "io/xml_document.h"

namespace plivora {
namespace {

// Gives "code: detail" for a refused text and "" for an accepted one. The second constructor
// argument becomes the code for malformed XML; too deep nesting reports its own code.
std::string errorOf(const std::string& text) {
    try {
        XmlDocument document(text, "not-musicxml");
        return "";
    } catch (const Error& e) {
        return e.code() + ": " + e.detail();
    }
}

TEST(XmlDocument, MalformedTextIsNotValidXml) {
    for (const char* text : {"", "   ", "<a>", "<a></b>", "<a><b></a></b>", "<a", "no markup",
                             "<!-- only a comment -->", "<a x=\"1></a>", "<?xml version=\"1.0\"?>"})
        EXPECT_EQ(errorOf(text), "not-musicxml: not a valid XML file") << text;
    EXPECT_EQ(errorOf("<a/>"), "");
}

TEST(XmlDocument, TextQueries) {
    XmlDocument document(
        "<?xml version='1.0'?><!-- c --><score a=' x &amp; y '>"
        "<n>  7.5 </n><n>one</n> <m>  two <i>x</i> three </m><![CDATA[<raw>]]>"
        "<d><n>inner</n></d><e/><f>&lt;&#x41;&#66;&gt;&unknown;</f><g>+3</g><h>1e999</h></score>",
        "not-musicxml");
    XmlNode root = document.root();
    EXPECT_STREQ(root.name(), "score");
    // The attribute value is trimmed and its entity decoded, so ' x &amp; y ' becomes "x & y".
    EXPECT_EQ(attributeText(root, "a"), "x & y");
    EXPECT_EQ(textAt(root, "n"), "7.5");
    EXPECT_EQ(numberAt(root, "n"), 7.5);
    // Direct children alone count here. The third n sits inside d and turns up in descendants()
    // below.
    EXPECT_EQ(childrenNamed(root, "n").size(), 2u);
    // All character data directly inside, in document order, between children too.
    EXPECT_EQ(ownText(child(root, "m")), "  two  three ");
    // Trimming works on the ends only, so the two spaces that stood around the i element remain in
    // the middle.
    EXPECT_EQ(textAt(root, "m"), "two  three");
    EXPECT_EQ(ownText(root), " <raw>");
    EXPECT_EQ(textAt(root, "d", "n"), "inner");
    // A missing child gives no value, while the empty element e on the next line gives an empty
    // string.
    EXPECT_FALSE(textAt(root, "d", "x"));
    EXPECT_EQ(textAt(root, "e"), "");
    EXPECT_FALSE(numberAt(root, "e"));
    EXPECT_FALSE(numberAt(root, "m"));
    EXPECT_EQ(numberAt(root, "g"), 3);
    // 1e999 is beyond a finite double, so it counts as no number, not as infinity.
    EXPECT_FALSE(numberAt(root, "h"));
    // The predefined entities and character references only; others stay as written.
    EXPECT_EQ(textAt(root, "f"), "<AB>&unknown;");
    std::vector<XmlNode> all = descendants(root, "n");
    ASSERT_EQ(all.size(), 3u);
    // An empty name does not mean the node itself; trimmedText is the call for a node's own text.
    EXPECT_EQ(textAt(all[2], ""), std::nullopt);
    EXPECT_EQ(trimmedText(all[2]), "inner");
    EXPECT_FALSE(parseNumber("3+2"));
    EXPECT_FALSE(parseNumber("++3"));
    EXPECT_EQ(parseNumber(" -0.25 "), -0.25);
}

TEST(XmlDocument, NeverLoadsWhatTheDocumentTypeNames) {
    // An external entity and a parameter entity pointing at a local file:
    // neither is ever read, the reference stays as written.
    const char* secret = "/tmp/plivora-xml-secret.txt";
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // its content is on disk before the parser runs.
    std::ofstream(secret) << "SECRET";
    std::string text = std::string("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file://") + secret +
                       "\"><!ENTITY % p SYSTEM \"file://" + secret + "\"> %p; <!ENTITY y \"inner\">]><a>&x;&y;</a>";
    XmlDocument document(text, "not-musicxml");
    // y is declared with its value inline and needs no file, yet it is not expanded either.
    EXPECT_EQ(ownText(document.root()), "&x;&y;");
    std::remove(secret);
}

TEST(XmlDocument, NestingIsCapped) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    EXPECT_EQ(errorOf(deep).substr(0, 10), "too-large:");
    std::string fine;
    for (int i = 0; i < 200; ++i) fine += "<a>";
    for (int i = 0; i < 200; ++i) fine += "</a>";
    EXPECT_EQ(errorOf(fine), "");
    // The root is not its own descendant, so 200 nested elements give 199.
    EXPECT_EQ(descendants(XmlDocument(fine, "x").root(), "a").size(), 199u);
}

TEST(DecodeXmlText, Utf16WithByteOrderMark) {
    // Works on UTF-16 code units, so a character beyond U+FFFF, such as 𝄞, is written as two
    // units, each in the chosen byte order.
    auto utf16 = [](std::u16string text, bool bigEndian) {
        Bytes bytes = bigEndian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
        for (char16_t c : text) {
            std::uint8_t hi = static_cast<std::uint8_t>(c >> 8), lo = static_cast<std::uint8_t>(c & 0xFF);
            bytes.push_back(bigEndian ? hi : lo);
            bytes.push_back(bigEndian ? lo : hi);
        }
        return bytes;
    };
    std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>Ж 𝄞</a>";
    for (bool bigEndian : {false, true}) {
        std::string decoded = decodeXmlText(utf16(text, bigEndian));
        EXPECT_EQ(decoded, "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>Ж 𝄞</a>");
        // The declaration still says UTF-16 although the string is now UTF-8, so the parser must
        // not decode by that label.
        XmlDocument document(decoded, "not-musicxml");
        EXPECT_EQ(ownText(document.root()), "Ж 𝄞");
    }
    // A lone surrogate and an odd last byte become U+FFFD.
    Bytes broken = utf16(u"<a>", false);
    // In little-endian order 00 D8 is the lone surrogate D800, 41 00 is "A", and the last 41 has
    // no second byte.
    broken.insert(broken.end(), {0x00, 0xD8, 0x41, 0x00, 0x41});
    EXPECT_EQ(decodeXmlText(broken),
              "<a>\xEF\xBF\xBD"
              "A\xEF\xBF\xBD");
    // UTF-8 keeps its byte-order mark out and repairs bad bytes.
    EXPECT_EQ(decodeXmlText(toBytes("\xEF\xBB\xBF<a>\xFF</a>")), "<a>\xEF\xBF\xBD</a>");
}

}  // namespace
}  // namespace plivora
