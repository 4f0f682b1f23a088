#pragma once

#include <memory>
#include <memory_resource>
#include <vector>

#include "arrange/fingering_search.h"
#include "arrange/melodic.h"
#include "arrange/work_note.h"
#include "instrument/keyboard.h"
#include "project/fingering_preferences.h"

namespace plivora {

// Fingers for one hand: builds one event per onset group (one press per
// button), records "too-many-notes" where the hand runs out of fingers, lets
// single melody notes move to a duplicate button, and runs the path search,
// resumed from the previous run's memo where it can be. Returns the memo for
// the next run.
std::shared_ptr<const SearchMemo> assignFingers(const Keyboard& keyboard, const ModeAt& modeAt,
                                                std::vector<WorkNote>& notes, const std::vector<NoteGroup>& groups,
                                                const ResolvedFingering& preferences, std::vector<Issue>& issues,
                                                const SearchMemo* previous = nullptr);

// The events assignFingers hands to the search, with the groups' notes of
// each press (exposed for tests and benchmarks).
struct FingeringInput {
    // Holds the events' presses and options; declared first, freed last.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena =
        std::make_unique<std::pmr::monotonic_buffer_resource>();
    std::vector<FingeringEvent> events;
    // The notes of every press, press after press in event order: those of
    // press p are noteIds[pressEnds[p - 1] .. pressEnds[p]).
    std::vector<int> noteIds;
    std::vector<std::size_t> pressEnds;
};
FingeringInput fingeringEvents(const Keyboard& keyboard, const ModeAt& modeAt, const std::vector<WorkNote>& notes,
                               const std::vector<NoteGroup>& groups, const ResolvedFingering& preferences,
                               const FingeringWeights& weights, std::vector<Issue>& issues);

}  // namespace plivora
