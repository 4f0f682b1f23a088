/*
 * Turns the segments of a hand's voice into MusicXML note elements: a rest gives one, a chord
 * gives one per head, and bracketed hints follow as further silent chord members. Both kinds of
 * segment end in writeHints, while writeNotes also calls writeBeams and writeNotations for each
 * note. The pitches tied on and the next hint are kept per voice in VoiceState, so a voice's
 * segments have to be written in time order. Child elements are emitted in the sequence the
 * MusicXML schema fixes for a note, so moving a call can make the output invalid.
 */
#include <algorithm>

#include "notation/musicxml_writing.h"

namespace plivora::musicxml_writing {

namespace {

const char* accidentalName(int alteration) {
    switch (alteration) {
        case -2:
            return "flat-flat";
        case -1:
            return "flat";
        case 1:
            return "sharp";
        case 2:
            return "double-sharp";
        default:
            return "natural";
    }
}

// The exact comparisons hold because these values are powers of two, which a double stores without
// rounding. Anything else, such as a quarter, has no beams.
int beamCount(double value) {
    if (value == 0.5) return 1;
    if (value == 0.25) return 2;
    if (value == 0.125) return 3;
    return 0;
}

const char* articulationName(Articulation a) { return a == Articulation::Staccato ? "staccato" : "accent"; }

// The slurs of a sorted list at the tick, as their numbers.
std::vector<int> slursAt(const std::vector<std::pair<Tick, int>>& sorted, Tick tick) {
    std::vector<int> out;
    // Pairs sort by tick and then number, so searching for {tick, 0} lands on the tick's first
    // slur as long as numbers are not negative.
    for (auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair<Tick, int>{tick, 0});
         it != sorted.end() && it->first == tick; ++it)
        out.push_back(it->second);
    return out;
}

}  // namespace

void writePitch(XmlWriter& w, int step, int alter) {
    static constexpr const char* kLetters[7] = {"C", "D", "E", "F", "G", "A", "B"};
    // The double modulo keeps the letter in 0 to 6 for negative steps as well: step 28 gives
    // letter 0 and octave 4, middle C, while step -1 gives letter 6, a B, and octave -1, which is
    // clamped to 0.
    const int letter = ((step % 7) + 7) % 7;
    // MusicXML knows octaves 0 to 9 only; the few MIDI pitches below C0 are
    // written in octave 0.
    const int octave = std::clamp((step - letter) / 7, 0, 9);
    w.open("pitch").element("step", kLetters[letter]);
    if (alter != 0) w.element("alter", alter);
    w.element("octave", octave).close();
}

namespace {

// A tuplet's ratio, after the value and its dots.
void writeTimeModification(XmlWriter& w, const NoteSegment& s) {
    if (!s.tuplet) return;
    w.open("time-modification").element("actual-notes", s.tuplet->actual).element("normal-notes", s.tuplet->normal);
    w.close();
}

// A tuplet's start or end, among the notations.
void writeTupletEnds(XmlWriter& w, const NoteSegment& s) {
    if (!s.tuplet) return;
    // Beamed notes are already visibly grouped, so the bracket is only asked for when the segment
    // has no beam.
    if (s.tuplet->start)
        w.open("tuplet").attribute("type", "start").attribute("bracket", s.beam ? "no" : "yes").close();
    if (s.tuplet->stop) w.open("tuplet").attribute("type", "stop").close();
}

bool endsTuplet(const NoteSegment& s) { return s.tuplet && (s.tuplet->start || s.tuplet->stop); }

}  // namespace

void MeasureWriter::writeRest(Hand hand, const NoteSegment& s) {
    w_.open("note").open("rest");
    if (s.wholeBar) w_.attribute("measure", "yes");
    w_.close().element("duration", s.len).element("voice", voiceOf(hand) + s.voice);
    // A whole-bar rest fits any metre, so it gets no note type; its duration alone carries the
    // bar's length.
    if (!s.wholeBar) w_.element("type", typeOf(s.value));
    for (int d = 0; d < s.dots; ++d) w_.empty("dot");
    writeTimeModification(w_, s);
    w_.element("staff", staffOf(hand));
    if (endsTuplet(s)) {
        w_.open("notations");
        writeTupletEnds(w_, s);
        w_.close();
    }
    w_.close();
    writeHints(hand, s);
}

void MeasureWriter::writeNotes(Hand hand, const std::vector<NoteSegment>& voice, std::size_t index) {
    VoiceState& state = this->state(hand).voices[static_cast<std::size_t>(voice[index].voice)];
    const NoteSegment& s = voice[index];
    // Collected apart from state.tiedFrom, which the remaining heads of this chord still have to
    // be checked against.
    std::vector<int> tiedOn;
    for (std::size_t k = 0; k < s.heads.size(); ++k) {
        const NoteHead& head = s.heads[k];
        // Ties are matched by MIDI pitch, not by spelling.
        const bool stop = std::find(state.tiedFrom.begin(), state.tiedFrom.end(), head.pitch) != state.tiedFrom.end();
        const bool start = head.tieToNext;
        w_.open("note");
        // Marks the second and later heads as sounding together with the note before; without it
        // they would follow one another in time.
        if (k > 0) w_.empty("chord");
        writePitch(w_, head.step, head.alter);
        w_.element("duration", s.len);
        if (stop) w_.open("tie").attribute("type", "stop").close();
        if (start) w_.open("tie").attribute("type", "start").close();
        w_.element("voice", voiceOf(hand) + s.voice).element("type", typeOf(s.value));
        for (int d = 0; d < s.dots; ++d) w_.empty("dot");
        if (head.accidental) w_.element("accidental", accidentalName(*head.accidental));
        writeTimeModification(w_, s);
        if (s.value < 4) w_.element("stem", s.stemUp ? "up" : "down");
        w_.element("staff", staffOf(hand));
        if (k == 0) writeBeams(voice, index);
        // A head that continues a tie is not struck again, so it gets no finger.
        std::optional<int> finger = fingers_ && !stop ? n_.events[head.event].finger : std::nullopt;
        writeNotations(hand, s, k == 0, stop, start, finger);
        w_.close();
        if (start) tiedOn.push_back(head.pitch);
    }
    state.tiedFrom = std::move(tiedOn);
    writeHints(hand, s);
}

