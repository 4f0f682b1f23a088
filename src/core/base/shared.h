#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace plivora {

// An immutable value held by pointer so that copies of the record that owns it
// share it. Reading is free; `mut()` copies the value first unless this holder
// is its only owner. Project versions in the undo history share every field
// that an edit left alone this way. The value itself is never const, so the
// sole owner writes to it legitimately; everyone else only gets const access.
template <class T>
class Shared {
public:
    Shared() : ptr_(emptyValue()) {}
    Shared(T value) : ptr_(std::make_shared<T>(std::move(value))) {}  // NOLINT: implicit by design

    const T& get() const { return std::as_const(*ptr_); }
    const T& operator*() const { return *ptr_; }
    const T* operator->() const { return ptr_.get(); }
    operator const T&() const { return *ptr_; }  // NOLINT: reads like the value

    // Copy-on-write access. Only the interface thread touches projects, so the
    // use count is a reliable test of sole ownership here.
    T& mut() {
        if (ptr_.use_count() != 1 || ptr_ == emptyValue()) ptr_ = std::make_shared<T>(std::as_const(*ptr_));
        return *ptr_;
    }
    void set(T value) { ptr_ = std::make_shared<T>(std::move(value)); }

    bool sharesWith(const Shared& other) const { return ptr_ == other.ptr_; }

    // Container conveniences, so a shared list reads like the list.
    // clang-format off
    auto begin() const requires requires(const T& t) { t.begin(); } { return get().begin(); }
    auto end() const requires requires(const T& t) { t.end(); } { return get().end(); }
    std::size_t size() const requires requires(const T& t) { t.size(); } { return get().size(); }
    bool empty() const requires requires(const T& t) { t.empty(); } { return get().empty(); }
    decltype(auto) operator[](std::size_t i) const requires requires(const T& t) { t[i]; } { return get()[i]; }
    decltype(auto) front() const requires requires(const T& t) { t.front(); } { return get().front(); }
    decltype(auto) back() const requires requires(const T& t) { t.back(); } { return get().back(); }
    // clang-format on

    friend bool operator==(const Shared& a, const Shared& b) { return a.ptr_ == b.ptr_ || *a.ptr_ == *b.ptr_; }

private:
    static const std::shared_ptr<T>& emptyValue() {
        static const std::shared_ptr<T> value = std::make_shared<T>();
        return value;
    }
    std::shared_ptr<T> ptr_;
};

}  // namespace plivora
