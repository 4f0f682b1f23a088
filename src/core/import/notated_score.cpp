/*
 * Lays out a score's measures in playing order and fills the ImportedScore from the marks and
 * notes gathered by a reader. playMeasures yields the order and the start ticks, two lists that
 * playedTimeSignatures reads side by side. finishScore sorts the notes, labels and registrations
 * by tick and moves them in. The remaining functions guard against unusable numbers and text.
 */
#include "import/notated_score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/text.h"
#include "import/score_limits.h"
#include "io/utf8.h"

namespace plivora {

std::optional<double> usableBpm(std::optional<double> bpm) {
    // Zero, negative values and NaN fail the comparison; infinity needs the second test.
    if (bpm && *bpm > 0 && std::isfinite(*bpm)) return bpm;
    return std::nullopt;
}

PlayedMeasures playMeasures(const std::vector<MeasureFlow>& flow, const std::vector<Tick>& lengths) {
    PlayedMeasures played;
    played.order = playOrder(flow);
    Tick at = 0;
    // A repeated measure gets a start for each time it is played: the order 0, 1, 0 with lengths
    // 1920 and 960 gives the starts 0, 1920 and 2880. `lengths` needs a value for every measure in
    // the order.
    for (std::size_t m : played.order) {
        played.starts.push_back(at);
        at += lengths[m];
    }
    return played;
}

std::vector<TimeSignature> playedTimeSignatures(const PlayedMeasures& played, const std::vector<Metre>& written,
                                                const std::vector<Tick>& lengths) {
    std::vector<TimeSignature> out;
    for (std::size_t k = 0; k < played.order.size(); ++k) {
        std::size_t m = played.order[k];
        Metre fitted = fitTimeSignature(written[m], lengths[m]);
        // Compared with the last signature put out, not the last one written, so a repeat that
        // jumps back from 3/4 to 4/4 states 4/4 again.
        if (!out.empty() && out.back().num == fitted.num && out.back().den == fitted.den) continue;
        out.push_back({played.starts[k], fitted.num, fitted.den});
    }
    return out;
}

void finishScore(ImportedScore& score, ScoreMarks marks, std::vector<ImportedNote> notes) {
    auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    score.ppq = kPpq;
    score.tempoText = std::move(marks.tempoText);
    score.tempo = tempoWithFermatas(std::move(marks.tempo), std::move(marks.fermatas));
    // Must come before the next line, which moves the dynamics away.
    score.expression = expressionFromEvents(marks.dynamics);
    score.dynamics = dynamicsFromEvents(std::move(marks.dynamics));
    score.bellows = std::move(marks.bellows);
    if (!marks.labels.empty()) {
        std::stable_sort(marks.labels.begin(), marks.labels.end(), byTick);
        score.labels = std::move(marks.labels);
    }
    std::stable_sort(marks.registrations.begin(), marks.registrations.end(), byTick);
    score.registrations = std::move(marks.registrations);
    // Sorted through their places, so that each note moves once.
    std::vector<std::uint32_t> order(notes.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Notes at the same tick go from low to high; those of equal pitch as well keep the order they
    // came in.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return notes[a].tick != notes[b].tick ? notes[a].tick < notes[b].tick : notes[a].pitch < notes[b].pitch;
    });
    score.notes.clear();
    score.notes.reserve(notes.size());
    for (std::uint32_t i : order) score.notes.push_back(std::move(notes[i]));
}

std::string cleanText(std::string_view text) { return std::string(trimText(repairUtf8(text))); }

// Text that is blank once trimmed counts as none.
std::optional<std::string> scoreText(std::string_view text) {
    std::string clean = cleanText(text);
    if (clean.empty()) return std::nullopt;
    return clean;
}

Tick boundedTicks(double ticks) {
    // Only NaN differs from itself. It has to go first, as the clamp would let it through to the
    // cast.
    if (!(ticks == ticks)) return 0;
    // Clamped while still a double, so that the cast stays in range: 1e12 becomes 16777216, the
    // longest measure allowed.
    return static_cast<Tick>(std::clamp(roundHalfUp(ticks), -static_cast<double>(kMaxMeasureTicks), static_cast<double>(kMaxMeasureTicks)));
}

}  // namespace plivora
