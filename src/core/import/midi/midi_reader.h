#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/imported_score.h"
#include "io/bytes.h"

namespace plivora {

// Track names longer than this are cut before decoding: the name of every
// track could otherwise claim the rest of the file, making the work grow
// with the square of its size.
inline constexpr std::size_t kMaxMidiTrackNameBytes = 1024;
// Later ticks than this (about 36,000 years at 120 beats per minute) only
// come from damaged files, and would overflow once converted.
inline constexpr std::int64_t kMaxMidiTick = std::int64_t{1} << 40;

struct MidiTrack {
    int index = 0;  // the chunk's position, counting unrecognised chunks
    std::string name;
    int noteCount = 0;
    friend bool operator==(const MidiTrack&, const MidiTrack&) = default;
};

// A note in the file's ticks.
struct MidiNote {
    std::int64_t tick = 0;
    std::int64_t dur = 1;
    std::uint16_t track = 0;
    std::uint8_t channel = 0;
    std::uint8_t pitch = 0;
    std::uint8_t velocity = 0;
    friend bool operator==(const MidiNote&, const MidiNote&) = default;
};

// The parse of a Standard MIDI File, before conversion to 960 ticks.
struct MidiFile {
    int ppq = 0;
    std::vector<MidiTrack> tracks;
    std::vector<MidiNote> notes;  // by tick, then pitch
    std::vector<TempoPoint> tempo;
    std::vector<TimeSignature> timeSignatures;
    std::vector<KeySignature> keySignatures;
    std::optional<std::string> title;
};

// Throws ImportError "not-midi", "smpte" or "truncated".
MidiFile readMidi(ByteView bytes);
ImportedScore midiToScore(const MidiFile& midi);

}  // namespace plivora
