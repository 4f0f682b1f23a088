/*
 * Parses JSON with simdjson into a document that the JsonDocument owns, then reads it through
 * typed, checked access. The constructor makes a padded copy of the text, parses it, and refuses
 * results that are too large or repeat a key before it sets the root. JsonValue wraps a simdjson
 * element, together with its name when it came from an object, and refers into the document, so it
 * must not outlive it. Wrong shapes end in fail(), which throws JsonShapeError with the caller's
 * name for the value.
 */
#include "io/json_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plivora {

namespace {

[[noreturn]] void invalid() { throw JsonShapeError("not valid JSON"); }

// The parsed form's length in words: the root word's payload is the index of
// its closing twin.
std::size_t tapeWords(const simdjson::dom::document& document) {
    // The mask drops the type tag that simdjson keeps in the top byte of a tape word.
    return static_cast<std::size_t>(document.tape[0] & simdjson::internal::JSON_VALUE_MASK) + 1;
}

// The container this element is; callers check its type first.
simdjson::dom::object asObject(simdjson::dom::element e) {
    simdjson::dom::object object;
    if (e.get(object) != simdjson::SUCCESS) return {};
    return object;
}

simdjson::dom::array asArray(simdjson::dom::element e) {
    simdjson::dom::array array;
    if (e.get(array) != simdjson::SUCCESS) return {};
    return array;
}

// No file we write repeats a key, and which of two a reader would take is
// anyone's guess, so a repeated key makes the text invalid. The parser has
// already bounded the depth. Returns the first key found twice.
std::optional<std::string_view> repeatedKey(simdjson::dom::element e) {
    // Nested values are searched while the keys are gathered, so a repeat deeper down is reported
    // before one in the object itself. Keys are compared after unescaping, and the view returned
    // points into the document.
    if (e.is_array()) {
        for (simdjson::dom::element item : asArray(e))
            if (std::optional<std::string_view> key = repeatedKey(item)) return key;
        return std::nullopt;
    }
    if (!e.is_object()) return std::nullopt;
    simdjson::dom::object object = asObject(e);
    std::vector<std::string_view> keys;
    keys.reserve(object.size());
    for (auto [key, value] : object) {
        keys.push_back(key);
        if (std::optional<std::string_view> inner = repeatedKey(value)) return inner;
    }
    // Small objects, the usual case, are compared pairwise.
    if (keys.size() <= 16) {
        // Each key is sought among those before it; find() returns `at` itself when there is none.
        // For 16 keys that is at most 120 comparisons, without sorting.
        for (auto at = keys.begin(); at != keys.end(); ++at)
            if (std::find(keys.begin(), at, *at) != at) return *at;
        return std::nullopt;
    }
    // Sorting puts equal keys side by side and avoids quadratic work on large objects. The key
    // reported is then the first in sorted order, not in the text.
    std::sort(keys.begin(), keys.end());
    auto twice = std::adjacent_find(keys.begin(), keys.end());
    return twice == keys.end() ? std::nullopt : std::optional<std::string_view>(*twice);
}

// A padded copy of a text; nothing for texts too long to parse anyway.
simdjson::padded_string paddedCopy(std::string_view text) {
    // The 3 extra bytes leave room for a byte order mark, which the constructor removes before it
    // applies the exact limit. A longer text becomes an empty one, which the parser refuses as
    // invalid.
    if (text.size() > JsonDocument::kMaxJsonBytes + 3) return simdjson::padded_string();
    return simdjson::padded_string(text);
}

}  // namespace

// The padded copy is a temporary that lives until the delegated constructor returns. That is long
// enough, since simdjson keeps unescaped strings in the document and not in the input.
JsonDocument::JsonDocument(std::string_view text) : JsonDocument(paddedCopy(text), Padded{}) {}

// The text must have simdjson's padding readable behind it, because the parser reads past the end
// and is told below not to make its own copy. Elements hold a pointer to the document, so it is
// allocated on the heap, where its address stays fixed.
JsonDocument::JsonDocument(std::string_view text, Padded) : document_(std::make_unique<simdjson::dom::document>()) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.size() > kMaxJsonBytes) invalid();
    // The parser is needed for this call only, as its result goes into *document_. Allocating by
    // hand before parsing is what sets the depth limit.
    simdjson::dom::parser parser(kMaxJsonBytes);
    // The parser's depth counts the outermost value as 1.
    if (parser.allocate(std::max<std::size_t>(text.size(), 64), kMaxJsonDepth + 1) != simdjson::SUCCESS) invalid();
    simdjson::dom::element root;
    if (parser.parse_into_document(*document_, text.data(), text.size(), false).get(root) != simdjson::SUCCESS)
        invalid();
    // The tape's size is known only after parsing; checking it first keeps the search for repeated
    // keys from running over an oversized document.
    if (tapeWords(*document_) > kMaxJsonWords) invalid();
    if (std::optional<std::string_view> key = repeatedKey(root))
        throw JsonShapeError("the key \"" + std::string(*key) + "\" is given twice");
    root_ = root;
}

