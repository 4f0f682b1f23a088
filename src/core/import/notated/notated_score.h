#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/imported_score.h"
#include "import/notated/fermata_tempo.h"
#include "import/notated/measure_flow.h"
#include "project/dynamics.h"

namespace plivora {

// What a notated reader collects besides the notes, in reading order.
struct ScoreMarks {
    std::optional<std::string> tempoText;
    std::vector<TempoPoint> tempo;
    std::vector<Fermata> fermatas;
    std::vector<DynamicEvent> dynamics;
    std::vector<BellowsMark> bellows;
    std::vector<Label> labels;
    std::vector<Registration> registrations;
};

// Beats per minute as a file writes them, when usable: positive and finite.
std::optional<double> usableBpm(std::optional<double> bpm);

// What the first reading of a notated score learns of every measure of the file.
struct WrittenMeasures {
    std::vector<Tick> lengths;
    std::vector<Metre> metres;  // as written
    std::vector<int> keys;      // the key that sounds, as shown at the measure
    std::vector<MeasureFlow> flow;
};

// The measures as played: their start ticks in play order.
struct PlayedMeasures {
    std::vector<std::size_t> order;  // measure indices
    std::vector<Tick> starts;        // one per played measure
};

// Plays the measures out, and sets the score's time signatures (each fitted
// to its measure's length) and key signatures at the played ticks where
// they change.
PlayedMeasures playMeasures(const WrittenMeasures& measures, ImportedScore& score);

// Fills the score's maps and marks from what was read: tempo with fermatas,
// the volume curve and dynamics marks, bellows, labels (only when any),
// registrations and the notes, each sorted by tick.
void finishScore(ImportedScore& score, ScoreMarks marks, std::vector<ImportedNote> notes);

// The source of one staff of a part, keyed as its notes' sources are.
Source staffSource(const std::string& part, int staff, std::string name);

// Text from a file for the score: valid UTF-8 (character references can name
// code points that are not) and trimmed; none when empty.
std::optional<std::string> scoreText(std::string_view text);
std::string cleanText(std::string_view text);

// The nearest whole number, halves up.
inline double roundHalfUp(double x) { return std::floor(x + 0.5); }
// A tick count from a file, rounded and held within ±kMaxMeasureTicks.
Tick boundedTicks(double ticks);
// A whole number from a file, rounded, or none beyond ±limit: keeps
// arithmetic on hostile values from overflowing.
std::optional<int> smallInteger(std::optional<double> value, double limit);
// The first digit 1-5 of a fingering text.
std::optional<int> fingerDigit(std::string_view text);

}  // namespace plivora
