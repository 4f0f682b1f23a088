/*
 * Turns the bytes of an XML file into a parsed tree and reads text and numbers out of its nodes.
 * Bytes go through decodeXmlText first, the resulting string is handed to XmlDocument, and the
 * free functions work on node handles reached from root(). Those handles point into the document,
 * so it must outlive them. A null node or a missing attribute is not an error: it yields an empty
 * result or none, so lookups can be chained unchecked.
 */
#include "io/xml_document.h"

#include <charconv>
#include <cmath>

#include "base/error.h"
#include "base/text.h"
#include "io/utf8.h"

namespace plivora {

namespace {

// UTF-16 after its byte-order mark; an unpaired surrogate or an odd last
// byte becomes U+FFFD.
std::string decodeUtf16(ByteView bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        return bigEndian ? (char32_t{bytes[i]} << 8 | bytes[i + 1]) : (char32_t{bytes[i + 1]} << 8 | bytes[i]);
    };
    std::size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // A pair needs two more bytes after this unit. D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A high surrogate without its low half falls through to U+FFFD, and the
        // unit after it is decoded on its own.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c);
    }
    if (i < bytes.size()) appendUtf8(out, 0xFFFD);
    return out;
}

// The nodes' depth, walked without recursion.
bool nestsTooDeep(XmlNode root) {
    int depth = 0;
    XmlNode node = root;
    while (node) {
        if (XmlNode first = node.first_child()) {
            // Depth grows on each step down and shrinks on each step up, while a move to a sibling
            // leaves it alone. The document element has depth 1.
            if (++depth > kMaxXmlDepth) return true;
            node = first;
            continue;
        }
        // Climbs until some ancestor has an unvisited sibling; arriving back at the root means the
        // whole tree was seen.
        while (node && node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return false;
}

}  // namespace

std::string decodeXmlText(ByteView bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return decodeUtf16(bytes, false);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return decodeUtf16(bytes, true);
    return decodeUtf8(bytes);
}

XmlDocument::XmlDocument(std::string text, const std::string& errorCode) : text_(std::move(text)) {
    // Whitespace between elements is kept: an element's text is all of its
    // character data. No DOCTYPE node, no processing instructions, no comments.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    // The parser writes into text_ and keeps pointers to it, so text_ must not change afterwards
    // and is declared before document_ in order to be destroyed after it.
    pugi::xml_parse_result result =
        document_.load_buffer_inplace(text_.data(), text_.size(), options, pugi::encoding_utf8);
    root_ = document_.document_element();
    if (!result || !root_) throw Error(errorCode, "not a valid XML file");
    if (nestsTooDeep(document_))
        throw Error("too-large", "XML elements nest deeper than " + std::to_string(kMaxXmlDepth) + " levels");
}

// For <a>x<b>y</b>z</a> this gives "xz" for a: the text inside b belongs to b.
std::string ownText(XmlNode node) {
    std::string out;
    for (XmlNode c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return out;
}

std::vector<XmlNode> childrenNamed(XmlNode node, const char* name) {
    std::vector<XmlNode> out;
    for (XmlNode c : node.children(name)) out.push_back(c);
    return out;
}

std::vector<XmlNode> descendants(XmlNode node, const char* name) {
    std::vector<XmlNode> out;
    if (!node) return out;
    // The walk is iterative, so deep trees cost no stack. It starts below the node and stops on
    // climbing back to it, so the node itself is not in the result.
    XmlNode current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_element && named(current, name)) out.push_back(current);
        if (XmlNode first = current.first_child()) {
            current = first;
            continue;
        }
        while (current && current != node && !current.next_sibling()) current = current.parent();
        if (!current || current == node) break;
        current = current.next_sibling();
    }
    return out;
}

std::optional<std::string> trimmedText(XmlNode node) {
    if (!node) return std::nullopt;
    // The common case, one run of character data, without a copy of it first.
    XmlNode first = node.first_child();
    if (first && !first.next_sibling() && first.type() == pugi::node_pcdata)
        return std::string(trimText(first.value()));
    // An element without text gives an empty string, not none; none is kept for a null node.
    return std::string(trimText(ownText(node)));
}

std::optional<double> parseNumber(std::string_view text) {
    text = trimText(text);
    // from_chars accepts a leading minus but no plus, so one plus is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end means trailing characters, so "12px" is no number. The finiteness
    // check is needed because from_chars also reads "inf" and "nan".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> numberText(XmlNode node) {
    if (!node) return std::nullopt;
    XmlNode first = node.first_child();
    if (first && !first.next_sibling() && first.type() == pugi::node_pcdata) return parseNumber(first.value());
    return parseNumber(ownText(node));
}

// A missing attribute and an empty one both give an empty string; hasAttribute tells them apart.
std::string attributeText(XmlNode node, const char* name) {
    return std::string(trimText(node.attribute(name).value()));
}

std::optional<double> attributeNumber(XmlNode node, const char* name) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return std::nullopt;
    return parseNumber(a.value());
}

bool hasAttribute(XmlNode node, const char* name) { return static_cast<bool>(node.attribute(name)); }

}  // namespace plivora
