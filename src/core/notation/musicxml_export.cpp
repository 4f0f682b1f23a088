/*
 * Builds a whole MusicXML score in one string: the header elements, then one part with a measure
 * for each bar. Inside a measure the right hand's first voice is written first and carries the
 * directions of both staves; every further voice is reached by moving the position back to the
 * bar's start. Cursors into the segments, graces and directions run on from bar to bar, so the
 * measures must be written once each and in order. Durations are plain ticks, because the
 * divisions are set to the ticks per quarter.
 */
#include "notation/musicxml_export.h"

#include <algorithm>
#include <limits>

#include "notation/key_spelling.h"
#include "notation/musicxml_writing.h"

namespace plivora {

namespace musicxml_writing {

namespace {

// Used as the end of the last bar, so that whatever starts past it is still written there.
constexpr Tick kNoLimit = std::numeric_limits<Tick>::max();

template <class T>
std::vector<T> sortedByTick(std::vector<T> list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.tick < b.tick; });
    return list;
}

}  // namespace

int staffOf(Hand hand) { return hand == Hand::R ? 1 : 2; }
// The left hand starts at 5 because further voices add their index to this number: the right
// hand's indices 0 to 3 take 1 to 4 without meeting the left hand's.
int voiceOf(Hand hand) { return hand == Hand::R ? 1 : 5; }

// The value is in quarter notes. These powers of two are exact in a double, so comparing with ==
// works; anything else falls through to 32nd.
const char* typeOf(double value) {
    if (value == 4) return "whole";
    if (value == 2) return "half";
    if (value == 1) return "quarter";
    if (value == 0.5) return "eighth";
    if (value == 0.25) return "16th";
    return "32nd";
}

// Sorts hints and slur ends into the hand and voice that will write them, so that writing a voice
// needs no search through the other voices' marks.
MeasureWriter::MeasureWriter(XmlWriter& w, const Notation& notation, const ScoreHeader& header, bool fingers)
    : w_(w), n_(notation), header_(header), fingers_(fingers), directions_(collectDirections(notation)) {
    // Voice numbers index fixed arrays, so one outside 0 to 3 is moved to the nearest end.
    auto voice = [](int v) { return static_cast<std::size_t>(std::clamp(v, 0, 3)); };
    for (const Hint& h : n_.hints) hands_[handIndex(h.hand)].voices[voice(h.voice)].hints.push_back(h);
    for (const NotationSlur& s : n_.slurs) {
        // Both ends carry the number of the voice the slur starts in, also when it ends in
        // another: from voice 0 to voice 1, start and stop are both number 1, which is how a
        // reader pairs them.
        const int number = static_cast<int>(voice(s.fromVoice)) + 1;
        hands_[handIndex(s.hand)].voices[voice(s.fromVoice)].slurFrom.emplace_back(s.from, number);
        hands_[handIndex(s.hand)].voices[voice(s.toVoice)].slurTo.emplace_back(s.to, number);
    }
    for (HandState& h : hands_)
        for (VoiceState& v : h.voices) {
            v.hints = sortedByTick(std::move(v.hints));
            std::sort(v.slurFrom.begin(), v.slurFrom.end());
            std::sort(v.slurTo.begin(), v.slurTo.end());
        }
}

void MeasureWriter::writeMeasure(std::size_t index) {
    const Bar& bar = n_.bars[index];
    const bool last = index + 1 == n_.bars.size();
    w_.open("measure").attribute("number", static_cast<std::int64_t>(barNumberOf(n_, index)));
    if (n_.upbeat && index == 0) w_.attribute("implicit", "yes");
    writeAttributes(index);
    // Each voice after the first starts again at the bar's start.
    Tick written = 0;
    for (Hand hand : kHands) {
        // Goes back by exactly what the voice before returned, or this hand would start at the
        // wrong time. A length of zero needs no backup.
        if (written > 0) w_.open("backup").element("duration", written).close();
        written = writeHand(hand, bar, last);
        // Index 0 is the hand's main voice, already written above, so voice v is found at v - 1 in
        // the list of further voices.
        for (std::size_t v = 1; v < n_.moreVoices[handIndex(hand)].size() + 1; ++v) {
            const auto& voice = n_.moreVoices[handIndex(hand)][v - 1];
            const std::size_t next = state(hand).voices[v].segment;
            // A voice with nothing in this bar is skipped and leaves the written length alone, so
            // the next backup still matches the last voice that was written.
            if (next >= voice.size() || (!last && voice[next].tick >= bar.end)) continue;
            if (written > 0) w_.open("backup").element("duration", written).close();
            written = writeVoice(hand, v, bar, last);
        }
    }
    w_.close();
}

