#pragma once

// The pieces toMusicXml is written from; shared by its files only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "notation/notation.h"
#include "notation/score_header.h"
#include "notation/xml_writer.h"

namespace plivora::musicxml_writing {

inline constexpr const char* kPartId = "P1";

int staffOf(Hand hand);
int voiceOf(Hand hand);
const char* typeOf(double value);

// Every direction of the score with its tick, sorted by tick (stably, in the
// order hairpins and dynamics, bellows, registrations, chord labels, tempo,
// tempo changes).
struct Direction {
    enum class Kind { WedgeStart, WedgeStop, Dynamic, Bellows, Registration, Label, Tempo, TempoChange };
    Tick tick = 0;
    Kind kind = Kind::Dynamic;
    std::size_t index = 0;  // into the notation's list of its kind
};
std::vector<Direction> collectDirections(const Notation& notation);

// Writes one direction; `offset` (in divisions) when it is not 0.
void writeDirection(XmlWriter& w, const Notation& notation, const ScoreHeader& header, const Direction& direction,
                    Tick offset);

// <pitch> of a staff step and alteration.
void writePitch(XmlWriter& w, int step, int alter);

// Writes the measures, one per bar, keeping what crosses a barline: the
// directions not yet written, and per hand the next segment, grace group and
// hint and the pitches tied on.
class MeasureWriter {
public:
    MeasureWriter(XmlWriter& w, const Notation& notation, const ScoreHeader& header, bool fingers = false);
    void writeMeasure(std::size_t bar);

private:
    // Where a voice of a hand got to.
    struct VoiceState {
        std::size_t segment = 0;
        std::vector<int> tiedFrom;  // pitches tied into the next note segment
        std::size_t hint = 0;
        std::vector<Hint> hints;  // the voice's, by tick
        std::size_t grace = 0;    // into the hand's grace groups, stepping over other voices'
        // The ticks where the voice's slurs start and end, sorted, with the
        // slur's number (its starting voice's, so that each voice's slurs pair up).
        std::vector<std::pair<Tick, int>> slurFrom, slurTo;
    };
    struct HandState {
        std::array<VoiceState, 4> voices;
    };

    void writeAttributes(std::size_t bar);
    // The hand's first voice: every bar has its segments, or a whole-bar rest.
    Tick writeHand(Hand hand, const Bar& bar, bool lastBar);
    // A further voice's segments in the bar, if any; what they take.
    Tick writeVoice(Hand hand, std::size_t voice, const Bar& bar, bool lastBar);
    // Every direction not yet written whose tick is before `limit`, with its
    // offset from `anchor`.
    void writeDirections(Tick limit, Tick anchor);
    // Every grace group of the voice not yet written whose tick is before `limit`.
    void writeGraces(Hand hand, std::size_t voice, Tick limit);
    void writeRest(Hand hand, const NoteSegment& segment);
    void writeNotes(Hand hand, const std::vector<NoteSegment>& voice, std::size_t index);
    void writeBeams(const std::vector<NoteSegment>& voice, std::size_t index);
    void writeNotations(Hand hand, const NoteSegment& segment, bool firstHead, bool tieStop, bool tieStart,
                        std::optional<int> finger);
    // The hints that fall within the segment; those on a rest are passed over.
    void writeHints(Hand hand, const NoteSegment& segment);

    HandState& state(Hand hand) { return hands_[handIndex(hand)]; }

    XmlWriter& w_;
    const Notation& n_;
    const ScoreHeader& header_;
    bool fingers_ = false;
    std::vector<Direction> directions_;
    std::size_t nextDirection_ = 0;
    std::array<HandState, 2> hands_;
};

}  // namespace plivora::musicxml_writing
