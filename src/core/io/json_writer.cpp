/*
 * Appends JSON tokens to the caller's string and works out the commas, line breaks and escapes
 * between them. Every key, value and opening bracket first passes through separate(), which
 * decides from depth_, empty_ and afterKey_ what must come before it. Strings take a fast path
 * when they need no change and are otherwise checked, repaired and escaped.
 */
#include "io/json_writer.h"

#include <charconv>
#include <cmath>

#include "io/utf8.h"

namespace plivora {

void JsonWriter::newline() {
    if (indent_ <= 0) return;
    out_ += '\n';
    // With an indent of 2 at depth 3 the line starts with 6 blanks.
    out_.append(static_cast<std::size_t>(indent_ * depth_), ' ');
}

// For {"a":1,"b":2}, key a finds the object empty and adds no comma, the 1 only clears afterKey_,
// and key b adds the comma. At depth 0 nothing is put in front.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ == 0) return;
    if (!empty_) out_ += ',';
    empty_ = false;
    newline();
}

// separate() must run first, while empty_ still describes the enclosing level.
void JsonWriter::open(char bracket) {
    separate();
    out_ += bracket;
    ++depth_;
    empty_ = true;
}

void JsonWriter::close(char bracket) {
    // Lowered before the line break, so the bracket lines up with the line that opened it.
    --depth_;
    if (!empty_) newline();
    out_ += bracket;
    // The enclosing level now holds at least this list or object, so one flag is enough and no
    // stack is needed.
    empty_ = false;
}

void JsonWriter::key(std::string_view name) {
    separate();
    string(name);
    out_ += indent_ > 0 ? ": " : ":";
    afterKey_ = true;
}

void JsonWriter::null() {
    separate();
    out_ += "null";
}

void JsonWriter::value(bool v) {
    separate();
    out_ += v ? "true" : "false";
}

void JsonWriter::integer(std::int64_t v) {
    separate();
    // The longest 64-bit integer, the minimum with its sign, takes 20 characters.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out_.append(buffer, result.ptr);
}

void JsonWriter::value(double v) {
    // null() and integer() call separate() themselves, so both returns come before the call below;
    // a second call would add a stray comma.
    if (!std::isfinite(v)) return null();
    // Up to 2^53 every whole double is exactly an integer; beyond it the
    // shortest form is the exponent form anyway.
    if (std::trunc(v) == v && std::fabs(v) < 9007199254740992.0) return integer(static_cast<std::int64_t>(v));
    separate();
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out_.append(buffer, result.ptr);
}

void JsonWriter::value(std::string_view v) {
    separate();
    string(v);
}

void JsonWriter::string(std::string_view text) {
    out_ += '"';
    bool plain = true;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up need no escape, but they send the text to the UTF-8 check.
        if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain)
        out_ += text;
    else if (isValidUtf8(text))
        escaped(text);
    else
        escaped(repairUtf8(text));
    out_ += '"';
}

void JsonWriter::escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (b < 0x20) {
                    out_ += "\\u00";
                    out_ += kHex[b >> 4];
                    out_ += kHex[b & 15];
                } else {
                    // Bytes of multi-byte characters pass through unchanged.
                    out_ += c;
                }
        }
    }
}

}  // namespace plivora