void MeasureWriter::writeAttributes(std::size_t index) {
    const Bar& bar = n_.bars[index];
    const int fifths = fifthsAt(n_.keys, n_.fifths, bar.tick);
    const bool first = index == 0;
    const Bar* before = first ? nullptr : &n_.bars[index - 1];
    // The key is read at bar starts only, so a change in the middle of a bar first shows at the
    // next one.
    const bool key = first || fifths != fifthsAt(n_.keys, n_.fifths, before->tick);
    const auto metre = writtenMetre(n_, index);
    const bool time = first || writtenMetre(n_, index - 1) != metre;
    // Leaving before the element is opened avoids empty attributes. The first bar always goes on,
    // as both flags are set there.
    if (!key && !time) return;
    w_.open("attributes");
    // One division is one tick, so durations and offsets need no scaling anywhere else.
    if (first) w_.element("divisions", n_.ppq);
    if (key) w_.open("key").element("fifths", fifths).close();
    if (time) w_.open("time").element("beats", metre.first).element("beat-type", metre.second).close();
    if (first) {
        w_.element("staves", 2);
        w_.open("clef").attribute("number", 1).element("sign", "G").element("line", 2).close();
        w_.open("clef").attribute("number", 2).element("sign", "F").element("line", 4).close();
    }
    w_.close();
}

// Writes the hand's main voice for one bar and returns the ticks it took up, which the caller
// needs for its backup. The segment cursor stays where the next bar begins.
Tick MeasureWriter::writeHand(Hand hand, const Bar& bar, bool lastBar) {
    VoiceState& s = state(hand).voices[0];
    const auto& segments = n_.segmentsOf(hand);
    const Tick end = lastBar ? kNoLimit : bar.end;
    Tick written = 0;
    bool any = false;
    for (; s.segment < segments.size() && segments[s.segment].tick < end; ++s.segment) {
        const NoteSegment& seg = segments[s.segment];
        // Directions that fall inside the segment go before it, with their distance from its
        // start: for a segment at 480 lasting 480, a mark at 600 gets offset 120. Left-hand marks
        // are written in this pass too and name their own staff.
        if (hand == Hand::R) writeDirections(seg.tick + seg.len, seg.tick);
        // The limit is exclusive, so the 1 lets in the graces that sit on the segment's own tick.
        writeGraces(hand, 0, seg.tick + 1);
        if (seg.rest)
            writeRest(hand, seg);
        else
            writeNotes(hand, segments, s.segment);
        written += seg.len;
        any = true;
    }
    if (!any) {
        // Whatever falls in a bar the hand has no segment in goes before its rest.
        if (hand == Hand::R) writeDirections(end, bar.tick);
        writeGraces(hand, 0, end);
        // The rest fills the whole bar and its length is returned, so the backup that follows is
        // right for an empty bar as well.
        const Tick length = bar.end - bar.tick;
        w_.open("note").open("rest").attribute("measure", "yes").close().element("duration", length);
        w_.element("voice", voiceOf(hand)).element("staff", staffOf(hand)).close();
        return length;
    }
    // Directions in a stretch the segments leave out, or past the last bar.
    if (hand == Hand::R) writeDirections(end, bar.tick + written);
    if (lastBar) writeGraces(hand, 0, kNoLimit);
    return written;
}

Tick MeasureWriter::writeVoice(Hand hand, std::size_t voice, const Bar& bar, bool lastBar) {
    VoiceState& s = state(hand).voices[voice];
    const auto& segments = n_.moreVoices[handIndex(hand)][voice - 1];
    const Tick end = lastBar ? kNoLimit : bar.end;
    // A voice that comes in after the bar's start moves forward to it.
    Tick written = 0;
    if (s.segment < segments.size() && segments[s.segment].tick > bar.tick && segments[s.segment].tick < end) {
        // The skipped stretch counts as written, because the next backup has to undo it too. In a
        // bar at 1920, a voice entering at 2400 moves forward 480.
        written = segments[s.segment].tick - bar.tick;
        w_.open("forward").element("duration", written).element("voice", voiceOf(hand) + static_cast<int>(voice));
        w_.element("staff", staffOf(hand)).close();
    }
    for (; s.segment < segments.size() && segments[s.segment].tick < end; ++s.segment) {
        const NoteSegment& seg = segments[s.segment];
        writeGraces(hand, voice, seg.tick + 1);
        if (seg.rest)
            writeRest(hand, seg);
        else
            writeNotes(hand, segments, s.segment);
        written += seg.len;
    }
    return written;
}

