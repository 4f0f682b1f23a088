#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "arrange/search_memo.h"
#include "instrument/instrument.h"
#include "project/fingering_preferences.h"
#include "project/project.h"

namespace plivora {

// A list of values kept in blocks that versions share, as notes are: a block
// equal to the earlier list's block at the same place is that block.
template <class T>
class SharedBlocks {
public:
    static constexpr std::size_t kBlock = 512;

    SharedBlocks() = default;
    SharedBlocks(std::span<const T> values, const SharedBlocks* earlier) : size_(values.size()) {
        blocks_.reserve((values.size() + kBlock - 1) / kBlock);
        for (std::size_t b = 0; b * kBlock < values.size(); ++b) {
            std::span<const T> part = values.subspan(b * kBlock, std::min(kBlock, values.size() - b * kBlock));
            if (earlier && b < earlier->blocks_.size() && std::ranges::equal(*earlier->blocks_[b], part))
                blocks_.push_back(earlier->blocks_[b]);
            else
                blocks_.push_back(std::make_shared<const std::vector<T>>(part.begin(), part.end()));
        }
    }

    std::size_t size() const { return size_; }
    const T& operator[](std::size_t i) const { return (*blocks_[i / kBlock])[i % kBlock]; }
    bool holds(std::span<const T> values) const {
        if (values.size() != size_) return false;
        for (std::size_t b = 0; b < blocks_.size(); ++b)
            if (!std::ranges::equal(*blocks_[b], values.subspan(b * kBlock, blocks_[b]->size()))) return false;
        return true;
    }

private:
    std::vector<std::shared_ptr<const std::vector<T>>> blocks_;
    std::size_t size_ = 0;
};

// One note of a hand as the hand's passes read it.
struct HandNote {
    Tick tick = 0;
    Tick dur = 0;
    int id = 0;
    int pitch = 0;
    int button = 0;
    int finger = 0;
    int fingering = 0;       // written in the file
    std::uint8_t flags = 0;  // which of them are set, and whether the note is assigned and locked
    friend bool operator==(const HandNote&, const HandNote&) = default;
};

// What the hand's passes leave on a note.
struct HandResult {
    int button = 0;
    int pitch = 0;
    int finger = 0;
    std::uint8_t flags = 0;  // as a HandNote's
    friend bool operator==(const HandResult&, const HandResult&) = default;
};

// All that a hand's passes read besides its notes. The left hand's passes
// read the bars, and the project's left-hand settings; the right hand's
// leave those at their defaults.
struct HandSettings {
    InstrumentPtr instrument;  // held, so that no other instrument can take its address
    ResolvedFingering fingering;
    int ppq = 0;
    Shared<std::vector<TimeSignature>> timeSignatures;
    std::optional<LeftSystem> leftSystem;
    Shared<std::vector<LeftModeChange>> manualModes;  // read in the manual system only
    bool singleNoteChords = false;
    Shared<std::vector<Label>> labels;  // read for single-note chords only
    friend bool operator==(const HandSettings&, const HandSettings&) = default;
};

// What one hand's passes read and wrote in one arrangement. An arrangement
// that finds the same settings and the same notes, in the same order, takes
// the results instead of running the passes again.
struct HandMemo {
    HandSettings settings;
    SharedBlocks<HandNote> notes;
    SharedBlocks<HandResult> results;
    std::vector<Issue> placing;    // the issues of choosing buttons
    std::vector<Issue> fingering;  // the issues of choosing fingers
    std::vector<LeftModeChange> leftMode;
    std::shared_ptr<const SearchMemo> search;
};

}  // namespace plivora
