#pragma once

// How many members an aggregate has: the most initializers it takes.

#include <cstddef>
#include <exception>
#include <utility>

namespace plivora::testing {

struct AnyMember {
    template <class T>
    operator T&() const noexcept {  // never called: only initializer lists are tried
        std::terminate();
    }
};

template <class T, std::size_t... I>
constexpr bool takesInitializers(std::index_sequence<I...>) {
    return requires { T{(void(I), AnyMember{})...}; };
}

template <class T, std::size_t N = 0>
constexpr std::size_t memberCount() {
    if constexpr (takesInitializers<T>(std::make_index_sequence<N + 1>{}))
        return memberCount<T, N + 1>();
    else
        return N;
}

}  // namespace plivora::testing
