/*
 * Fills C++ objects from parsed JSON, choosing the reading by the static type of the target.
 * readJsonRecord makes one JsonReadContext and calls readJsonValue, which recurses: a record
 * passes a JsonFieldReader to its fields function, containers go through the helpers in
 * json_read_detail, and both come back to readJsonValue for what they hold. The whole descent
 * shares the context. Its member vector works as a stack, so nested readers must end in the
 * reverse order of their creation.
 */
#pragma once

#include <charconv>
#include <concepts>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "base/shared.h"
#include "io/enum_names.h"
#include "io/json_fields.h"
#include "io/json_reader.h"

namespace plivora {

// What reading one document keeps between records: the members of the
// objects being read, and the last shared value read, so that consecutive
// equal values come out as one (the notes of an ornament group share their
// origin).
struct JsonReadContext {
    // A stack: a JsonFieldReader adds its object's members on top and cuts them off when it ends,
    // so the storage is reused from object to object.
    std::vector<JsonValue> members;
    // Shares ownership, so readShared can still compare with the value when the record it was read
    // into is gone.
    std::shared_ptr<const void> lastShared;
    // The type behind the untyped lastShared, null until a first shared value has been read.
    const std::type_info* lastSharedType = nullptr;
};

// Declared ahead because the field reader and the helpers below call it for nested values, while
// its definition uses them in turn.
template <class T>
void readJsonValue(const JsonValue& v, T& out, const FieldRule& rule, std::string_view what, JsonReadContext& ctx);

// Reads the fields of one record from an object (see json_fields.h). A key
// given twice counts with its last value.
class JsonFieldReader {
public:
    // begin_ is taken before the members are added, so it marks where this object's part of the
    // stack starts.
    JsonFieldReader(const JsonValue& object, JsonReadContext& ctx) : ctx_(ctx), begin_(ctx.members.size()) {
        for (JsonValue member : object) ctx_.members.push_back(member);
    }
    // Also runs when a nested read throws, which leaves the stack as the enclosing reader knew it.
    ~JsonFieldReader() { ctx_.members.resize(begin_); }
    JsonFieldReader(const JsonFieldReader&) = delete;
    JsonFieldReader& operator=(const JsonFieldReader&) = delete;

    // A required field: an absent key throws, unless rule.when is false, which leaves the member
    // untouched. A null counts as present here and goes on to the typed read.
    template <class T>
    void operator()(std::string_view key, T& member, FieldRule rule = {}) {
        if (!rule.when) return;
        std::size_t at = find(key);
        if (at == kNone) JsonValue::fail(key, "a value");
        // The value is copied out of the vector first: reading a nested record pushes onto the
        // same vector, which may reallocate and would leave a reference into it dangling.
        readJsonValue(JsonValue(ctx_.members[at]), member, rule, key, ctx_);
    }
    // An absent key or a null keeps what the member already holds, so defaults must be set before
    // the fields are read.
    template <class T>
    void defaulted(std::string_view key, T& member, FieldRule rule = {}) {
        std::size_t at = present(key, rule);
        if (at != kNone) readJsonValue(JsonValue(ctx_.members[at]), member, rule, key, ctx_);
    }
    template <class T>
    void optional(std::string_view key, T& member, FieldRule rule = {}) {
        std::size_t at = present(key, rule);
        if (at == kNone) return;
        JsonValue value = ctx_.members[at];
        // An optional gets a fresh contained value to read into; any other type is read in place.
        if constexpr (requires { member.has_value(); }) {
            readJsonValue(value, member.emplace(), rule, key, ctx_);
        } else {
            readJsonValue(value, member, rule, key, ctx_);
        }
    }
    // Reads like optional, so an absent key is accepted as well as the null the writer puts there.
    template <class T>
    void nullable(std::string_view key, T& member, FieldRule rule = {}) {
        optional(key, member, rule);
    }
    // Constants matter to the writer alone; what the document holds under the key is not checked.
    void constant(std::string_view, auto) {}

private:
    static constexpr std::size_t kNone = SIZE_MAX;

    // The index of the last member of that name.
    std::size_t find(std::string_view key) const {
        // Runs backwards so that the last duplicate wins, and stops at begin_ so that a nested
        // object doesn't see its parents' keys. With three outer members, a nested reader has
        // begin_ 3 and never looks at indices 0 to 2.
        for (std::size_t i = ctx_.members.size(); i > begin_; --i)
            if (ctx_.members[i - 1].key() == key) return i - 1;
        return kNone;
    }
    // Treats a switched-off rule, a missing key and an explicit null alike, as kNone.
    std::size_t present(std::string_view key, const FieldRule& rule) const {
        if (!rule.when) return kNone;
        std::size_t at = find(key);
        return at != kNone && !ctx_.members[at].isNull() ? at : kNone;
    }

