/*
 * Turns a JSON text into one flat table of nodes in a single forward pass and then answers typed
 * questions about it. JsonParser descends recursively and appends to the document's nodes_,
 * strings_ and unescaped_; a container's node goes in before its children's, and its end and count
 * are filled in once they are parsed. JsonValue is no more than a document pointer and an index
 * into that table, so it is cheap to copy and valid only while the document lives. Moving from one
 * sibling to the next means jumping to the node's end, past its whole subtree.
 */
#include "io/json_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "io/utf8.h"

namespace plivora {

namespace {

// Syntax errors and exceeded limits both end here, so callers see one message whatever the cause.
[[noreturn]] void invalid() { throw JsonShapeError("not valid JSON"); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Exists only while the JsonDocument constructor runs and writes straight into the document's
// private tables. The value parsers start with pos_ on the first character of their value and
// leave it just after the last one.
class JsonParser {
public:
    JsonParser(std::string_view text, JsonDocument& doc) : text_(text), doc_(doc) {}

    // Accepts exactly one value with blanks around it. An empty text fails in parseValue, and
    // leftovers such as the second number in "1 2" fail at the final check.
    void parseDocument() {
        skipBlanks();
        parseValue(JsonDocument::kNoKey, 0);
        skipBlanks();
        if (pos_ != text_.size()) invalid();
    }

private:
    using Node = JsonDocument::Node;
    using Kind = JsonDocument::Kind;

    void skipBlanks() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
            ++pos_;
        }
    }

    // The end of the text reads as '\0', which no branch of the grammar accepts, so callers need
    // no separate bounds check: each ends in invalid() on it, as it does for a real zero byte.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    void expectWord(std::string_view word) {
        // substr() shortens the piece at the end of the text, so a cut-off "tru" compares unequal.
        // What follows the word is left to the caller: "truex" fails because no comma, bracket or
        // end comes next.
        if (text_.substr(pos_, word.size()) != word) invalid();
        pos_ += word.size();
    }

    std::uint32_t addString(std::string_view s) {
        doc_.strings_.push_back(s);
        return static_cast<std::uint32_t>(doc_.strings_.size() - 1);
    }

    // Returns an index and not a reference, because parsing children grows nodes_ and may move its
    // contents.
    std::uint32_t addNode(std::uint32_t key, Kind kind) {
        // Containers and scalars alike count towards the limit, which also keeps indexes well
        // within 32 bits and clear of kNoKey.
        if (doc_.nodes_.size() >= JsonDocument::kMaxJsonValues) invalid();
        Node node;
        node.kind = kind;
        node.key = key;
        doc_.nodes_.push_back(node);
        return static_cast<std::uint32_t>(doc_.nodes_.size() - 1);
    }

    void parseValue(std::uint32_t key, int depth) {
        // The root has depth 0, and a value at depth 256 is the last one accepted. The check also
        // bounds the recursion, since parseObject and parseArray come back here for every child.
        if (depth > JsonDocument::kMaxJsonDepth) invalid();
        char c = peek();
        std::uint32_t index = 0;
        switch (c) {
            case '{':
                index = parseObject(key, depth);
                break;
            case '[':
                index = parseArray(key, depth);
                break;
            case '"': {
                std::uint32_t text = addString(parseString());
                index = addNode(key, Kind::String);
                doc_.nodes_[index].string = text;
                break;
            }
            case 't':
                expectWord("true");
                index = addNode(key, Kind::Bool);
                doc_.nodes_[index].boolean = true;
                break;
            case 'f':
                expectWord("false");
                // A new node's boolean is already false, so only "true" has to set it.
                index = addNode(key, Kind::Bool);
                break;
            case 'n':
                expectWord("null");
                index = addNode(key, Kind::Null);
                break;
            default:
                index = parseNumber(key);
                break;
        }
        // With the subtree complete, the table's size is the index after it. For [1,[2],3] the
        // nodes are the outer list 0, 1 at 1, the inner list 2, 2 at 3 and 3 at 4, with ends 5, 2,
        // 4, 4 and 5.
        doc_.nodes_[index].end = static_cast<std::uint32_t>(doc_.nodes_.size());
    }

    std::uint32_t parseObject(std::uint32_t key, int depth) {
        std::uint32_t index = addNode(key, Kind::Object);
        ++pos_;
        skipBlanks();
        std::uint32_t count = 0;
        if (peek() == '}') {
            ++pos_;
            return index;
        }
        while (true) {
            skipBlanks();
            // A name must follow each comma too, so a trailing comma as in {"a":1,} is refused
            // here.
            if (peek() != '"') invalid();
            std::uint32_t member = addString(parseString());
            skipBlanks();
            if (peek() != ':') invalid();
            ++pos_;
            skipBlanks();
            parseValue(member, depth + 1);
            ++count;
            skipBlanks();
            char c = peek();
            ++pos_;
            if (c == '}') break;
            if (c != ',') invalid();
        }
        // The node is looked up again by index, since nodes_ may have been reallocated while the
        // members were parsed.
        doc_.nodes_[index].count = count;
        return index;
    }

