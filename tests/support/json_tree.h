/*
 * Keeps a JSON value as a kind tag with a field for each sort of payload, and nests further values
 * in a vector. Text comes in through parse, which copies the reader's values into a tree that
 * stands on its own; tests then look up, change, add or erase parts, and dump sends the tree
 * through the writer. An object is two vectors side by side, a key and its value sharing an index,
 * so whatever changes one must change the other.
 */
#pragma once

// An editable JSON value for tests that take a written file apart or damage
// it: read with the program's reader, written with its writer, members kept
// in order.

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/json_reader.h"
#include "io/json_writer.h"

namespace plivora::testing {

class JsonTree {
public:
    enum class Kind { Null, Bool, Integer, Real, String, Array, Object };

    JsonTree() = default;
    JsonTree(std::nullptr_t) {}
    JsonTree(bool b) : kind_(Kind::Bool), bool_(b) {}
    // An int converts equally well to bool, int64_t and double, so without this overload a plain
    // int would be ambiguous.
    JsonTree(int i) : JsonTree(std::int64_t{i}) {}
    JsonTree(std::int64_t i) : kind_(Kind::Integer), int_(i) {}
    JsonTree(double d) : kind_(Kind::Real), real_(d) {}
    // Without this overload a string literal would turn into a bool, since a pointer's built-in
    // conversion wins over the one to std::string.
    JsonTree(const char* s) : JsonTree(std::string(s)) {}
    JsonTree(std::string s) : kind_(Kind::String), text_(std::move(s)) {}

    static JsonTree array(std::initializer_list<JsonTree> items = {}) {
        JsonTree t;
        t.kind_ = Kind::Array;
        t.items_ = items;
        return t;
    }
    static JsonTree object(std::initializer_list<std::pair<std::string, JsonTree>> members = {}) {
        JsonTree t;
        t.kind_ = Kind::Object;
        // Assigning by key lets a repeated key overwrite the earlier value in its old place: a=1,
        // b=2, a=3 gives a=3, b=2.
        for (const auto& [key, value] : members) t[key] = value;
        return t;
    }
    static JsonTree parse(std::string_view text) {
        // The document lives only for this call, so from copies names and text instead of keeping
        // views of them.
        JsonDocument document(text);
        return from(document.root());
    }

    std::string dump(int indent = 0) const {
        std::string out;
        JsonWriter w(out, indent);
        write(w);
        return out;
    }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isString() const { return kind_ == Kind::String; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Real; }
    std::size_t size() const { return items_.size(); }
    // A real is cut towards zero, so 2.7 gives 2 and -2.7 gives -2; a value that is no number
    // gives the default 0.
    std::int64_t asInt() const { return kind_ == Kind::Real ? static_cast<std::int64_t>(real_) : int_; }
    const std::string& asString() const { return text_; }
    std::vector<int> asInts() const {
        std::vector<int> out;
        for (const JsonTree& item : items_) out.push_back(static_cast<int>(item.asInt()));
        return out;
    }

    // Members by key (a missing one is added as null), elements by index;
    // item(i) is the i-th element or member value.
    JsonTree& operator[](std::string_view key) {
        // The first keyed access makes a null an object, so on an empty tree t["a"]["b"] = 1
        // builds {"a":{"b":1}}. The returned reference points into a vector, and adding another
        // member to the same object may invalidate it.
        if (kind_ == Kind::Null) kind_ = Kind::Object;
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return items_[i];
        keys_.emplace_back(key);
        return items_.emplace_back();
    }
    const JsonTree& operator[](std::string_view key) const {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return items_[i];
        throw std::out_of_range("no member " + std::string(key));
    }
    JsonTree& operator[](std::size_t i) { return items_.at(i); }
    const JsonTree& operator[](std::size_t i) const { return items_.at(i); }
    JsonTree& operator[](int i) { return items_.at(static_cast<std::size_t>(i)); }
    const JsonTree& operator[](int i) const { return items_.at(static_cast<std::size_t>(i)); }
    JsonTree& item(std::size_t i) { return items_.at(i); }
    const std::vector<std::string>& keys() const { return keys_; }
    // The elements of a list, the member values of an object.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void push_back(JsonTree value) {
        if (kind_ == Kind::Null) kind_ = Kind::Array;
        items_.push_back(std::move(value));
    }
    void erase(std::string_view key) {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) {
                // Key and value go together to keep the later pairs aligned. Only the first match
                // is removed, and an absent key changes nothing.
                keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
                items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    // Numbers compare by value, whether written whole or not.
    friend bool operator==(const JsonTree& a, const JsonTree& b) {
        if (a.isNumber() && b.isNumber()) return a.number() == b.number();
        // Fields a kind does not use keep their defaults, so comparing them all cannot make equal
        // values differ. Keys are compared in order: the same members in another order are
        // unequal.
        return a.kind_ == b.kind_ && a.bool_ == b.bool_ && a.text_ == b.text_ && a.keys_ == b.keys_ &&
               a.items_ == b.items_;
    }
    friend void PrintTo(const JsonTree& t, std::ostream* os) { *os << t.dump(); }

private:
    double number() const { return kind_ == Kind::Real ? real_ : static_cast<double>(int_); }

    static JsonTree from(const JsonValue& v) {
        if (v.isNull()) return {};
        if (v.isString()) return JsonTree(std::string(v.string("value")));
        if (v.isArray() || v.isObject()) {
            JsonTree t;
            t.kind_ = v.isArray() ? Kind::Array : Kind::Object;
            for (JsonValue item : v) {
                // Appended without a lookup, unlike in object(), so a repeated key that the reader
                // passes on stays in the tree twice.
                if (v.isObject()) t.keys_.emplace_back(item.key());
                t.items_.push_back(from(item));
            }
            return t;
        }
        if (!v.isNumber()) return JsonTree(v.boolean("value"));
        // The whole 64-bit range is tried first, to keep integers exact; a number the reader
        // refuses there is taken as a real.
        try {
            return JsonTree(v.integer("value", INT64_MIN, INT64_MAX));
        } catch (const JsonShapeError&) {
            return JsonTree(v.real("value"));
        }
    }

    void write(JsonWriter& w) const {
        switch (kind_) {
            case Kind::Null:
                return w.null();
            case Kind::Bool:
                return w.value(bool_);
            case Kind::Integer:
                return w.value(int_);
            case Kind::Real:
                return w.value(real_);
            case Kind::String:
                return w.value(text_);
            case Kind::Array:
                w.beginArray();
                for (const JsonTree& item : items_) item.write(w);
                return w.endArray();
            case Kind::Object:
                w.beginObject();
                for (std::size_t i = 0; i < items_.size(); ++i) {
                    w.key(keys_[i]);
                    items_[i].write(w);
                }
                return w.endObject();
        }
    }

    Kind kind_ = Kind::Null;
    bool bool_ = false;
    std::int64_t int_ = 0;
    double real_ = 0;
    std::string text_;
    // Must be as long as items_ in an object, since write takes keys_[i] for each item; stays
    // empty in an array.
    std::vector<std::string> keys_;
    std::vector<JsonTree> items_;
};

}  // namespace plivora::testing
