#pragma once

// Small generated pieces of every shape the arranger meets: one-track songs,
// piano scores on two staves, band files with bass and drum tracks,
// single-note chords, free-bass lines, and hostile corners.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/instrument.h"
#include "project/project.h"

namespace plivora::testing {

// A deterministic generator, the same on every platform.
class Lcg {
public:
    explicit Lcg(std::uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    int below(int n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
    }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

inline SourceRef trackSource(int track) {
    SourceRef s;
    s.track = track;
    s.channel = track;
    return s;
}

inline SourceRef staffSource(std::string part, int staff) {
    SourceRef s;
    s.part = std::move(part);
    s.staff = staff;
    s.voice = 1;
    return s;
}

class PieceBuilder {
public:
    explicit PieceBuilder(std::string_view instrumentId) {
        project_.instrument = builtInInstrument(instrumentId);
        project_.tempo = std::vector<TempoPoint>{{0, 120}};
        project_.timeSignatures = std::vector<TimeSignature>{{0, 4, 4}};
    }

    Note& add(Tick tick, Tick dur, int pitch, SourceRef source = {}) {
        Note n;
        n.id = static_cast<int>(notes_.size()) + 1;
        n.tick = tick;
        n.dur = dur;
        n.pitch = pitch;
        n.source = std::move(source);
        notes_.push_back(std::move(n));
        return notes_.back();
    }
    void chord(Tick tick, Tick dur, std::initializer_list<int> pitches, const SourceRef& source = {}) {
        for (int p : pitches) add(tick, dur, p, source);
    }
    void label(Tick tick, std::string text) {
        auto labels = project_.labels.get();
        labels.push_back({tick, Hand::L, std::move(text)});
        project_.labels = std::move(labels);
    }
    Project& project() { return project_; }

    Project build() {
        Project p = project_;
        p.notes = NoteList(notes_);
        return p;
    }

private:
    Project project_;
    std::vector<Note> notes_;
};

inline constexpr Tick kQuarter = 960;
inline constexpr Tick kBar = 4 * kQuarter;

// Triads and sevenths in root position from a root pitch.
inline std::vector<int> triad(int root, int third, int fifth) { return {root, root + third, root + fifth}; }

// A melody with leaps and chords over a bass-and-chord accompaniment, all on one track.
inline Project oneTrackSong(std::string_view instrument, std::uint64_t seed, int bars) {
    PieceBuilder b(instrument);
    Lcg rng(seed);
    SourceRef src = trackSource(0);
    int melody = 72;
    const int roots[] = {36, 41, 43, 38, 45, 40};
    for (int bar = 0; bar < bars; ++bar) {
        Tick start = bar * kBar;
        for (int beat = 0; beat < 4; ++beat) {
            Tick t = start + beat * kQuarter;
            melody += rng.chance(15) ? (rng.chance(50) ? 12 : -12) : rng.between(-4, 4);
            melody = std::clamp(melody, 60, 92);
            b.add(t, kQuarter, melody, src);
            if (beat == 0 && rng.chance(40)) b.chord(t, kQuarter, {melody - 4, melody - 7}, src);
        }
        int root = roots[rng.below(6)];
        b.add(start, kQuarter, root, src);
        b.add(start + 2 * kQuarter, kQuarter, root + 7, src);
        for (int beat : {1, 3}) {
            auto t = triad(root + 12, rng.chance(50) ? 4 : 3, 7);
            b.chord(start + beat * kQuarter, kQuarter, {t[0], t[1], t[2]}, src);
        }
    }
    return b.build();
}

// One part on two staves: staff 2 climbs above middle C at times, but stays left.
inline Project pianoTwoStaves(std::string_view instrument, std::uint64_t seed, int bars) {
    PieceBuilder b(instrument);
    Lcg rng(seed);
    SourceRef upper = staffSource("P1", 1);
    SourceRef lower = staffSource("P1", 2);
    for (int bar = 0; bar < bars; ++bar) {
        Tick start = bar * kBar;
        for (int k = 0; k < 8; ++k) b.add(start + k * kQuarter / 2, kQuarter / 2, rng.between(62, 86), upper);
        if (rng.chance(50)) b.chord(start, 2 * kQuarter, {rng.between(55, 60), rng.between(64, 67)}, upper);
        int root = rng.between(36, 47);
        b.add(start, kQuarter, root, lower);
        // Broken chords in the lower staff, sometimes reaching into the treble.
        for (int k = 1; k < 4; ++k) b.add(start + k * kQuarter, kQuarter, root + 12 + rng.between(0, 16), lower);
    }
    return b.build();
}

// Melody, bass, drums and pads on their own tracks; the melody rests in some
// bars, where a high pad takes over the right hand.
inline Project bandTracks(std::string_view instrument, std::uint64_t seed, int bars) {
    PieceBuilder b(instrument);
    Lcg rng(seed);
    for (int bar = 0; bar < bars; ++bar) {
        Tick start = bar * kBar;
        bool melodyRests = bar % 5 == 3;
        if (!melodyRests)
            for (int k = 0; k < 6; ++k) b.add(start + k * 640, 640, rng.between(65, 90), trackSource(1));
        for (int k = 0; k < 4; ++k) b.add(start + k * kQuarter, kQuarter - 60, rng.between(28, 47), trackSource(2));
        for (int k = 0; k < 8; ++k) {
            b.add(start + k * 480, 60, 36 + (k % 2) * 6, trackSource(9));
            if (rng.chance(40)) b.add(start + k * 480, 60, rng.between(44, 57), trackSource(9));
        }
        int padRoot = rng.between(55, 67);
        b.chord(start, kBar, {padRoot, padRoot + 4, padRoot + 7}, trackSource(3));
    }
    return b.build();
}

// Basses with single chord notes under the labels M, m, 7 and зм.
inline Project singleNoteChordSong(std::string_view instrument, std::uint64_t seed, int bars) {
    PieceBuilder b(instrument);
    Lcg rng(seed);
    const char* labels[] = {"M", "m", "7", "зм"};
    for (int bar = 0; bar < bars; ++bar) {
        Tick start = bar * kBar;
        for (int k = 0; k < 4; ++k) b.add(start + k * kQuarter, kQuarter, rng.between(64, 84), trackSource(1));
        int bass = rng.between(36, 50);
        b.add(start, kQuarter, bass, trackSource(2));
        b.add(start + 2 * kQuarter, kQuarter, bass + (rng.chance(50) ? 7 : -5), trackSource(2));
        b.label(start + kQuarter, labels[rng.below(4)]);
        b.add(start + kQuarter, kQuarter, rng.between(53, 66), trackSource(2));
        b.add(start + 3 * kQuarter, kQuarter, rng.between(55, 66), trackSource(2));
    }
    return b.build();
}

// Bars of chromatic left-hand lines (free bass) among Stradella bars.
inline Project freeBassLines(std::string_view instrument, std::uint64_t seed, int bars) {
    PieceBuilder b(instrument);
    Lcg rng(seed);
    for (int bar = 0; bar < bars; ++bar) {
        Tick start = bar * kBar;
        for (int k = 0; k < 4; ++k) b.add(start + k * kQuarter, kQuarter, rng.between(62, 84), trackSource(1));
        if (bar % 3 == 1) {
            // A line that Stradella cannot play: two voices a minor second apart.
            for (int k = 0; k < 4; ++k) {
                int p = rng.between(40, 56);
                b.chord(start + k * kQuarter, kQuarter, {p, p + 1}, trackSource(2));
            }
        } else {
            int root = rng.between(36, 47);
            b.add(start, kQuarter, root, trackSource(2));
            b.chord(start + kQuarter, kQuarter, {root + 16, root + 19, root + 24}, trackSource(2));
            b.add(start + 2 * kQuarter, kQuarter, root + 7, trackSource(2));
            b.chord(start + 3 * kQuarter, kQuarter, {root + 16, root + 19, root + 24}, trackSource(2));
        }
    }
    return b.build();
}

// Corners: pitches out of every range, six-note clusters, unison voices,
// held notes under new ones, and notes a few ticks apart.
inline Project hostileCorners(std::string_view instrument, std::uint64_t seed, int bars) {
    PieceBuilder b(instrument);
    Lcg rng(seed);
    for (int bar = 0; bar < bars; ++bar) {
        Tick start = bar * kBar;
        b.add(start, kBar * 2, rng.between(0, 127), trackSource(1));
        b.chord(start + kQuarter, kQuarter, {60, 62, 64, 65, 67, 69}, trackSource(1));
        b.add(start + 2 * kQuarter, kQuarter, 72, trackSource(1));
        b.add(start + 2 * kQuarter, kQuarter / 2, 72, trackSource(2));
        for (int k = 0; k < 5; ++k) b.add(start + 3 * kQuarter + k * 7, kQuarter, rng.between(20, 110), trackSource(2));
        b.chord(start, kBar, {rng.between(24, 40), rng.between(41, 50), rng.between(51, 59), rng.between(30, 58)},
                trackSource(2));
    }
    return b.build();
}

// Random chords and lines over the whole MIDI range, in both hands: many notes
// out of every keyboard's range, struck together, held and overlapping.
inline Project wideRangePiece(std::string_view instrument, std::uint64_t seed, int bars) {
    PieceBuilder b(instrument);
    Lcg rng(seed);
    for (int bar = 0; bar < bars; ++bar) {
        for (int k = 0; k < 6; ++k) {
            Tick t = bar * kBar + rng.below(16) * 240;
            Tick dur = 120 * rng.between(1, 16);
            int size = rng.between(1, 7);
            int low = rng.between(12, 110);
            SourceRef src = trackSource(rng.below(3));
            for (int n = 0; n < size; ++n) b.add(t, dur, std::min(127, low + rng.between(0, 30)), src);
        }
    }
    return b.build();
}

}  // namespace plivora::testing