    std::uint32_t parseArray(std::uint32_t key, int depth) {
        std::uint32_t index = addNode(key, Kind::Array);
        ++pos_;
        skipBlanks();
        std::uint32_t count = 0;
        if (peek() == ']') {
            ++pos_;
            return index;
        }
        while (true) {
            skipBlanks();
            // After a trailing comma parseValue meets ']', takes it for a number and refuses it.
            parseValue(JsonDocument::kNoKey, depth + 1);
            ++count;
            skipBlanks();
            char c = peek();
            ++pos_;
            if (c == ']') break;
            if (c != ',') invalid();
        }
        doc_.nodes_[index].count = count;
        return index;
    }

    // At the opening quote. Strings without escapes stay views of the text.
    std::string_view parseString() {
        // The view starts after the opening quote; the closing quote is left out below but stepped
        // over.
        std::size_t start = ++pos_;
        bool ascii = true;
        while (true) {
            if (pos_ >= text_.size()) invalid();
            auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') break;
            // pos_ still stands on the backslash, and the slower path copies what was read before
            // it.
            if (c == '\\') return parseEscapedString(start);
            if (c < 0x20) invalid();
            if (c >= 0x80) ascii = false;
            ++pos_;
        }
        std::string_view s = text_.substr(start, pos_ - start);
        ++pos_;
        // Pure ASCII is valid UTF-8 already, so the check runs only when a byte of 0x80 or above
        // was seen.
        if (!ascii && !isValidUtf8(s)) invalid();
        return s;
    }

    // Builds the unescaped text in a string of its own, starting with the plain part between start
    // and the first backslash. The loop then reads that backslash itself.
    std::string_view parseEscapedString(std::size_t start) {
        std::string out(text_.substr(start, pos_ - start));
        while (true) {
            if (pos_ >= text_.size()) invalid();
            char c = text_[pos_++];
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20) invalid();
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) invalid();
            char e = text_[pos_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    appendUtf8(out, parseUnicodeEscape());
                    break;
                default:
                    invalid();
            }
        }
        // Raw bytes were copied unchecked, so the finished string is checked as a whole.
        if (!isValidUtf8(out)) invalid();
        // The returned view points into the string held by unescaped_. Appending to a deque leaves
        // earlier elements in place, which keeps all such views valid; a vector would break them
        // when it grows.
        return doc_.unescaped_.emplace_back(std::move(out));
    }

    // Reads exactly four hex digits, the highest first: 00e9 gives 0xE9.
    char32_t hex4() {
        if (pos_ + 4 > text_.size()) invalid();
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hexValue(text_[pos_++]);
            if (h < 0) invalid();
            value = (value << 4) | static_cast<char32_t>(h);
        }
        return value;
    }

    // After "\u": one code point, surrogate pairs joined; a lone surrogate is invalid.
    char32_t parseUnicodeEscape() {
        char32_t first = hex4();
        if (first >= 0xDC00 && first <= 0xDFFF) invalid();
        if (first < 0xD800 || first > 0xDBFF) return first;
        // A high surrogate counts only when a second escape with the low half follows at once.
        if (text_.substr(pos_, 2) != "\\u") invalid();
        pos_ += 2;
        char32_t second = hex4();
        if (second < 0xDC00 || second > 0xDFFF) invalid();
        // Each half carries 10 bits above 0x10000. D834 and DD1E give 0x10000 + (0x34 << 10) +
        // 0x11E = 0x1D11E.
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    // Checks the JSON grammar by hand first, because from_chars alone would accept forms JSON
    // forbids, such as leading zeros. In "012" the number ends after the 0, and the caller then
    // refuses the 1.
    std::uint32_t parseNumber(std::uint32_t key) {
        std::size_t start = pos_;
        if (peek() == '-') ++pos_;
        if (peek() == '0') {
            ++pos_;
        } else if (isDigit(peek())) {
            while (isDigit(peek())) ++pos_;
        } else {
            invalid();
        }
        bool integral = true;
        if (peek() == '.') {
            integral = false;
            ++pos_;
            if (!isDigit(peek())) invalid();
            while (isDigit(peek())) ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!isDigit(peek())) invalid();
            while (isDigit(peek())) ++pos_;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        // An integer too large for int64_t is no error here: 9223372036854775808 falls through and
        // is stored as a Real.
        if (integral) {
            std::int64_t value = 0;
            auto result = std::from_chars(first, last, value);
            if (result.ec == std::errc() && result.ptr == last) {
                std::uint32_t index = addNode(key, Kind::Integer);
                doc_.nodes_[index].integer = value;
                return index;
            }
        }
        double value = 0;
        auto result = std::from_chars(first, last, value);
        // On a range error from_chars still reports where the number ends, so ptr is checked in
        // either case.
        if (result.ptr != last || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) invalid();
        // Beyond the range of a double: an infinity (which typed access
        // rejects) or a value that underflows towards 0, as strtod gives them.
        if (result.ec == std::errc::result_out_of_range) value = std::strtod(std::string(first, last).c_str(), nullptr);
        std::uint32_t index = addNode(key, Kind::Real);
        doc_.nodes_[index].real = value;
        return index;
    }

    std::string_view text_;
    JsonDocument& doc_;
    std::size_t pos_ = 0;
};

