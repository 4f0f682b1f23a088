/*
 * Keeps the search results of consecutive events in flat chunks and builds a new store from an
 * earlier one with little copying. A Builder gathers records in a pending chunk, which is sealed
 * and appended once it holds kChunkEvents or once a whole old chunk is about to be shared; finish
 * flushes the rest and hands out the memo. starts_ and chunks_ run in parallel with starts_
 * rising, so an event is found by binary search. Inside a chunk, vectors of running ends mark
 * where each event's values stop.
 */
#include "arrange/search_memo.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace plivora {

namespace {

// Chunks this long keep an edit's copied records few and the chunk list short.
constexpr std::size_t kChunkEvents = 16;

template <class T>
std::span<const T> slice(const std::vector<T>& all, const std::vector<std::uint32_t>& ends, std::size_t i) {
    // ends[i] is one past the last value of record i: with ends {3, 5}, record 1 starts at 3 and
    // has 2 values.
    std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return {all.data() + begin, ends[i] - begin};
}

template <class T>
void append(std::vector<T>& all, std::vector<std::uint32_t>& ends, std::span<const T> values) {
    all.insert(all.end(), values.begin(), values.end());
    ends.push_back(static_cast<std::uint32_t>(all.size()));
}

}  // namespace

bool EventRecord::holds(std::span<const SearchCost> values) const {
    if (!wideTotals.empty()) return std::equal(wideTotals.begin(), wideTotals.end(), values.begin(), values.end());
    return std::equal(narrowTotals.begin(), narrowTotals.end(), values.begin(), values.end());
}

EventRecord MemoChunk::operator[](std::size_t i) const {
    return {slice(keys_, keyEnds_, i), shapes_[i], slice(totals_, totalEnds_, i), slice(wideTotals_, wideEnds_, i),
            slice(predecessors_, predecessorEnds_, i)};
}

// Copies the values exactly as stored, narrow or wide. The record must not view this same chunk,
// because a growing vector would invalidate its spans.
void MemoChunk::add(const EventRecord& record) {
    append(keys_, keyEnds_, record.key);
    append(totals_, totalEnds_, record.narrowTotals);
    append(wideTotals_, wideEnds_, record.wideTotals);
    append(predecessors_, predecessorEnds_, record.predecessors);
    shapes_.push_back(record.shape);
}

void MemoChunk::add(std::span<const std::uint64_t> key, EventShape shape, std::span<const SearchCost> totals,
                    std::span<const std::uint16_t> predecessors) {
    append(keys_, keyEnds_, key);
    // One total outside 32 bits sends the whole event to the wide vector: 0 and 3,000,000,000 are
    // both stored wide, since the narrow limit is 2,147,483,647.
    bool narrow = std::all_of(totals.begin(), totals.end(), [](SearchCost t) {
        return t >= std::numeric_limits<std::int32_t>::min() && t <= std::numeric_limits<std::int32_t>::max();
    });
    if (narrow) {
        totals_.insert(totals_.end(), totals.begin(), totals.end());
        // A narrow event still records a wide end, equal to the previous one. The empty wide slice
        // is what tells EventRecord to read the narrow totals.
        wideEnds_.push_back(static_cast<std::uint32_t>(wideTotals_.size()));
    } else {
        append(wideTotals_, wideEnds_, totals);
    }
    // After a wide event this repeats the previous end, so the narrow slice is empty and later
    // indexes stay aligned.
    totalEnds_.push_back(static_cast<std::uint32_t>(totals_.size()));
    append(predecessors_, predecessorEnds_, predecessors);
    shapes_.push_back(shape);
}

void MemoChunk::prefetchWayBack() const {
    auto fetch = [](const auto& v) {
        const char* begin = reinterpret_cast<const char*>(v.data());
        const char* end = begin + v.size() * sizeof(v[0]);
        for (const char* p = begin; p < end; p += 64) __builtin_prefetch(p);
    };
    fetch(shapes_);
    fetch(predecessorEnds_);
    fetch(predecessors_);
}

void MemoChunk::seal() {
    keys_.shrink_to_fit();
    keyEnds_.shrink_to_fit();
    totals_.shrink_to_fit();
    totalEnds_.shrink_to_fit();
    wideTotals_.shrink_to_fit();
    wideEnds_.shrink_to_fit();
    predecessors_.shrink_to_fit();
    predecessorEnds_.shrink_to_fit();
    shapes_.shrink_to_fit();
}

