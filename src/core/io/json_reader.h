#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <simdjson.h>

#include "io/json_error.h"

namespace plivora {

class JsonValue;

// A parsed, read-only JSON document (simdjson's DOM). Strict RFC 8259 JSON in
// UTF-8, a leading byte-order mark allowed: anything else throws
// JsonShapeError("not valid JSON"), as do texts over kMaxJsonBytes, nestings
// deeper than kMaxJsonDepth, more than kMaxJsonWords of parsed form, and
// numbers that fit neither a 64-bit integer nor a finite double. A key given
// twice in one object throws JsonShapeError("the key \"KEY\" is given twice").
class JsonDocument {
public:
    static constexpr int kMaxJsonDepth = 256;
    // The largest entry a ZIP container gives us (kMaxZipEntrySize).
    static constexpr std::size_t kMaxJsonBytes = 64u << 20;
    // The parsed form holds a 64-bit word per key and per value (two per
    // number and per list or object). Room for the largest project the
    // editor makes (kMaxProjectNotes notes of up to about 100 words each),
    // and a bound of 128 MB on what a hostile text makes us keep.
    static constexpr std::size_t kMaxJsonWords = 16'000'000;
    // The readable bytes the parser needs past the end of a text.
    static constexpr std::size_t kPadding = simdjson::SIMDJSON_PADDING;

    explicit JsonDocument(std::string_view text);
    // A text followed by at least kPadding readable bytes (a ZIP entry read
    // with that much spare room) is parsed where it lies, without a copy.
    // The document never refers to the text: it can go once this returns.
    struct Padded {};
    JsonDocument(std::string_view text, Padded);
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    JsonValue root() const;
    // The length of the parsed form, in 64-bit words (see kMaxJsonWords).
    std::size_t words() const;

private:
    // Only the parsed form is kept: the parser's working memory (the index
    // of every structural character, as large as the text) goes with it.
    std::unique_ptr<simdjson::dom::document> document_;
    simdjson::dom::element root_;
};

// A value inside a JsonDocument, valid while the document lives. Typed access
// throws JsonShapeError naming `what`.
class JsonValue {
public:
    JsonValue() = default;
    explicit JsonValue(simdjson::dom::element element, std::string_view key = {}) : element_(element), key_(key) {}

    bool isNull() const { return element_.is_null(); }
    bool isObject() const { return element_.is_object(); }
    bool isArray() const { return element_.is_array(); }
    bool isString() const { return element_.is_string(); }
    bool isNumber() const { return element_.is_number(); }
    // Elements of a list or members of an object, else 0.
    std::size_t size() const;

    // The member of an object (keys are unique).
    std::optional<JsonValue> find(std::string_view key) const;
    JsonValue field(std::string_view key) const;
    // The member name when this value came from iterating an object.
    std::string_view key() const { return key_; }

    // This value, when it is an object (a list).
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

    [[noreturn]] static void fail(std::string_view what, std::string_view expected);

    // The elements of a list, or the members of an object (with their keys),
    // in order; nothing for any other value.
    class Iterator {
    public:
        JsonValue operator*() const;
        Iterator& operator++();
        bool operator!=(const Iterator& other) const;

    private:
        friend class JsonValue;
        bool object_ = false;
        simdjson::dom::array::iterator element_;
        simdjson::dom::object::iterator member_;
    };
    Iterator begin() const;
    Iterator end() const;

private:
    Iterator iteratorAt(bool atEnd) const;

    simdjson::dom::element element_;
    std::string_view key_;
};

}  // namespace plivora
