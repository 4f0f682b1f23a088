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
bool startAtZero(Shared<std::vector<T>>& list, T atZero) {
    if (!ascending(list.get())) return false;
    if (list.empty() || list.front().tick > 0) {
        std::vector<T>& entries = list.mut();
        entries.insert(entries.begin(), atZero);
    }
    return true;
}

bool uniqueIds(const NoteList& notes) {
    std::unordered_set<int> seen;
    seen.reserve(notes.size());
    for (const Note& note : notes)
        if (!seen.insert(note.id).second) return false;
    return true;
}

// Earlier imports could leave a spike's fall after the next point. A curve
// that is empty or starts late is mended as editing the curve mends it.
bool restoreExpression(Shared<std::vector<ExpressionPoint>>& curve) {
    if (!std::all_of(curve.begin(), curve.end(),
                     [](const ExpressionPoint& p) { return p.value >= kMinCurveValue && p.value <= 1.0; }))
        return false;
    if (!ascending(curve.get())) {
        auto& points = curve.mut();
        std::stable_sort(points.begin(), points.end(), byTick<ExpressionPoint>);
    }
    if (curve.empty() || curve.front().tick > 0) {
        double first = curve.empty() ? kDefaultLevel : curve.front().value;
        auto& points = curve.mut();
        points.insert(points.begin(), {0, first, CurveShape::Step});
    }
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
    return uniqueIds(project.notes) && startAtZero(project.tempo, TempoPoint{0, 120}) &&
           startAtZero(project.timeSignatures, TimeSignature{0, 4, 4}) && restoreExpression(project.expression) &&
           restoreKeys(project.keySignatures) && ascending(project.leftMode.get()) &&
           ascending(project.registers->right) && ascending(project.registers->left);
}

}  // namespace plivora