SearchMemo::SearchMemo(FingeringWeights weights, std::vector<int> fingers, const Keyboard* source)
    : weights_(weights), fingers_(std::move(fingers)), source_(source) {}

EventRecord SearchMemo::operator[](std::size_t event) const {
    // Finds the first chunk that starts after the event and steps back one: with starts 0, 16, 20,
    // event 17 lands in chunk 1 at offset 1. The event must be below size().
    auto it = std::upper_bound(starts_.begin(), starts_.end(), event);
    std::size_t c = static_cast<std::size_t>(it - starts_.begin()) - 1;
    return (*chunks_[c])[event - starts_[c]];
}

const MemoChunk& SearchMemo::Reader::chunk(std::size_t event) {
    const auto& starts = memo_.starts_;
    // Neighbouring events mostly hit the chunk found last, which saves the search. first_ changes
    // only on a miss, so callers must read it after this call.
    bool inside =
        chunk_ < starts.size() && starts[chunk_] <= event && event < starts[chunk_] + memo_.chunks_[chunk_]->size();
    if (!inside) {
        auto it = std::upper_bound(starts.begin(), starts.end(), event);
        chunk_ = static_cast<std::size_t>(it - starts.begin()) - 1;
        first_ = starts[chunk_];
    }
    return *memo_.chunks_[chunk_];
}

std::size_t SearchMemo::sharedChunks(const SearchMemo& other) const {
    std::vector<const MemoChunk*> theirs;
    for (const auto& c : other.chunks_) theirs.push_back(c.get());
    // Chunks are matched by address, not by content. std::less orders unrelated pointers reliably,
    // which a plain < does not promise.
    std::sort(theirs.begin(), theirs.end(), std::less<>());
    std::size_t shared = 0;
    for (const auto& c : chunks_)
        shared += std::binary_search(theirs.begin(), theirs.end(), c.get(), std::less<>()) ? 1 : 0;
    return shared;
}

SearchMemo::Builder::Builder(FingeringWeights weights, std::vector<int> fingers, const Keyboard* source)
    : memo_(std::make_shared<SearchMemo>(weights, std::move(fingers), source)) {}

void SearchMemo::Builder::add(std::span<const std::uint64_t> key, EventShape shape, std::span<const SearchCost> totals,
                              std::span<const std::uint16_t> predecessors) {
    pending().add(key, shape, totals, predecessors);
    flushWhenFull();
}

void SearchMemo::Builder::keep(const EventRecord& record) {
    pending().add(record);
    flushWhenFull();
}

MemoChunk& SearchMemo::Builder::pending() {
    if (!pending_) pending_ = std::make_shared<MemoChunk>();
    return *pending_;
}

void SearchMemo::Builder::flushWhenFull() {
    if (pending_ && pending_->size() >= kChunkEvents) flush();
}

// With chunks of 16, copying [8, 40) copies events 8 to 15, shares the chunk 16 to 31 and copies
// 32 to 39. An empty range adds nothing; end must not exceed the size of `from`.
void SearchMemo::Builder::copy(const SearchMemo& from, std::size_t begin, std::size_t end) {
    std::size_t i = begin;
    while (i < end) {
        auto it = std::upper_bound(from.starts_.begin(), from.starts_.end(), i);
        std::size_t c = static_cast<std::size_t>(it - from.starts_.begin()) - 1;
        const MemoChunk& chunk = *from.chunks_[c];
        std::size_t first = from.starts_[c];
        if (i == first && first + chunk.size() <= end) {
            // Pending records come before the shared chunk and are not yet counted in size_, so
            // they must go in first. This can leave a chunk shorter than kChunkEvents.
            flush();
            memo_->starts_.push_back(memo_->size_);
            memo_->chunks_.push_back(from.chunks_[c]);
            memo_->size_ += chunk.size();
            i += chunk.size();
            continue;
        }
        for (; i < std::min(end, first + chunk.size()); ++i) keep(chunk[i - first]);
    }
}

void SearchMemo::Builder::flush() {
    // Skipping empty chunks keeps starts_ strictly rising, which the binary searches rely on.
    if (!pending_ || pending_->size() == 0) return;
    pending_->seal();
    memo_->starts_.push_back(memo_->size_);
    memo_->size_ += pending_->size();
    memo_->chunks_.push_back(std::move(pending_));
    pending_.reset();
}

std::shared_ptr<const SearchMemo> SearchMemo::Builder::finish() {
    flush();
    // The builder gives up its memo here and must not be used afterwards.
    return std::move(memo_);
}

}  // namespace plivora
