#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/json.h"

namespace plivora {

class JsonValue;

// A read-only JSON document parsed in one pass into a flat table, for large
// files where building a Json value costs too much (a project's notes).
// Strict RFC 8259 JSON in UTF-8: anything else throws JsonShapeError("not
// valid JSON"), as do nestings deeper than kMaxJsonDepth and more than
// kMaxJsonValues values. Strings without
// escapes point into the text, which must outlive the document.
class JsonDocument {
public:
    static constexpr int kMaxJsonDepth = 256;
    // Room for the largest project the editor makes (kMaxProjectNotes notes
    // of up to about 50 values each), and a bound of about 320 MB on what a
    // hostile text can make us hold.
    static constexpr std::size_t kMaxJsonValues = 8'000'000;

    explicit JsonDocument(std::string_view text);
    JsonValue root() const;

    enum class Kind : std::uint8_t { Null, Bool, Integer, Real, String, Array, Object };

private:
    friend class JsonValue;
    friend class JsonParser;
    // 24 bytes, so that a document costs a small multiple of its text.
    struct Node {
        Kind kind = Kind::Null;
        bool boolean = false;
        std::uint32_t end = 0;       // the index after this node's subtree
        std::uint32_t count = 0;     // elements or members
        std::uint32_t key = kNoKey;  // index into strings_, for members of an object
        union {
            std::int64_t integer = 0;
            double real;
            std::uint32_t string;  // index into strings_
        };
    };
    static constexpr std::uint32_t kNoKey = UINT32_MAX;
    std::vector<Node> nodes_;
    std::vector<std::string_view> strings_;
    std::deque<std::string> unescaped_;  // strings that had escapes; a deque never moves them
};

// A value inside a JsonDocument. Typed access throws JsonShapeError naming
// `what`, like the helpers of io/json.h.
class JsonValue {
public:
    using Kind = JsonDocument::Kind;

    Kind kind() const { return node().kind; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isString() const { return kind() == Kind::String; }
    std::size_t size() const { return node().count; }

    // Members of an object, the last one of a repeated name winning.
    std::optional<JsonValue> find(std::string_view key) const;
    JsonValue field(std::string_view key) const;
    // The member name when this value sits in an object.
    std::string_view key() const;

    // This value, when it is an object (an array); by value, so that a chain
    // like field("a").requireArray("a") never refers to a dead temporary.
    JsonValue requireObject(std::string_view what) const;
    JsonValue requireArray(std::string_view what) const;
    std::int64_t integer(std::string_view what, std::int64_t min = INT64_MIN / 2,
                         std::int64_t max = INT64_MAX / 2) const;
    int integer32(std::string_view what, int min = INT32_MIN, int max = INT32_MAX) const {
        return static_cast<int>(integer(what, min, max));
    }
    double real(std::string_view what) const;
    std::string_view string(std::string_view what) const;
    bool boolean(std::string_view what) const;

    // The elements of an array or the members of an object, in order.
    class Iterator {
    public:
        JsonValue operator*() const { return {doc_, index_}; }
        Iterator& operator++() {
            index_ = doc_->nodes_[index_].end;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }

    private:
        friend class JsonValue;
        Iterator(const JsonDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
        const JsonDocument* doc_;
        std::uint32_t index_;
    };
    Iterator begin() const;
    Iterator end() const;

private:
    friend class JsonDocument;
    JsonValue(const JsonDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
    const JsonDocument::Node& node() const { return doc_->nodes_[index_]; }
    [[noreturn]] void fail(std::string_view what, std::string_view expected) const;

    const JsonDocument* doc_;
    std::uint32_t index_;
};

}  // namespace plivora