JsonDocument::JsonDocument(std::string_view text) {
    // A UTF-8 byte order mark is skipped, as the grammar has no place for it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // A guess of one value per 16 bytes saves most regrowth: 1600 bytes reserve 101 nodes. The cap
    // keeps a long text from reserving more than the limit allows.
    nodes_.reserve(std::min(text.size() / 16 + 1, kMaxJsonValues));
    JsonParser(text, *this).parseDocument();
}

// The outermost value is the first node added, so it always has index 0.
JsonValue JsonDocument::root() const { return {this, 0}; }

void JsonValue::fail(std::string_view what, std::string_view expected) const {
    throw JsonShapeError(std::string(what) + ": expected " + std::string(expected));
}

// The root and list elements give an empty name, which looks the same as a member whose name is
// empty.
std::string_view JsonValue::key() const {
    std::uint32_t k = node().key;
    return k == JsonDocument::kNoKey ? std::string_view() : doc_->strings_[k];
}

// Goes through all members instead of stopping at a match, so that {"a":1,"a":2} gives 2. The cost
// grows with the number of members, not with what is nested in them.
std::optional<JsonValue> JsonValue::find(std::string_view key) const {
    if (!isObject()) return std::nullopt;
    std::optional<JsonValue> found;
    for (JsonValue member : *this)
        if (member.key() == key) found = member;
    return found;
}

// A member holding null is present and is returned; only a missing one fails.
JsonValue JsonValue::field(std::string_view key) const {
    if (!isObject()) fail(key, "a field of an object");
    std::optional<JsonValue> value = find(key);
    if (!value) fail(key, "a value");
    return *value;
}

JsonValue JsonValue::requireObject(std::string_view what) const {
    if (!isObject()) fail(what, "an object");
    return *this;
}

JsonValue JsonValue::requireArray(std::string_view what) const {
    if (!isArray()) fail(what, "a list");
    return *this;
}

// Whole numbers written as reals, such as 4.0 or 1e3, are accepted too.
std::int64_t JsonValue::integer(std::string_view what, std::int64_t min, std::int64_t max) const {
    const JsonDocument::Node& n = node();
    std::int64_t result = 0;
    if (n.kind == Kind::Integer) {
        result = n.integer;
    } else if (n.kind == Kind::Real) {
        double d = n.real;
        // The range is tested before the cast, since casting a double that does not fit int64_t is
        // undefined.
        if (!std::isfinite(d) || std::trunc(d) != d || d < static_cast<double>(min) || d > static_cast<double>(max))
            fail(what, "a whole number in range");
        result = static_cast<std::int64_t>(d);
    } else {
        fail(what, "a whole number");
    }
    // Repeated exactly because the bounds may round as doubles: a max of 4611686018427387903
    // becomes ...904 above, so a real of that value gets past the first test and is refused here.
    if (result < min || result > max) fail(what, "a number in range");
    return result;
}

// Integers beyond 2^53 may be rounded to the nearest double.
double JsonValue::real(std::string_view what) const {
    const JsonDocument::Node& n = node();
    if (n.kind == Kind::Integer) return static_cast<double>(n.integer);
    if (n.kind != Kind::Real) fail(what, "a number");
    if (!std::isfinite(n.real)) fail(what, "a finite number");
    return n.real;
}

// The view points into the parsed text or into unescaped_, so both the text and the document must
// outlive it.
std::string_view JsonValue::string(std::string_view what) const {
    if (!isString()) fail(what, "a text");
    return doc_->strings_[node().string];
}

bool JsonValue::boolean(std::string_view what) const {
    if (kind() != Kind::Bool) fail(what, "true or false");
    return node().boolean;
}

// A container's first child directly follows it, and an empty container's end is that same index.
// A scalar begins at its own end, so a loop over it does nothing.
JsonValue::Iterator JsonValue::begin() const {
    bool container = isArray() || isObject();
    return {doc_, container ? index_ + 1 : node().end};
}

JsonValue::Iterator JsonValue::end() const { return {doc_, node().end}; }

}  // namespace plivora
