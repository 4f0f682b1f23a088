/*
 * Wraps the JSON library for writing and for checked reading. Reading starts with parsing, after
 * which the require and typed accessors test each value's shape before handing it on. Bad text and
 * wrong shapes end in the same JsonShapeError, whose message for a wrong shape names the field
 * through the caller's `what`, so readers need only one kind of handling.
 */
#include "io/json.h"

#include <cmath>

namespace plivora {

// Whole values are stored as integers so that 3.0 is written as 3, while 0.5 stays a float.
Json jsonNumber(double value) {
    // 2^53: beyond it every double is integral and an int64 could still hold it,
    // but the shortest form is then the float form anyway.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return Json(static_cast<std::int64_t>(value));
    if (!std::isfinite(value)) return Json(nullptr);  // JSON has no infinities; never produced by the models
    return Json(value);
}

// The replace handler puts U+FFFD in place of invalid UTF-8, where the library's default would
// throw. Indent -1 keeps everything on one line, and other non-ASCII text is written unescaped.
std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string dumpJsonIndented(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

Json parseJson(std::string_view text) {
    // With exceptions turned off the library reports a syntax error as a discarded value, which is
    // turned into our own error below.
    Json result = Json::parse(text.begin(), text.end(), nullptr, false);
    if (result.is_discarded()) throw JsonShapeError("not valid JSON");
    return result;
}

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view expected) {
    throw JsonShapeError(std::string(what) + ": expected " + std::string(expected));
}

}  // namespace

// Null means either no such key or not an object. A field that holds JSON null is still found, so
// requireField accepts it too.
const Json* findField(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

const Json& requireField(const Json& object, std::string_view key) {
    if (!object.is_object()) fail(key, "a field of an object");
    const Json* value = findField(object, key);
    if (!value) fail(key, "a value");
    return *value;
}

const Json& requireObject(const Json& value, std::string_view what) {
    if (!value.is_object()) fail(what, "an object");
    return value;
}

const Json& requireArray(const Json& value, std::string_view what) {
    if (!value.is_array()) fail(what, "a list");
    return value;
}

std::int64_t jsonInteger(const Json& value, std::string_view what, std::int64_t min, std::int64_t max) {
    std::int64_t result = 0;
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            // Compared before the cast, since 2^64 - 1 would otherwise turn into -1.
            if (u > static_cast<std::uint64_t>(max)) fail(what, "a smaller number");
            result = static_cast<std::int64_t>(u);
        } else {
            result = value.get<std::int64_t>();
        }
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // A float is accepted when it is whole, so 3.0 reads as 3 and 3.5 fails.
        if (!std::isfinite(d) || std::trunc(d) != d || d < static_cast<double>(min) || d > static_cast<double>(max))
            fail(what, "a whole number in range");
        result = static_cast<std::int64_t>(d);
    } else {
        fail(what, "a whole number");
    }
    if (result < min || result > max) fail(what, "a number in range");
    return result;
}

int jsonInt(const Json& value, std::string_view what, int min, int max) {
    // The bounds are ints, so the cast loses nothing.
    return static_cast<int>(jsonInteger(value, what, min, max));
}

double jsonReal(const Json& value, std::string_view what) {
    if (!value.is_number()) fail(what, "a number");
    double d = value.get<double>();
    if (!std::isfinite(d)) fail(what, "a finite number");
    return d;
}

// The reference points into `value` and is valid only as long as that lives unchanged.
const std::string& jsonString(const Json& value, std::string_view what) {
    if (!value.is_string()) fail(what, "a text");
    return value.get_ref<const std::string&>();
}

bool jsonBool(const Json& value, std::string_view what) {
    if (!value.is_boolean()) fail(what, "true or false");
    return value.get<bool>();
}

}  // namespace plivora
