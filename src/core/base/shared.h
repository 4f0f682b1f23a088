#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace plivora {

// An immutable value held by pointer so that copies of the record that owns it
// share it. Reading is free; `mut()` copies the value first unless this holder
// is its only owner. Project versions in the undo history share every field
// that an edit left alone this way.
template <class T>
class Shared {
public:
    Shared() : ptr_(emptyValue()) {}
    Shared(T value) : ptr_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit by design

    const T& get() const { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    const T* operator->() const { return ptr_.get(); }
    operator const T&() const { return *ptr_; }  // NOLINT: reads like the value

    // Copy-on-write access. Only the interface thread touches projects, so the
    // use count is a reliable test of sole ownership here.
    T& mut() {
        if (ptr_.use_count() != 1 || ptr_ == emptyValue()) ptr_ = std::make_shared<const T>(*ptr_);
        return const_cast<T&>(*ptr_);
    }
    void set(T value) { ptr_ = std::make_shared<const T>(std::move(value)); }

    bool sharesWith(const Shared& other) const { return ptr_ == other.ptr_; }

    // Container conveniences, so a shared list reads like the list.
    // clang-format off
    auto begin() const requires requires(const T& t) { t.begin(); } { return ptr_->begin(); }
    auto end() const requires requires(const T& t) { t.end(); } { return ptr_->end(); }
    std::size_t size() const requires requires(const T& t) { t.size(); } { return ptr_->size(); }
    bool empty() const requires requires(const T& t) { t.empty(); } { return ptr_->empty(); }
    decltype(auto) operator[](std::size_t i) const requires requires(const T& t) { t[i]; } { return (*ptr_)[i]; }
    decltype(auto) front() const requires requires(const T& t) { t.front(); } { return ptr_->front(); }
    decltype(auto) back() const requires requires(const T& t) { t.back(); } { return ptr_->back(); }
    // clang-format on

    friend bool operator==(const Shared& a, const Shared& b) { return a.ptr_ == b.ptr_ || *a.ptr_ == *b.ptr_; }

private:
    static const std::shared_ptr<const T>& emptyValue() {
        static const std::shared_ptr<const T> value = std::make_shared<const T>();
        return value;
    }
    std::shared_ptr<const T> ptr_;
};

}  // namespace plivora
