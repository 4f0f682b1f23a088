#include "project/saved_project.h"

#include <algorithm>
#include <unordered_set>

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

bool uniqueIds(const NoteList& notes) {
    std::unordered_set<int> seen;
    seen.reserve(notes.size());
    for (const Note& note : notes)
        if (!seen.insert(note.id).second) return false;
    return true;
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

bool restoreSavedProject(Project& project) {
    return uniqueIds(project.notes) && startAtZero(project.tempo) && startAtZero(project.timeSignatures) &&
           restoreExpression(project.expression) && restoreKeys(project.keySignatures) &&
           ascending(project.leftMode.get()) && ascending(project.registers->right) &&
           ascending(project.registers->left);
}

}  // namespace plivora
