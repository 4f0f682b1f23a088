#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/ticks.h"

namespace plivora {

// One list of fields per record serves reading and writing JSON. A record
// lists its fields in file order in a function found by argument-dependent
// lookup, for the record and for its const form alike:
//
//   template <class V, RecordOf<Slur> R>
//   void fields(V& v, R& slur) {
//       v("from", slur.from);
//       v("to", slur.to);
//   }
//
// The visitor (JsonFieldReader, JsonFieldWriter) offers these kinds of field:
//   v(key, member, rule)            required: always written, must be present
//   v.defaulted(key, member, rule)  always written; absent or null reads as the default
//   v.optional(key, member, rule)   left out when empty (an empty optional,
//                                   list or map, false); absent or null reads as empty
//   v.nullable(key, member, rule)   an optional written as null when empty;
//                                   absent or null reads as empty
//   v.constant(key, text)           written as given, ignored when reading
// Members may be whole numbers, reals, bools, texts, named enums (enum_names.h),
// records, lists, maps by text or number, optionals, Shared values and
// shared pointers to const records. A list of entries whose
// `entryKey(entry)` and `entryValue(entry)` exist is an object keyed by them.
// A type with `storedForm(value)` and `fromStoredForm(form)` is stored as that
// form (a class whose constructor checks what it is given).
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// What reading checks of one field's value.
struct FieldRule {
    // Whole numbers, and the whole numbers of a list or map.
    std::int64_t min = INT64_MIN / 2;
    std::int64_t max = INT64_MAX / 2;
    // Reals: greater than zero.
    bool positive = false;
    // Entries of a list or map.
    std::size_t maxCount = SIZE_MAX;
    // Keys of a map by number.
    std::int64_t minKey = INT64_MIN / 2;
    // A named enum with a name it does not know keeps its value.
    bool lenient = false;
    // The field belongs to the record only when this holds (a trill's speed):
    // otherwise it is neither written nor read.
    bool when = true;
};

// The rules of the kinds of field many records have.
inline constexpr FieldRule kTickRule{.min = 0, .max = kMaxTick};  // a position in the piece
inline constexpr FieldRule kDurationRule{.min = 1, .max = kMaxTick};
inline constexpr FieldRule kPitchRule{.min = 0, .max = 127};      // MIDI
inline constexpr FieldRule kFifthsRule{.min = -128, .max = 127};  // a key, by its sharps (flats below 0)

// Empty as v.optional() means it.
template <class T>
bool isEmptyField(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return !value;
    else if constexpr (requires { value.has_value(); })
        return !value.has_value();
    else if constexpr (requires { value.empty(); })
        return value.empty();
    else
        return !value;  // pointers
}

}  // namespace plivora
