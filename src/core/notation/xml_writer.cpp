/*
 * Appends markup directly to the caller's string, building no tree first. A start tag is left
 * without its ">" so that attributes can still join it; the next child, text or close finishes it.
 * Opening pushes the name and closing pops it, so the two calls must balance, and attributes
 * belong only between an open and whatever is written next. The stack holds views, not copies: a
 * name must stay alive until its element is closed.
 */
#include "notation/xml_writer.h"

#include <charconv>

#include "io/utf8.h"

namespace plivora {

namespace {

void appendNumber(std::string& out, std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room and its error code needs no check.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Printable ASCII without markup characters: written as it is.
bool plainText(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"') return false;
    }
    return true;
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
    if (plainText(text)) {
        out += text;
        return;
    }
    // Stays empty for valid input, so `text` keeps viewing the caller's bytes. It has to live as
    // long as the loop, which may read through it.
    const std::string repaired = isValidUtf8(text) ? std::string() : repairUtf8(text);
    if (!repaired.empty()) text = repaired;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (attribute && c == '"') {
            out += "&quot;";
        } else if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            continue;  // not a character of XML 1.0
        } else if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            i += 2;  // U+FFFE and U+FFFF are not characters either
        } else {
            out += c;
        }
    }
}

void XmlWriter::endStartTag() {
    if (!inStartTag_) return;
    out_ += '>';
    inStartTag_ = false;
}

XmlWriter& XmlWriter::open(std::string_view name) {
    endStartTag();
    out_ += '<';
    out_ += name;
    open_.push_back(name);
    inStartTag_ = true;
    return *this;
}

XmlWriter& XmlWriter::attribute(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendEscaped(out_, value, true);
    out_ += '"';
    return *this;
}

XmlWriter& XmlWriter::attribute(std::string_view name, std::int64_t value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendNumber(out_, value);
    out_ += '"';
    return *this;
}

XmlWriter& XmlWriter::text(std::string_view text) {
    endStartTag();
    appendEscaped(out_, text);
    return *this;
}

XmlWriter& XmlWriter::close() {
    // The flag still being set means nothing was written inside:
    // open("a").open("b").close().close() gives <a><b/></a>, since opening b already ended the tag
    // of a.
    if (inStartTag_) {
        out_ += "/>";
        inStartTag_ = false;
    } else {
        out_ += "</";
        out_ += open_.back();
        out_ += '>';
    }
    open_.pop_back();
    return *this;
}

// The most frequent elements, written without a visit to the stack of open ones.
template <class Content>
XmlWriter& XmlWriter::leaf(std::string_view name, const Content& content) {
    // The parent's tag must be ended here because this path bypasses open(). `content` may only
    // append to the string.
    endStartTag();
    out_ += '<';
    out_ += name;
    out_ += '>';
    content();
    out_ += "</";
    out_ += name;
    out_ += '>';
    return *this;
}

XmlWriter& XmlWriter::element(std::string_view name, std::string_view text) {
    if (text.empty()) return empty(name);
    return leaf(name, [&] { appendEscaped(out_, text); });
}

XmlWriter& XmlWriter::element(std::string_view name, std::int64_t value) {
    return leaf(name, [&] { appendNumber(out_, value); });
}

}  // namespace plivora