// Works out each beam level from the neighbours in the same beam group; a neighbour outside it
// counts as 0 beams. For a dotted eighth followed by a sixteenth, the sixteenth has n = 2, p = 1
// and q = 0: level 1 is "end" and level 2 a "backward hook". With the sixteenth first, q = 1 and
// level 2 becomes a "forward hook".
void MeasureWriter::writeBeams(const std::vector<NoteSegment>& segments, std::size_t index) {
    const NoteSegment& s = segments[index];
    if (!s.beam) return;
    const int n = beamCount(s.value);
    const int p = index > 0 && segments[index - 1].beam == s.beam ? beamCount(segments[index - 1].value) : 0;
    const int q =
        index + 1 < segments.size() && segments[index + 1].beam == s.beam ? beamCount(segments[index + 1].value) : 0;
    for (int level = 1; level <= n; ++level) {
        const char* value = p >= level && q >= level ? "continue"
                            : p >= level             ? "end"
                            : q >= level             ? "begin"
                            : q > 0                  ? "forward hook"
                                                     : "backward hook";
        w_.open("beam").attribute("number", level).text(value).close();
    }
}

void MeasureWriter::writeNotations(Hand hand, const NoteSegment& s, bool firstHead, bool tieStop, bool tieStart,
                                   std::optional<int> finger) {
    // Slurs start and end at the first segments of their notes, in those notes' voices.
    const VoiceState& state = hands_[handIndex(hand)].voices[static_cast<std::size_t>(s.voice)];
    // Slurs, articulations and tuplet ends belong to the whole chord, so only its first head
    // carries them; ties and fingerings are per head.
    const std::vector<int> slurStops = firstHead ? slursAt(state.slurTo, s.tick) : std::vector<int>{};
    const std::vector<int> slurStarts = firstHead ? slursAt(state.slurFrom, s.tick) : std::vector<int>{};
    const bool articulations = firstHead && !s.articulations.empty();
    if (finger && (*finger < 1 || *finger > 5)) finger.reset();
    const bool tuplet = firstHead && endsTuplet(s);
    // Returns before opening the element, so that a note with nothing to show gets no empty
    // notations.
    if (!tieStop && !tieStart && slurStops.empty() && slurStarts.empty() && !articulations && !finger && !tuplet &&
        !s.arpeggio)
        return;
    w_.open("notations");
    // The tied element is the drawn curve; the tie element in writeNotes is its sounding
    // counterpart, and both are written.
    if (tieStop) w_.open("tied").attribute("type", "stop").close();
    if (tieStart) w_.open("tied").attribute("type", "start").close();
    for (int number : slurStops) w_.open("slur").attribute("type", "stop").attribute("number", number).close();
    for (int number : slurStarts) w_.open("slur").attribute("type", "start").attribute("number", number).close();
    if (tuplet) writeTupletEnds(w_, s);
    if (articulations) {
        w_.open("articulations");
        for (Articulation a : s.articulations) w_.empty(articulationName(a));
        w_.close();
    }
    if (finger) w_.open("technical").element("fingering", *finger).close();
    if (s.arpeggio) w_.empty("arpeggiate");  // on every note of the chord
    w_.close();
}

void MeasureWriter::writeHints(Hand hand, const NoteSegment& s) {
    VoiceState& state = this->state(hand).voices[static_cast<std::size_t>(s.voice)];
    // The cursor also moves past hints that are not written, so each is looked at once. A segment
    // at tick 480 with length 240 takes hints up to tick 719; one at 720 waits for the next
    // segment.
    for (; state.hint < state.hints.size() && state.hints[state.hint].tick < s.tick + s.len; ++state.hint) {
        const Hint& hint = state.hints[state.hint];
        if (s.rest || hint.tick < s.tick) continue;
        // The chord mark attaches the hint to the note written just before it, so hints must come
        // after the segment's heads. They take the segment's full duration, even when the hint's
        // tick is later than its start, and dynamics 0 keeps them silent.
        w_.open("note").attribute("dynamics", "0").empty("chord");
        writePitch(w_, hint.step, hint.alter);
        w_.element("duration", s.len).element("voice", voiceOf(hand) + s.voice).element("type", typeOf(s.value));
        for (int d = 0; d < s.dots; ++d) w_.empty("dot");
        writeTimeModification(w_, s);
        w_.open("notehead").attribute("parentheses", "yes").text("normal").close();
        w_.element("staff", staffOf(hand)).close();
    }
}

}  // namespace plivora::musicxml_writing