// Writes the directions before the limit, which is exclusive. The cursor is shared by the whole
// score, so each direction is written once. The anchor must be the tick the measure has reached,
// since offsets are counted from it.
void MeasureWriter::writeDirections(Tick limit, Tick anchor) {
    for (; nextDirection_ < directions_.size() && directions_[nextDirection_].tick < limit; ++nextDirection_) {
        const Direction& d = directions_[nextDirection_];
        writeDirection(w_, n_, header_, d, d.tick - anchor);
    }
}

void MeasureWriter::writeGraces(Hand hand, std::size_t voice, Tick limit) {
    VoiceState& s = state(hand).voices[voice];
    const auto& graces = n_.gracesOf(hand);
    for (; s.grace < graces.size() && graces[s.grace].tick < limit; ++s.grace) {
        // The hand's graces form one list for all its voices, but each voice has its own cursor,
        // so passing over another voice's group here does not lose it.
        if (graces[s.grace].voice != static_cast<int>(voice)) continue;
        bool first = true;
        for (const NoteHead& head : graces[s.grace].heads) {
            w_.open("note").open("grace");
            if (graces[s.grace].slash) w_.attribute("slash", "yes");
            w_.close();
            // Every head after the first is marked as sounding with the one before it. Grace notes
            // have no duration element and add nothing to the written length.
            if (!first) w_.empty("chord");
            writePitch(w_, head.step, head.alter);
            w_.element("voice", voiceOf(hand) + static_cast<int>(voice)).element("type", "eighth");
            w_.element("staff", staffOf(hand)).close();
            first = false;
        }
    }
}

}  // namespace musicxml_writing

namespace {

// About what the document takes: a note element is some 200 bytes, a
// direction 150, a measure's own elements 100. Near enough that the text is
// rarely copied to grow, and never far above it.
std::size_t expectedSize(const Notation& n) {
    std::size_t notes = n.hints.size();
    for (std::size_t h = 0; h < 2; ++h) {
        for (const std::vector<NoteSegment>* voice : n.voicesOf(kHands[h]))
            for (const NoteSegment& s : *voice) notes += std::max<std::size_t>(1, s.heads.size());
        for (const GraceGroup& g : n.graces[h]) notes += g.heads.size();
    }
    // Dynamics count twice because a wedge is written as a start and a stop.
    const std::size_t directions = 2 * n.dynamics.size() + n.bellows.size() + n.registers.size() + n.labels.size();
    return 4096 + 200 * notes + 150 * directions + 100 * n.bars.size();
}

}  // namespace

std::string toMusicXml(const Notation& notation, const ScoreHeader& header, const MusicXmlOptions& options) {
    using namespace musicxml_writing;
    std::string out;
    out.reserve(expectedSize(notation));
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out +=
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">\n";
    XmlWriter w(out);
    w.open("score-partwise").attribute("version", "4.0");
    if (!header.title.empty()) w.open("work").element("work-title", header.title).close();
    w.open("identification");
    if (header.composer) w.open("creator").attribute("type", "composer").text(*header.composer).close();
    if (header.copyright) w.element("rights", *header.copyright);
    w.open("encoding").element("software", "Plivora").close();
    w.close();
    // The subtitle has no element of its own in the work or identification, so it goes into a
    // credit, which must stand before the part list.
    if (header.subtitle) {
        w.open("credit").attribute("page", 1).element("credit-type", "subtitle");
        w.element("credit-words", *header.subtitle).close();
    }
    w.open("part-list").open("score-part").attribute("id", kPartId).element("part-name", "Accordion").close().close();
    w.open("part").attribute("id", kPartId);
    // One writer serves all bars, as its cursors remember how far each voice has come; a new one
    // for each bar would start from the first note again.
    MeasureWriter measures(w, notation, header, options.fingers);
    for (std::size_t i = 0; i < notation.bars.size(); ++i) measures.writeMeasure(i);
    w.close().close();
    out += '\n';
    return out;
}

}  // namespace plivora
