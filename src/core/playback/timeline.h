#pragma once

#include <optional>
#include <string>
#include <vector>

#include "instrument/registers.h"
#include "player/player_document.h"
#include "project/project.h"

namespace plivora {

// An accented press sounds this much louder; a staccato one this much shorter.
inline constexpr double kAccentGain = 1.4;
inline constexpr double kStaccatoFactor = 0.5;

// One button press, in seconds of the piece.
struct Press {
    int id = 0;
    Hand hand = Hand::R;
    std::string button;
    std::optional<int> finger;
    bool fingerHidden = false;
    std::vector<int> pitches;
    std::vector<Reed> reeds;     // of the register in force at the press
    std::optional<double> gain;  // kAccentGain for an accented press
    double start = 0;
    double end = 0;
    friend bool operator==(const Press&, const Press&) = default;
};

struct CurvePoint {
    double time = 0;
    double value = 0;
    CurveShape shape = CurveShape::Step;
    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

struct ModePoint {
    double time = 0;
    std::string mode;
    friend bool operator==(const ModePoint&, const ModePoint&) = default;
};

// What the transport plays and the live instrument view reads.
struct PlaybackTimeline {
    std::vector<Press> presses;  // in event order
    std::vector<CurvePoint> curve;
    std::vector<ModePoint> modes;
    double duration = 0;
    double maxPress = 0;  // the longest press
};

PlaybackTimeline buildTimeline(const PlayerDocument& document);

// The notes that no press sounds: those without a hand or a button (skipped
// notes are left out on purpose and do not count).
std::size_t notesWithoutButton(const Project& project);

// The left-hand mode of the last change at or before the time, else `defaultMode`.
std::string timelineModeAt(const PlaybackTimeline& timeline, double time, const std::string& defaultMode);

// The expression curve's value at a position: the last point at or before it,
// interpolated towards the next one when that one is "linear"; before the
// first point its value, and `fallback` for an empty curve.
double curveValueAt(const std::vector<CurvePoint>& curve, double position, double fallback);

}  // namespace plivora
