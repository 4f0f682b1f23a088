/*
 * Collects a track's events as raw bytes and then wraps the tracks in chunks behind a file header.
 * Each event call appends to the builder's one buffer and returns the builder, so calls chain, and
 * their order is the order in the file. Delta times count from the event before. Nothing closes a
 * track by itself: endOfTrack has to be the last call where the track should end properly.
 */
#pragma once

// Writes small Standard MIDI Files for tests, benchmarks and fuzz seeds.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plivora::testing {

class MidiTrackBuilder {
public:
    // Raw event bytes after a delta time; running status is the caller's choice.
    MidiTrackBuilder& event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        vlq(delta);
        data_.insert(data_.end(), bytes);
        return *this;
    }
    // The channel counts from 0 to 15 and fills the low half of the status byte: channel 1 gives
    // 0x91. Pitch and velocity are not masked, so they need to be 0 to 127 to count as data bytes.
    MidiTrackBuilder& noteOn(std::uint32_t delta, int channel, int pitch, int velocity = 100) {
        return event(delta, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(pitch),
                             static_cast<std::uint8_t>(velocity)});
    }
    MidiTrackBuilder& noteOff(std::uint32_t delta, int channel, int pitch) {
        return event(delta, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(pitch), 64});
    }
    MidiTrackBuilder& meta(std::uint32_t delta, std::uint8_t type, std::string_view payload) {
        vlq(delta);
        data_.push_back(0xFF);
        data_.push_back(type);
        vlq(static_cast<std::uint32_t>(payload.size()));
        data_.insert(data_.end(), payload.begin(), payload.end());
        return *this;
    }
    MidiTrackBuilder& name(std::string_view text) { return meta(0, 0x03, text); }
    MidiTrackBuilder& tempo(std::uint32_t delta, std::uint32_t microsPerQuarter) {
        // Three bytes, highest first: 500000 microseconds, or 120 quarters a minute, is 07 A1 20.
        std::string p{static_cast<char>(microsPerQuarter >> 16), static_cast<char>(microsPerQuarter >> 8),
                      static_cast<char>(microsPerQuarter)};
        return meta(delta, 0x51, p);
    }
    // The denominator is given as a power of two, so 6/8 is num 6 and denPower 3.
    MidiTrackBuilder& timeSignature(std::uint32_t delta, int num, int denPower) {
        return meta(delta, 0x58, std::string{static_cast<char>(num), static_cast<char>(denPower), 24, 8});
    }
    MidiTrackBuilder& keySignature(std::uint32_t delta, int fifths, int minor = 0) {
        return meta(delta, 0x59, std::string{static_cast<char>(fifths), static_cast<char>(minor)});
    }
    MidiTrackBuilder& endOfTrack(std::uint32_t delta = 0) { return meta(delta, 0x2F, ""); }

    const std::vector<std::uint8_t>& bytes() const { return data_; }

    // Takes seven bits at a time from the low end, then emits them in reverse, with the high bit
    // set on all but the last byte: 480 becomes 83 60. Zero still gives one byte. Four bytes hold
    // 28 bits, and anything above 0x0FFFFFFF loses its top bits.
    void vlq(std::uint32_t value) {
        std::uint8_t buffer[4];
        int n = 0;
        buffer[n++] = value & 0x7F;
        while ((value >>= 7) && n < 4) buffer[n++] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
        while (n) data_.push_back(buffer[--n]);
    }

private:
    std::vector<std::uint8_t> data_;
};

inline void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline void appendChunk(std::vector<std::uint8_t>& out, std::string_view id, const std::vector<std::uint8_t>& body) {
    out.insert(out.end(), id.begin(), id.end());
    appendU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// A file of the given format and division; `trackCount` defaults to the
// number of track chunks.
inline std::vector<std::uint8_t> midiFile(int format, int division, const std::vector<MidiTrackBuilder>& tracks,
                                          int trackCount = -1) {
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    // Only the header's count changes; every track given is still written, so the two can be made
    // to disagree.
    int count = trackCount < 0 ? static_cast<int>(tracks.size()) : trackCount;
    for (int v : {format, count, division}) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    }
    for (const MidiTrackBuilder& t : tracks) appendChunk(out, "MTrk", t.bytes());
    return out;
}

}  // namespace plivora::testing
