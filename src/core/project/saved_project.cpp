#include "project/saved_project.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "project/dynamics.h"

namespace plivora {

namespace {

template <class T>
bool byTick(const T& a, const T& b) {
    return a.tick < b.tick;
}

template <class T>
bool ascending(const std::vector<T>& list) {
    return std::is_sorted(list.begin(), list.end(), byTick<T>);
}

// Imports made before the maps had to start at tick 0 left the defaults out.
template <class T>
bool startAtZero(Shared<std::vector<T>>& list) {
    if (!ascending(list.get())) return false;
    if (list.empty() || list.front().tick > 0) list = startingAtZero(list.get());
    return true;
}

std::optional<std::string> repeatedId(const NoteList& notes) {
    std::unordered_set<int> seen;
    seen.reserve(notes.size());
    for (const Note& note : notes)
        if (!seen.insert(note.id).second) return "two notes have the id " + std::to_string(note.id);
    return std::nullopt;
}

// Earlier imports could leave a spike's fall after the next point, or two
// points at a tick. A curve is mended as editing it mends it.
bool restoreExpression(Shared<std::vector<ExpressionPoint>>& curve) {
    if (!std::all_of(curve.begin(), curve.end(),
                     [](const ExpressionPoint& p) { return p.value >= kMinCurveValue && p.value <= 1.0; }))
        return false;
    if (std::vector<ExpressionPoint> settled = settledCurve(curve.get()); !(settled == curve.get()))
        curve = std::move(settled);
    return true;
}

// Earlier imports kept keys of more than seven signs.
bool restoreKeys(std::optional<std::vector<KeySignature>>& keys) {
    if (!keys) return true;
    if (!ascending(*keys)) return false;
    std::vector<KeySignature> written;
    for (const KeySignature& k : *keys)
        if (std::optional<int> fifths = writtenFifths(k.fifths)) written.push_back({k.tick, *fifths});
    if (written.size() != keys->size() || !std::equal(written.begin(), written.end(), keys->begin()))
        keys = std::move(written);
    return true;
}

}  // namespace

std::optional<std::string> restoreSavedProject(Project& project) {
    if (std::optional<std::string> repeated = repeatedId(project.notes)) return repeated;
    const std::pair<bool, const char*> checks[] = {
        {startAtZero(project.tempo), "tempo is out of order"},
        {startAtZero(project.timeSignatures), "timeSignatures is out of order"},
        {restoreExpression(project.expression), "expression is out of range"},
        {restoreKeys(project.keySignatures), "keySignatures is out of order"},
        {ascending(project.leftMode.get()), "leftMode is out of order"},
        {ascending(project.registers->right), "registers.right is out of order"},
        {ascending(project.registers->left), "registers.left is out of order"},
    };
    for (const auto& [passed, failure] : checks)
        if (!passed) return failure;
    return std::nullopt;
}

}  // namespace plivora
