#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "arrange/fingering_weights.h"

namespace plivora {

class Keyboard;

// Costs of the fingering search, in fixed point: sums of them are exact and do
// not depend on the order of adding, so a run resumed halfway through a piece
// decides exactly as a run from its start would.
using SearchCost = std::int64_t;

// How the search laid out the states of one event.
struct EventShape {
    bool capped = false;
    std::uint32_t fingerChoices = 0;
    std::uint32_t counted = 0;
};

// What the search keeps of one event: its content, to tell whether the next
// run's event is the same one, the totals of its states less the cheapest,
// and each state's best predecessor (none for the first event). Totals are
// kept in 32 bits where they fit, which is nearly everywhere; a state priced
// out by forbidden moves can need 64.
struct EventRecord {
    std::span<const std::uint64_t> key;
    EventShape shape;
    std::span<const std::int32_t> narrowTotals;
    std::span<const SearchCost> wideTotals;  // used instead when not empty
    std::span<const std::uint16_t> predecessors;

    std::size_t states() const { return wideTotals.empty() ? narrowTotals.size() : wideTotals.size(); }
    SearchCost total(std::size_t state) const { return wideTotals.empty() ? narrowTotals[state] : wideTotals[state]; }
    // The record holds exactly these totals.
    bool holds(std::span<const SearchCost> totals) const;
};

// Records of a run of consecutive events, stored flat.
class MemoChunk {
public:
    std::size_t size() const { return shapes_.size(); }
    EventRecord operator[](std::size_t i) const;
    EventShape shape(std::size_t i) const { return shapes_[i]; }
    std::uint16_t predecessor(std::size_t i, std::size_t state) const {
        return predecessors_[(i == 0 ? 0 : predecessorEnds_[i - 1]) + state];
    }
    // The keys of all its events, one after another.
    std::span<const std::uint64_t> keys() const { return keys_; }
    // Asks the processor to fetch what a walk back through the chunk reads.
    void prefetchWayBack() const;
    void add(const EventRecord& record);
    void add(std::span<const std::uint64_t> key, EventShape shape, std::span<const SearchCost> totals,
             std::span<const std::uint16_t> predecessors);
    // Gives back the room the vectors grew into; a chunk is read-only after.
    void seal();

private:
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> keyEnds_;
    std::vector<std::int32_t> totals_;
    std::vector<std::uint32_t> totalEnds_;
    std::vector<SearchCost> wideTotals_;
    std::vector<std::uint32_t> wideEnds_;
    std::vector<std::uint16_t> predecessors_;
    std::vector<std::uint32_t> predecessorEnds_;
    std::vector<EventShape> shapes_;
};

// What one run of the fingering search over a hand leaves for the next run,
// so that a local edit re-runs the search only where it changed something.
// Chunks of records are shared between runs, as notes are between project
// versions: the undo history holds each edit's changed chunks only.
class SearchMemo {
public:
    SearchMemo(FingeringWeights weights, std::vector<int> fingers, const Keyboard* source);

    const FingeringWeights& weights() const { return weights_; }
    const std::vector<int>& fingers() const { return fingers_; }
    // The keyboard the events' button tags name; none when the keys hold buttons whole.
    const Keyboard* source() const { return source_; }
    std::size_t size() const { return size_; }
    EventRecord operator[](std::size_t event) const;
    std::size_t chunkCount() const { return chunks_.size(); }
    const MemoChunk& chunk(std::size_t c) const { return *chunks_[c]; }
    std::size_t chunkStart(std::size_t c) const { return starts_[c]; }

    // Reads records one after another, either way, finding each chunk once.
    class Reader {
    public:
        explicit Reader(const SearchMemo& memo) : memo_(memo) {}
        EventRecord operator[](std::size_t event) { return chunk(event)[event - first_]; }
        EventShape shape(std::size_t event) { return chunk(event).shape(event - first_); }
        std::uint16_t predecessor(std::size_t event, std::size_t state) {
            return chunk(event).predecessor(event - first_, state);
        }
        // The chunk that holds the event, and its first event.
        const MemoChunk& chunk(std::size_t event);
        std::size_t first() const { return first_; }

    private:
        const SearchMemo& memo_;
        std::size_t chunk_ = 0;
        std::size_t first_ = 0;
    };
    // How many chunks this memo shares with another.
    std::size_t sharedChunks(const SearchMemo& other) const;

    // Builds a memo from new records and ranges of an earlier memo's.
    class Builder {
    public:
        Builder(FingeringWeights weights, std::vector<int> fingers, const Keyboard* source);
        void add(std::span<const std::uint64_t> key, EventShape shape, std::span<const SearchCost> totals,
                 std::span<const std::uint16_t> predecessors);
        // The records [begin, end) of `from`; whole chunks are shared.
        void copy(const SearchMemo& from, std::size_t begin, std::size_t end);
        std::shared_ptr<const SearchMemo> finish();

    private:
        void keep(const EventRecord& record);
        MemoChunk& pending();
        void flushWhenFull();
        void flush();
        std::shared_ptr<SearchMemo> memo_;
        std::shared_ptr<MemoChunk> pending_;
    };

private:
    FingeringWeights weights_;
    std::vector<int> fingers_;
    const Keyboard* source_ = nullptr;
    std::vector<std::shared_ptr<const MemoChunk>> chunks_;
    std::vector<std::size_t> starts_;  // the first event of each chunk
    std::size_t size_ = 0;
};

}  // namespace plivora
