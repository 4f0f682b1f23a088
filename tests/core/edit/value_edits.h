#pragma once

// The hand and mode operations on project values, for tests that build their
// pieces by value: each wraps the value, runs the operation, and unwraps.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edit/hand_operations.h"

namespace plivora::testing {

inline ProjectPtr held(const Project& p) { return std::make_shared<const Project>(p); }

inline Project setHand(const Project& p, const std::vector<int>& ids, Hand hand) {
    return *plivora::setHand(held(p), ids, hand);
}
inline Project setSkipped(const Project& p, const std::vector<int>& ids, bool skipped) {
    return *plivora::setSkipped(held(p), ids, skipped);
}
inline Project setLeftSystem(const Project& p, LeftSystem system) { return *plivora::setLeftSystem(held(p), system); }
inline Project switchBarMode(const Project& p, Tick bar) { return *plivora::switchBarMode(held(p), bar); }
inline Project applySourceHands(const Project& p, const std::map<std::string, SourceHand>& choices) {
    return *plivora::applySourceHands(held(p), choices);
}

}  // namespace plivora::testing
