/*
 * Turns C++ objects into JSON text, choosing the form by static type. jsonText sets up a
 * JsonWriter over a string and calls writeJsonValue, which recurses through containers and, for
 * records, hands a JsonFieldWriter to the same kind of fields function the reader uses. Each key
 * must be followed by exactly one value, because the JsonWriter keeps the pending key as state.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/shared.h"
#include "io/enum_names.h"
#include "io/json_fields.h"
#include "io/json_writer.h"

namespace plivora {

// Declared ahead because JsonFieldWriter calls it for nested values and its definition uses
// JsonFieldWriter.
template <class T>
void writeJsonValue(JsonWriter& w, const T& value);

// Writes the fields of a record (see json_fields.h).
class JsonFieldWriter {
public:
    explicit JsonFieldWriter(JsonWriter& w) : w_(w) {}

    template <class T>
    void operator()(std::string_view key, const T& value, FieldRule rule = {}) {
        if (!rule.when) return;
        w_.key(key);
        writeJsonValue(w_, value);
    }
    // Written even when the value equals its default; the leniency for a missing key lies with the
    // reader.
    template <class T>
    void defaulted(std::string_view key, const T& value, FieldRule rule = {}) {
        (*this)(key, value, rule);
    }
    template <class T>
    void optional(std::string_view key, const T& value, FieldRule rule = {}) {
        // Tested before the key goes out, since a key without a value would break the text. The
        // dereference below relies on isEmptyField reporting an optional without a value as empty.
        if (!rule.when || isEmptyField(value)) return;
        w_.key(key);
        if constexpr (std::is_same_v<T, bool> || !requires { *value; })
            writeJsonValue(w_, value);
        else
            writeJsonValue(w_, *value);
    }
    // Unlike optional, keeps the key and writes null when there is no value.
    template <class T>
    void nullable(std::string_view key, const std::optional<T>& value, FieldRule rule = {}) {
        if (!rule.when) return;
        w_.key(key);
        if (value)
            writeJsonValue(w_, *value);
        else
            w_.null();
    }
    void constant(std::string_view key, std::string_view text) { w_.field(key, text); }
    void constant(std::string_view key, std::nullptr_t) {
        w_.key(key);
        w_.null();
    }

private:
    JsonWriter& w_;
};

namespace json_detail {

template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<Shared<T>> : std::true_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

// Object keys are strings in JSON, so the number 12 becomes the key "12", which mapKey parses
// back.
template <class K>
std::string keyText(const K& key) {
    if constexpr (std::is_integral_v<K>)
        return std::to_string(key);
    else
        return std::string(key);
}

}  // namespace json_detail

// One value in its JSON form: records through their fields, lists as lists,
// maps and keyed lists as objects.
template <class T>
void writeJsonValue(JsonWriter& w, const T& value) {
    // The tests run from special to general: bool before the integers, and text before the lists,
    // as a string also has begin().
    if constexpr (std::is_same_v<T, bool>) {
        w.value(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        // A float is written with the digits of its double, so 0.1f gives 0.10000000149011612,
        // which narrows back to the same float.
        w.value(static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T>) {
        // The cast picks one overload of value; an unsigned int would otherwise be ambiguous.
        w.value(static_cast<std::int64_t>(value));
    } else if constexpr (NamedEnum<T>) {
        w.value(toString(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        w.value(std::string_view(value));
    } else if constexpr (requires { storedForm(value); }) {
        writeJsonValue(w, storedForm(value));
    } else if constexpr (requires(JsonFieldWriter & v) { fields(v, value); }) {
        w.beginObject();
        JsonFieldWriter fieldWriter(w);
        fields(fieldWriter, value);
        w.endObject();
    } else if constexpr (json_detail::IsShared<T>::value) {
        // The sharing itself leaves no trace in the text. A shared pointer must hold an object
        // here.
        writeJsonValue(w, *value);
    } else if constexpr (requires { typename T::mapped_type; }) {
        w.beginObject();
        for (const auto& [key, item] : value) {
            w.key(json_detail::keyText(key));
            writeJsonValue(w, item);
        }
        w.endObject();
    } else if constexpr (requires { entryKey(*value.begin()); }) {
        // Entries keep their list order. Their keys must differ, because JsonDocument refuses an
        // object with a repeated key.
        w.beginObject();
        for (const auto& entry : value) {
            w.key(entryKey(entry));
            writeJsonValue(w, entryValue(entry));
        }
        w.endObject();
    } else {
        static_assert(
            requires { value.begin(); }, "no JSON form for this type");
        w.beginArray();
        for (const auto& item : value) writeJsonValue(w, item);
        w.endArray();
    }
}

// The JSON text of a value; `indent` as JsonWriter takes it.
template <class T>
std::string jsonText(const T& value, int indent = 0, std::size_t reserve = 256) {
    std::string out;
    // Just a starting capacity; longer texts still grow the string.
    out.reserve(reserve);
    JsonWriter w(out, indent);
    writeJsonValue(w, value);
    return out;
}

}  // namespace plivora