    JsonReadContext& ctx_;
    std::size_t begin_;
};

namespace json_read_detail {

template <class T>
struct SharedValue : std::false_type {};
template <class T>
struct SharedValue<Shared<T>> : std::true_type {
    using type = T;
};
template <class T>
struct SharedPointer : std::false_type {};
template <class T>
struct SharedPointer<std::shared_ptr<const T>> : std::true_type {
    using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// The rule for the items of a list or map: their numbers' ranges, not the count.
inline FieldRule itemRule(FieldRule rule) {
    // Otherwise a list limited to 4 entries would also hold each list inside it to 4.
    rule.maxCount = SIZE_MAX;
    return rule;
}

// A count equal to maxCount passes. size() is 0 for anything but a list or an object, so callers
// check the shape first and pass the result.
inline void checkCount(const JsonValue& v, const FieldRule& rule, std::string_view what) {
    if (v.size() > rule.maxCount) JsonValue::fail(what, "fewer entries");
}

// The range is the overlap of the rule's and the type's, so the cast loses nothing: for an 8-bit
// unsigned member and a rule.max of 1000, the upper bound is 255.
template <class T>
void readWhole(const JsonValue& v, T& out, const FieldRule& rule, std::string_view what) {
    std::int64_t min = std::max<std::int64_t>(rule.min, std::numeric_limits<T>::min());
    std::int64_t max = std::min<std::int64_t>(rule.max, std::numeric_limits<T>::max());
    out = static_cast<T>(v.integer(what, min, max));
}

// With a lenient rule an unknown name leaves the member's earlier value in place. A value that
// isn't a string still throws, from v.string.
template <class E>
void readEnum(const JsonValue& v, E& out, const FieldRule& rule, std::string_view what) {
    if (std::optional<E> value = enumFromName<E>(v.string(what)))
        out = *value;
    else if (!rule.lenient)
        JsonValue::fail(what, "a known name");
}

// The number must take up the entire key: for "12a" the parse stops at the 'a', short of the end,
// and the key is refused. An empty key, an overflowing one and one below rule.minKey are refused
// too.
template <class K>
K mapKey(std::string_view key, const FieldRule& rule, std::string_view what) {
    if constexpr (std::is_integral_v<K>) {
        K number{};
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
        if (ec != std::errc() || end != key.data() + key.size() || number < rule.minKey)
            JsonValue::fail(what, "whole numbers as keys");
        return number;
    } else {
        return K(key);
    }
}

template <class Map>
void readMap(const JsonValue& v, Map& out, const FieldRule& rule, std::string_view what, JsonReadContext& ctx) {
    checkCount(v.requireObject(what), rule, what);
    out.clear();
    for (JsonValue member : v) {
        typename Map::mapped_type item{};
        readJsonValue(member, item, itemRule(rule), what, ctx);
        // Plain assignment, so of two texts giving the same number, such as "7" and "07", the
        // later entry stays.
        out[mapKey<typename Map::key_type>(member.key(), rule, what)] = std::move(item);
    }
}

// A list of entries kept as an object: a key given twice keeps its first
// place and takes its last value.
template <class List>
void readKeyed(const JsonValue& v, List& out, const FieldRule& rule, std::string_view what, JsonReadContext& ctx) {
    checkCount(v.requireObject(what), rule, what);
    out.clear();
    out.reserve(v.size());
    // The views point into the document's keys, not into the entries, so they stay valid while the
    // list grows.
    std::unordered_map<std::string_view, std::size_t> places;
    for (JsonValue member : v) {
        // For the keys a, b, a the places are 0, 1 and again 0: the third member overwrites the
        // first entry and the order stays a, b.
        auto [place, added] = places.try_emplace(member.key(), out.size());
        auto& entry = added ? out.emplace_back() : out[place->second];
        entryKey(entry) = std::string(member.key());
        // Clears what an earlier member of that name left, since optional fields missing from the
        // new value would otherwise keep the old contents.
        entryValue(entry) = {};
        readJsonValue(member, entryValue(entry), itemRule(rule), what, ctx);
    }
}

template <class List>
void readList(const JsonValue& v, List& out, const FieldRule& rule, std::string_view what, JsonReadContext& ctx) {
    checkCount(v.requireArray(what), rule, what);
    out.clear();
    out.reserve(v.size());
    for (JsonValue item : v) readJsonValue(item, out.emplace_back(), itemRule(rule), what, ctx);
}

// A list that grows in place (the notes, kept in chunks): each item goes
// straight into it, never through a second list as long.
template <class List>
void readGrowing(const JsonValue& v, List& out, const FieldRule& rule, std::string_view what, JsonReadContext& ctx) {
    checkCount(v.requireArray(what), rule, what);
    // The items gather in a separate list, so out keeps its former contents if one of them throws.
    List empty;
    typename List::Editor editor(empty);
    for (JsonValue item : v) {
        typename List::value_type value{};
        readJsonValue(item, value, itemRule(rule), what, ctx);
        editor.push_back(std::move(value));
    }
    out = editor.finish();
}

// Builds the value first and then compares it with the last one, so equal neighbours end up with
// one object. Equal values with a different one of the same type between them stay separate.
template <class T>
void readShared(const JsonValue& v, std::shared_ptr<const T>& out, std::string_view what, JsonReadContext& ctx) {
    T value{};
    readJsonValue(v, value, {}, what, ctx);
    // The type is compared before the cast, which would be invalid for a stored value of another
    // type.
    if (ctx.lastSharedType == &typeid(T) && *static_cast<const T*>(ctx.lastShared.get()) == value) {
        out = std::static_pointer_cast<const T>(ctx.lastShared);
        return;
    }
    out = std::make_shared<const T>(std::move(value));
    ctx.lastShared = out;
    ctx.lastSharedType = &typeid(T);
}

}  // namespace json_read_detail

// One value from its JSON form (the counterpart of writeJsonValue). Throws
// JsonShapeError naming `what` when the value has another shape.
template <class T>
void readJsonValue(const JsonValue& v, T& out, const FieldRule& rule, std::string_view what, JsonReadContext& ctx) {
    namespace d = json_read_detail;
    // The order of the branches matters: bool is also an integral type, and a vector of keyed
    // entries would also pass as a plain list.
    if constexpr (std::is_same_v<T, bool>) {
        out = v.boolean(what);
    } else if constexpr (std::is_floating_point_v<T>) {
        out = v.real(what);
        // Tested after the conversion to T, so a tiny number such as 1e-60, which becomes 0 in a
        // float, is refused as well.
        if (rule.positive && !(out > 0)) JsonValue::fail(what, "a number above 0");
    } else if constexpr (std::is_integral_v<T>) {
        d::readWhole(v, out, rule, what);
    } else if constexpr (NamedEnum<T>) {
        d::readEnum(v, out, rule, what);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = std::string(v.string(what));
    } else if constexpr (requires { fromStoredForm(storedForm(out)); }) {
        // A type with a stored form is read as that form and converted back. This comes before the
        // fields test, so the stored form wins where a type has both.
        std::remove_cvref_t<decltype(storedForm(out))> form{};
        readJsonValue(v, form, rule, what, ctx);
        out = fromStoredForm(std::move(form));
    } else if constexpr (requires(JsonFieldReader & r) { fields(r, out); }) {
        JsonFieldReader reader(v.requireObject(what), ctx);
        fields(reader, out);
    } else if constexpr (d::SharedValue<T>::value) {
        typename d::SharedValue<T>::type value{};
        readJsonValue(v, value, rule, what, ctx);
        out = T(std::move(value));
    } else if constexpr (d::SharedPointer<T>::value) {
        d::readShared(v, out, what, ctx);
    } else if constexpr (requires { typename T::mapped_type; }) {
        d::readMap(v, out, rule, what, ctx);
    } else if constexpr (requires { entryKey(out.emplace_back()); }) {
        // The emplace_back stands in an unevaluated requirement and adds nothing to the list.
        d::readKeyed(v, out, rule, what, ctx);
    } else if constexpr (d::IsVector<T>::value) {
        d::readList(v, out, rule, what, ctx);
    } else if constexpr (requires(typename T::Editor & e, typename T::value_type item) {
                             e.push_back(std::move(item));
                             { e.finish() } -> std::same_as<T>;
                         }) {
        d::readGrowing(v, out, rule, what, ctx);
    } else {
        // Other containers are read as a vector and built from it; the rule goes along, so its
        // count limit is applied in that inner call.
        static_assert(std::is_constructible_v<T, std::vector<typename T::value_type>>, "no JSON form for this type");
        std::vector<typename T::value_type> list;
        readJsonValue(v, list, rule, what, ctx);
        out = T(std::move(list));
    }
}

// A whole document's value, `what` naming it in errors.
template <class T>
T readJsonRecord(const JsonValue& root, std::string_view what) {
    // A fresh context for each call, so values are not shared between two documents.
    JsonReadContext ctx;
    T out{};
    readJsonValue(root, out, {}, what, ctx);
    return out;
}

}  // namespace plivora