JsonValue JsonDocument::root() const { return JsonValue(root_); }

std::size_t JsonDocument::words() const { return tapeWords(*document_); }

void JsonValue::fail(std::string_view what, std::string_view expected) {
    throw JsonShapeError(std::string(what) + ": expected " + std::string(expected));
}

// Scalars have size 0, texts included: this is not a string's length.
std::size_t JsonValue::size() const {
    if (isArray()) return asArray(element_).size();
    if (isObject()) return asObject(element_).size();
    return 0;
}

// The first match is enough, since the constructor refuses repeated keys. The result carries the
// document's own copy of the name and not the caller's `key`, which may be gone sooner.
std::optional<JsonValue> JsonValue::find(std::string_view key) const {
    if (!isObject()) return std::nullopt;
    for (auto [name, value] : asObject(element_))
        if (name == key) return JsonValue(value, name);
    return std::nullopt;
}

// A member holding null counts as present; only a missing one fails.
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

// simdjson has already sorted numbers by type: INT64 when they fit, UINT64 only above that, and
// DOUBLE when written with a fraction or exponent. A double such as 2.0 is still accepted when it
// is whole.
std::int64_t JsonValue::integer(std::string_view what, std::int64_t min, std::int64_t max) const {
    std::int64_t result = 0;
    switch (element_.type()) {
        case simdjson::dom::element_type::INT64:
            // The switch has established the type, so the unchecked read cannot meet an error.
            result = element_.get_int64().value_unsafe();
            break;
        case simdjson::dom::element_type::UINT64:
            // Beyond the range of int64_t, so beyond every range we accept.
            fail(what, "a smaller number");
        case simdjson::dom::element_type::DOUBLE: {
            double d = element_.get_double().value_unsafe();
            if (std::trunc(d) != d || d < static_cast<double>(min) || d > static_cast<double>(max))
                fail(what, "a whole number in range");
            // Cast only after the range test, because a double that does not fit int64_t makes the
            // cast undefined.
            result = static_cast<std::int64_t>(d);
            break;
        }
        default:
            fail(what, "a whole number");
    }
    // Needed for doubles as well, as the bounds above may have been rounded: with a max of
    // 4611686018427387903, the double 4611686018427387904 passes there and fails here.
    if (result < min || result > max) fail(what, "a number in range");
    return result;
}

// Integers are converted, so 5 reads as 5.0.
double JsonValue::real(std::string_view what) const {
    double d = 0;
    if (element_.get_double().get(d) != simdjson::SUCCESS) fail(what, "a number");
    return d;  // simdjson refuses numbers beyond a finite double
}

// The view points into the document's string storage and is valid as long as the document is.
std::string_view JsonValue::string(std::string_view what) const {
    std::string_view s;
    if (element_.get_string().get(s) != simdjson::SUCCESS) fail(what, "a text");
    return s;
}

// Nothing is converted: 0, 1 and "true" all fail.
bool JsonValue::boolean(std::string_view what) const {
    bool b = false;
    if (element_.get_bool().get(b) != simdjson::SUCCESS) fail(what, "true or false");
    return b;
}

// object_ tells which of the two simdjson iterators is in use. Members come with their name, list
// elements without one.
JsonValue JsonValue::Iterator::operator*() const {
    if (!object_) return JsonValue(*element_);
    simdjson::dom::key_value_pair member = *member_;
    return JsonValue(member.value, member.key);
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
    if (object_)
        ++member_;
    else
        ++element_;
    return *this;
}

// Compares only the iterator in use, so both sides must come from the same value.
bool JsonValue::Iterator::operator!=(const Iterator& other) const {
    return object_ ? member_ != other.member_ : element_ != other.element_;
}

// A scalar sets neither iterator, so its begin and end are equal and a loop over it does nothing.
JsonValue::Iterator JsonValue::iteratorAt(bool atEnd) const {
    Iterator it;
    it.object_ = isObject();
    if (it.object_) {
        simdjson::dom::object members = asObject(element_);
        it.member_ = atEnd ? members.end() : members.begin();
    } else if (isArray()) {
        simdjson::dom::array elements = asArray(element_);
        it.element_ = atEnd ? elements.end() : elements.begin();
    }
    return it;
}

JsonValue::Iterator JsonValue::begin() const { return iteratorAt(false); }

JsonValue::Iterator JsonValue::end() const { return iteratorAt(true); }

}  // namespace plivora
