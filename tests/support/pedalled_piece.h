#pragma once

#include <array>
#include <string_view>

#include "core/arrange/generated_projects.h"

namespace plivora::testing {

// A piano piece with the sustain pedal written into its durations, as many
// MIDI files have it: a left-hand arpeggio held to the end of each bar,
// right-hand chords held past the next beat under a melody, and in every
// fourth bar a chord of seven notes in octaves, more than a hand can press.
inline Project pedalledPiece(std::string_view instrument, std::size_t noteCount) {
    static constexpr std::array<std::array<int, 3>, 4> kChords{
        {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {48, 52, 55}}};
    PieceBuilder b(instrument);
    b.project().expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    std::size_t added = 0;
    for (int bar = 0; added < noteCount; ++bar) {
        const auto& c = kChords[static_cast<std::size_t>(bar) % kChords.size()];
        Tick start = bar * kBar;
        const std::array<int, 8> arpeggio{c[0] - 12, c[0] - 5, c[0], c[1], c[2], c[0] + 12, c[2], c[1]};
        for (std::size_t i = 0; i < arpeggio.size(); ++i) {
            Tick at = start + static_cast<Tick>(i) * kQuarter / 2;
            b.add(at, start + kBar - at, arpeggio[i]);
        }
        added += arpeggio.size();
        for (int beat = 0; beat < 4; ++beat) {
            Tick at = start + beat * kQuarter;
            if (bar % 4 == 3 && beat == 0) {
                b.chord(at, kQuarter, {c[0] + 12, c[1] + 12, c[2] + 12, c[0] + 24, c[1] + 24, c[2] + 24, c[0] + 36});
                added += 7;
                continue;
            }
            b.chord(at, kQuarter * 3 / 2, {c[0] + 12, c[1] + 12, c[2] + 12, c[0] + 24});
            added += 4;
            if (beat % 2 == 0) {
                b.add(at, 2 * kQuarter, c[2] + 24 + 2 * (bar % 3));
                ++added;
            }
        }
    }
    return b.build();
}

}  // namespace plivora::testing
