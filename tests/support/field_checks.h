#pragma once

// Visitors of the records' field lists (io/json_fields.h) for tests: one
// counts the fields a list names, one finds the fields a value leaves at
// their defaults.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>

#include "io/json_fields.h"

namespace plivora::testing {

struct FieldCounter {
    std::size_t count = 0;
    std::set<std::string> keys;
    bool repeated = false;

    void add(std::string_view key) {
        ++count;
        if (!keys.insert(std::string(key)).second) repeated = true;
    }
    template <class T>
    void operator()(std::string_view key, T&, FieldRule = {}) {
        add(key);
    }
    template <class T>
    void defaulted(std::string_view key, T&, FieldRule = {}) {
        add(key);
    }
    template <class T>
    void optional(std::string_view key, T&, FieldRule = {}) {
        add(key);
    }
    template <class T>
    void nullable(std::string_view key, T&, FieldRule = {}) {
        add(key);
    }
    void constant(std::string_view, auto) {}
};

template <class T>
FieldCounter countFields() {
    T record{};
    FieldCounter counter;
    fields(counter, record);
    return counter;
}

// Walks a value through its field lists and notes, for every field of every
// record type met ("Note.ghost"), whether some instance holds a value other
// than the default. A field of a type that never holds such a value in a
// fixture is a field that fixture never tests.
class DefaultFinder {
public:
    template <class T>
    void operator()(std::string_view key, const T& value, FieldRule rule = {}) {
        std::string name = std::string(record_) + "." + std::string(key);
        declared_.insert(name);
        if (!rule.when) return;
        if (!(value == T{})) set_.insert(name);
        visit(value);
    }
    template <class T>
    void defaulted(std::string_view key, const T& value, FieldRule rule = {}) {
        (*this)(key, value, rule);
    }
    template <class T>
    void optional(std::string_view key, const T& value, FieldRule rule = {}) {
        (*this)(key, value, rule);
    }
    template <class T>
    void nullable(std::string_view key, const T& value, FieldRule rule = {}) {
        (*this)(key, value, rule);
    }
    void constant(std::string_view, auto) {}

    template <class T>
    void visit(const T& value) {
        if constexpr (requires { storedForm(value); }) {
            visit(storedForm(value));
        } else if constexpr (requires { fields(*this, value); }) {
            const char* outer = record_;
            record_ = typeid(T).name();
            fields(*this, value);
            record_ = outer;
        } else if constexpr (requires { value.has_value(); }) {
            if (value) visit(*value);
        } else if constexpr (requires { value.use_count(); }) {
            if (value) visit(*value);
        } else if constexpr (requires { value.sharesWith(value); }) {
            visit(value.get());
        } else if constexpr (requires { typename T::mapped_type; }) {
            for (const auto& [k, item] : value) visit(item);
        } else if constexpr (requires { entryValue(*value.begin()); }) {
            for (const auto& entry : value) visit(entryValue(entry));
        } else if constexpr (requires { value.begin(); } && !std::is_convertible_v<T, std::string_view>) {
            for (const auto& item : value) visit(item);
        }
    }

    // Fields never holding anything but their default, as "Type.key".
    std::set<std::string> unset() const {
        std::set<std::string> out;
        for (const std::string& name : declared_)
            if (!set_.count(name)) out.insert(name);
        return out;
    }

private:
    const char* record_ = "";
    std::set<std::string> declared_;
    std::set<std::string> set_;
};

}  // namespace plivora::testing
