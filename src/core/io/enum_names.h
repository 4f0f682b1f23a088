#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace plivora {

// The names an enum is written with, one table of value/name pairs per enum.
// An enum opts in with a function found by argument-dependent lookup:
//
//   constexpr auto enumNames(Hand) { return enumTable<Hand>({{Hand::R, "R"}, {Hand::L, "L"}}); }
//
// and then has toString(value) and enumFromName<Hand>(text).
template <class E>
struct EnumName {
    E value;
    std::string_view name;
};

template <class E, std::size_t N>
constexpr std::array<EnumName<E>, N> enumTable(const EnumName<E> (&names)[N]) {
    return std::to_array(names);
}

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    enumNames(e);
};

template <NamedEnum E>
constexpr std::string_view toString(E value) {
    for (const EnumName<E>& entry : enumNames(value))
        if (entry.value == value) return entry.name;
    return {};
}

template <NamedEnum E>
constexpr std::optional<E> enumFromName(std::string_view name) {
    for (const EnumName<E>& entry : enumNames(E{}))
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

}  // namespace plivora
