/*
 * Holds the steps that notated readers share. playMeasures runs between the two readings and lays
 * the measures out on the played ticks, and finishScore runs last, moving the collected marks and
 * notes into the score in tick order. The small helpers turn text and numbers from a file into
 * values the score can hold.
 */
#include "import/notated/notated_score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/text.h"
#include "import/score_limits.h"
#include "io/utf8.h"

namespace plivora {

std::optional<double> usableBpm(std::optional<double> bpm) {
    // Zero, negative, infinite and not-a-number tempos all become none.
    if (bpm && *bpm > 0 && std::isfinite(*bpm)) return bpm;
    return std::nullopt;
}

PlayedMeasures playMeasures(const WrittenMeasures& measures, ImportedScore& score) {
    PlayedMeasures played;
    played.order = playOrder(measures.flow);
    std::vector<TimeSignature> times;
    std::vector<KeySignature> keys;
    Tick at = 0;
    // Starts stay parallel to the order: measures 0, 1, 0 of 3840 ticks each start at 0, 3840 and
    // 7680.
    for (std::size_t m : played.order) {
        played.starts.push_back(at);
        Metre fitted = fitTimeSignature(measures.metres[m], measures.lengths[m]);
        // The fitted metre is compared, so a short measure shows its own signature and the next
        // full one brings the old signature back.
        if (times.empty() || times.back().num != fitted.num || times.back().den != fitted.den)
            times.push_back({at, fitted.num, fitted.den});
        keys.push_back({at, measures.keys[m]});
        at += measures.lengths[m];
    }
    score.timeSignatures = std::move(times);
    score.keySignatures = collapseKeys(keys);
    return played;
}

void finishScore(ImportedScore& score, ScoreMarks marks, std::vector<ImportedNote> notes) {
    auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    score.ppq = kPpq;
    score.tempoText = std::move(marks.tempoText);
    score.tempo = tempoWithFermatas(std::move(marks.tempo), std::move(marks.fermatas));
    // Reads the dynamics before the next line moves them away.
    score.expression = expressionFromEvents(marks.dynamics);
    score.dynamics = dynamicsFromEvents(std::move(marks.dynamics));
    score.bellows = std::move(marks.bellows);
    // Without labels the score's field is left as it was.
    if (!marks.labels.empty()) {
        std::stable_sort(marks.labels.begin(), marks.labels.end(), byTick);
        score.labels = std::move(marks.labels);
    }
    std::stable_sort(marks.registrations.begin(), marks.registrations.end(), byTick);
    score.registrations = std::move(marks.registrations);
    // Sorted through their places, so that each note moves once.
    std::vector<std::uint32_t> order(notes.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        // Notes of one tick go from low to high pitch, and equal ones stay in reading order.
        return notes[a].tick != notes[b].tick ? notes[a].tick < notes[b].tick : notes[a].pitch < notes[b].pitch;
    });
    score.notes.clear();
    score.notes.reserve(notes.size());
    for (std::uint32_t i : order) score.notes.push_back(std::move(notes[i]));
}

Source staffSource(const std::string& part, int staff, std::string name) {
    SourceRef ref;
    ref.part = part;
    ref.staff = staff;
    // The key comes from the part and the staff alone; the name has no influence on it.
    return {sourceKey(ref), std::move(name), std::nullopt, part, staff};
}

// The text is repaired first, so trimming works on valid UTF-8.
std::string cleanText(std::string_view text) { return std::string(trimText(repairUtf8(text))); }

std::optional<std::string> scoreText(std::string_view text) {
    std::string clean = cleanText(text);
    if (clean.empty()) return std::nullopt;
    return clean;
}

Tick boundedTicks(double ticks) {
    // Only a not-a-number value differs from itself. It would pass through the clamp and has no
    // valid cast to an integer.
    if (!(ticks == ticks)) return 0;
    return static_cast<Tick>(
        std::clamp(roundHalfUp(ticks), -static_cast<double>(kMaxMeasureTicks), static_cast<double>(kMaxMeasureTicks)));
}

std::optional<int> smallInteger(std::optional<double> value, double limit) {
    // The range is checked before the cast, so the limit has to fit an int.
    if (!value || std::abs(*value) > limit) return std::nullopt;
    return static_cast<int>(roundHalfUp(*value));
}

std::optional<int> fingerDigit(std::string_view text) {
    // Other characters are passed over, so "7-3" gives 3.
    for (char c : text)
        if (c >= '1' && c <= '5') return c - '0';
    return std::nullopt;
}

}  // namespace plivora
