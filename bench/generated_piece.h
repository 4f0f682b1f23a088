#pragma once

// The piece the benchmarks arrange and edit.
#include <algorithm>
#include <cstdint>
#include <map>

#include "arrange/arranger.h"
#include "instrument/instrument.h"
#include "project/project.h"

namespace plivora::bench {

constexpr Tick kEighth = 480;
constexpr Tick kBar = 3840;

class Random {
public:
    int below(int n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t state_ = 12345;
};

// A two-hand piece of `count` notes: a melody in eighths with octave leaps
// and chords on the strong beats over Stradella bass and chords; every
// eighth bar the left hand plays a line of seconds that needs free bass.
inline Project generatedPiece(std::string_view instrument, std::size_t count) {
    Project p;
    p.instrument = builtInInstrument(instrument);
    p.tempo = std::vector<TempoPoint>{{0, 120}};
    p.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    p.expression = std::vector<ExpressionPoint>{{0, 0.67, CurveShape::Step}};
    std::vector<Note> notes;
    notes.reserve(count + 32);
    Random rng;
    auto add = [&](Tick tick, Tick dur, int pitch, int track) {
        Note n;
        n.id = static_cast<int>(notes.size()) + 1;
        n.tick = tick;
        n.dur = dur;
        n.pitch = pitch;
        n.source.track = track;
        notes.push_back(n);
    };
    int melody = 72;
    const int roots[] = {36, 41, 43, 38, 45, 40};
    for (int bar = 0; notes.size() < count; ++bar) {
        Tick start = bar * kBar;
        for (int k = 0; k < 8; ++k) {
            int step = rng.below(100) < 12 ? (rng.below(2) ? 12 : -12) : rng.below(7) - 3;
            melody = std::clamp(melody + step, 62, 88);
            add(start + k * kEighth, kEighth, melody, 1);
            if (k % 4 == 0) {
                add(start + k * kEighth, 2 * kEighth, melody - 4, 1);
                add(start + k * kEighth, 2 * kEighth, melody - 7, 1);
            }
        }
        int root = roots[rng.below(6)];
        if (bar % 8 == 7) {
            for (int k = 0; k < 8; ++k) {
                add(start + k * kEighth, kEighth, 43 + k, 2);
                add(start + k * kEighth, kEighth, 44 + k, 2);
            }
            continue;
        }
        for (int beat = 0; beat < 4; ++beat) {
            Tick t = start + beat * 2 * kEighth;
            if (beat % 2 == 0) {
                add(t, 2 * kEighth, beat == 0 ? root : root + 7, 2);
            } else {
                int third = rng.below(2) ? 4 : 3;
                for (int interval : {0, third, 7}) add(t, kEighth, root + 12 + interval, 2);
            }
        }
    }
    notes.resize(count);
    p.notes = NoteList(std::move(notes));
    return p;
}

// The generated piece on the B-system accordion, arranged once per size and
// kept for every benchmark of the program that reads it.
inline const Project& arrangedPiece(std::size_t count) {
    static std::map<std::size_t, Project> pieces;
    auto it = pieces.find(count);
    if (it == pieces.end()) it = pieces.emplace(count, arrange(generatedPiece(kButtonAccordionB, count))).first;
    return it->second;
}

}  // namespace plivora::bench
