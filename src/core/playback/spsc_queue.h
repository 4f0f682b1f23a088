#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace plivora {

// A bounded queue between exactly one producer thread and one consumer
// thread. Neither side locks or allocates after construction, so the audio
// thread can use it.
template <class T>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // Holds up to capacity - 1 items; capacity is rounded up to a power of two.
    explicit SpscQueue(std::size_t capacity) : mask_(roundUp(capacity) - 1), items_(new T[mask_ + 1]) {}

    // Producer side; false when the queue is full.
    bool push(const T& item) {
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        std::size_t next = (tail + 1) & mask_;
        if (next == head_.load(std::memory_order_acquire)) return false;
        items_[tail] = item;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side; false when the queue is empty.
    bool pop(T& item) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        item = items_[head];
        head_.store((head + 1) & mask_, std::memory_order_release);
        return true;
    }

private:
    static std::size_t roundUp(std::size_t n) {
        std::size_t p = 2;
        while (p < n) p <<= 1;
        return p;
    }

    const std::size_t mask_;
    std::unique_ptr<T[]> items_;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace plivora
