/*
 * Turns the measures of one staff, fed in playing order, into note entries and shared marks. Each
 * voice is walked in file order with a running position, moved by chords, rests and location
 * elements, that gives everything its tick. State that ends with the measure lives in Voice;
 * slurs, octave lines, graces, recorded tuplets and spanner ids live in the reader and pass from
 * one measure to the next. Call finish after the last readMeasure, since it hands the collected
 * tuplets over to the notes.
 */
#include "import/musescore/musescore_staff.h"

#include <algorithm>
#include <cmath>

#include "import/musescore/musescore_symbols.h"
#include "import/musescore/musescore_text.h"
#include "import/notated/notated_words.h"
#include "import/score_limits.h"

namespace plivora::musescore {

namespace {

// Later than any real tick, so an octave line that is still open covers all notes after its start
// and is never dropped by readMeasure.
constexpr Tick kOpenEnd = std::numeric_limits<Tick>::max();

// A HairPin's direction by its subtype: even numbers grow, odd ones fade.
int hairpinDirection(XmlNode hairpin) {
    // A missing subtype counts as 0 and so grows.
    int subtype = smallInteger(numberAt(hairpin, "subtype"), 1e6).value_or(0);
    return subtype % 2 == 0 ? 1 : -1;
}

// The factor stays empty when no articulation sets a length, which differs from a tenuto's
// explicit 1.
struct ChordMarks {
    std::optional<double> factor;
    bool accent = false;
    std::optional<Ornament> ornament;
};

// Clears pendingTrill once used, so a trill line marks only the first full chord after its start.
// At most one ornament results: the pending trill wins, then the first recognised ornament, then a
// tremolo.
ChordMarks marksOf(XmlNode chord, bool& pendingTrill) {
    ChordMarks marks;
    std::vector<std::string> subtypes;
    for (XmlNode c = chord.first_child(); c; c = c.next_sibling())
        if (named(c, "Articulation") || named(c, "Ornament")) subtypes.push_back(textAt(c, "subtype").value_or(""));
    // The shortest articulation wins: staccato 0.5 together with tenuto 1 gives 0.5.
    auto lower = [&](double f) { marks.factor = std::min(marks.factor.value_or(f), f); };
    // "TenutoStaccato" has to be tested before "Staccato" and "Tenuto", as it contains both.
    for (const std::string& s : subtypes) {
        if (s.find("Staccatissimo") != std::string::npos)
            lower(0.25);
        else if (s.find("TenutoStaccato") != std::string::npos)
            lower(0.75);
        else if (s.find("Staccato") != std::string::npos)
            lower(0.5);
        else if (s.find("Tenuto") != std::string::npos)
            lower(1);
        // Apart from the chain above, so that one symbol can both shorten and accent.
        if (s.find("Marcato") != std::string::npos || s.find("Accent") != std::string::npos) marks.accent = true;
    }
    Ornament o;
    if (pendingTrill) {
        pendingTrill = false;
        o.kind = OrnamentKind::Trill;
        o.startUpper = true;
        marks.ornament = o;
        return marks;
    }
    for (const std::string& s : subtypes) {
        if (s == "ornamentTrill") {
            o.kind = OrnamentKind::Trill;
            o.startUpper = true;
        } else if (s == "ornamentShortTrill" || s == "ornamentPrallMordent" || s == "ornamentMordent") {
            o.kind = OrnamentKind::Mordent;
            // Of the three names, only "ornamentMordent" uses the lower neighbour.
            o.upper = s != "ornamentMordent";
        } else if (s.starts_with("ornamentTurn")) {
            o.kind = OrnamentKind::Turn;
        } else {
            continue;
        }
        marks.ornament = o;
        return marks;
    }
    std::optional<std::string> tremolo = textAt(chord, "TremoloSingleChord", "subtype");
    if (!tremolo) tremolo = textAt(chord, "Tremolo", "subtype");
    if (std::optional<int> strokes = tremolo ? tremoloStrokes(*tremolo) : std::nullopt) {
        o.kind = OrnamentKind::Tremolo;
        o.strokes = *strokes;
        marks.ornament = o;
    }
    return marks;
}

struct TieMarks {
    bool starts = false;
    bool ends = false;
};

// Reads both notations: a Spanner whose body or "prev" child tells start from end, and the older
// Tie and endSpanner elements. A note in the middle of a chain has both flags set.
TieMarks tiesOf(XmlNode note) {
    TieMarks t;
    for (XmlNode c = note.first_child(); c; c = c.next_sibling()) {
        if (named(c, "Spanner") && attributeText(c, "type") == "Tie") {
            t.starts = t.starts || child(c, "Tie");
            t.ends = t.ends || child(c, "prev");
        }
        if (named(c, "Tie")) t.starts = true;
        if (named(c, "endSpanner")) t.ends = true;
    }
    return t;
}

}  // namespace

SourceRef StaffReader::sourceOf(const Voice& v) const {
    SourceRef source;
    source.part = staff_.part;
    source.staff = staff_.number;
    source.voice = v.number;
    return source;
}

void StaffReader::readMeasure(XmlNode measure, Tick start, Tick length, int fifths) {
    // Voices never move before their measure: shifts that ended earlier are done with.
    std::erase_if(shifts_, [&](const auto& s) { return s.second.to <= start; });
    // Counts the voice elements by position, including empty ones, so a voice keeps its key from
    // measure to measure.
    int number = 0;
    for (XmlNode voice : measure.children("voice")) {
        // A fresh Voice for each measure: an unclosed tuplet, a fermata or a moved position cannot
        // leak into the next one.
        Voice v;
        v.number = ++number;
        v.key = std::to_string(staff_.number) + ":" + std::to_string(v.number);
        v.start = start;
        v.length = length;
        // A KeySig met later changes only this voice's copy.
        v.fifths = fifths;
        readVoice(voice, v);
    }
}

void StaffReader::readVoice(XmlNode voice, Voice& v) {
    for (XmlNode c = voice.first_child(); c; c = c.next_sibling()) {
        std::string_view name = c.name();
        if (name == "Chord") {
            readChord(c, v);
        } else if (name == "Rest") {
            readRest(c, v);
        } else if (name == "location") {
            std::optional<Tick> by = fractionTicks(textAt(c, "fractions").value_or(""));
            // A location may step backwards, but never before the start of the measure.
            v.position = std::clamp<Tick>(v.position + by.value_or(0), 0, kMaxMeasureTicks);
        } else if (name == "KeySig") {
            if (std::optional<int> key = keySignatureValue(c, staff_.keyShift)) v.fifths = *key;
        } else if (name == "Fermata") {
            v.fermata = true;
        } else if (name == "Symbol") {
            std::string symbol = textAt(c, "name").value_or("");
            if (std::optional<Registration> r = registerSymbol(symbol, v.now())) marks_.registrations.push_back(*r);
            if (symbol == "accdnPush") marks_.bellows.push_back({v.now(), BellowsDirection::Push});
            if (symbol == "accdnPull") marks_.bellows.push_back({v.now(), BellowsDirection::Pull});
        } else if (name == "StaffText" || name == "Harmony") {
            std::string text = name == "Harmony" ? harmonyText(c) : plainText(child(c, "text"));
            // Chord symbols on the part's first selected staff go to the right hand, those on
            // further staves to the left.
            if (std::optional<std::string> chord = chordSymbol(cleanText(text)))
                marks_.labels.push_back({v.now(), staff_.number > 1 ? Hand::L : Hand::R, *chord});
        } else if (name == "Tuplet") {
            std::optional<double> normal = numberAt(c, "normalNotes"), actual = numberAt(c, "actualNotes");
            // Three notes in the time of two give 2 / 3. Missing or non-positive counts leave the
            // durations as written.
            double ratio =
                normal && actual && *normal > 0 && *actual > 0 ? std::clamp(*normal / *actual, 1e-3, 1e3) : 1.0;
            // A tuplet with an id is looked up by the chords that name it; one without an id
            // applies to everything up to its endTuplet.
            if (hasAttribute(c, "id")) {
                v.tupletsById[attributeText(c, "id").substr(0, kMaxNameBytes)] = ratio;
            } else {
                // Only the base entry is present, so no tuplet is open and this one is the
                // outermost. Unusable counts become 0, which keeps endTuplet from recording it.
                if (v.tuplets.size() == 1) {
                    const int a = smallInteger(actual, kMaxTupletNotes).value_or(0);
                    const int n = smallInteger(normal, kMaxTupletNotes).value_or(0);
                    v.outerTuplet = WrittenTuplet{v.now(), 0, a, n};
                }
                // Stores the product, so the last entry is the whole ratio: a triplet inside a
                // triplet gives 2/3 * 2/3 = 4/9.
                v.tuplets.push_back(v.tuplets.back() * ratio);
            }
        } else if (name == "endTuplet") {
            // The base entry is never removed, so a stray endTuplet does nothing and lengthOf can
            // always read the last entry.
            if (v.tuplets.size() > 1) v.tuplets.pop_back();
            // The outermost tuplet ends: the score keeps it, not those inside.
            if (v.tuplets.size() == 1 && v.outerTuplet) {
                const WrittenTuplet& outer = *v.outerTuplet;
                // Equal counts change no duration, and a tuplet in which no time passed has no
                // length to record.
                if (outer.actual >= 1 && outer.normal >= 1 && outer.actual != outer.normal && v.now() > outer.tick)
                    tuplets_[v.key].push_back({outer.tick, v.now() - outer.tick, outer.actual, outer.normal});
                v.outerTuplet.reset();
            }
        } else if (name == "Tempo") {
            readTempo(c, v.now(), marks_);
        } else if (name == "Dynamic") {
            if (std::optional<DynamicEvent> e =
                    dynamicEventFor(textAt(c, "subtype").value_or(""), static_cast<double>(v.now())))
                marks_.dynamics.push_back(*e);
        } else if (name == "Spanner") {
            readSpanner(c, v);
        } else if ((name == "HairPin" || name == "Ottava" || name == "Trill") && hasAttribute(c, "id")) {
            std::string id = attributeText(c, "id").substr(0, kMaxNameBytes);
            if (name == "HairPin")
                marks_.dynamics.push_back(DynamicEvent::wedge(static_cast<double>(v.now()), hairpinDirection(c)));
            if (name == "Ottava") openShift(v.now(), ottavaSemitones(textAt(c, "subtype").value_or("")));
            if (name == "Trill") v.trill = true;
            // Remembered because the matching endSpanner is looked up by id alone and may come in
            // a later measure or voice.
            spannerKinds_[id] = std::string(name);
        } else if (name == "endSpanner") {
            auto kind = spannerKinds_.find(attributeText(c, "id"));
            if (kind == spannerKinds_.end()) continue;
            if (kind->second == "HairPin")
                marks_.dynamics.push_back(DynamicEvent::wedge(static_cast<double>(v.now()), 0));
            if (kind->second == "Ottava") closeShift(v.now());
        }
    }
    // Graces after a note that no note followed in the measure go after its last note.
    settleAfterGraces(v);
}

// Runs after each full chord and at the end of the voice. The file puts these graces ahead of
// their chord, so by then v.last is the entry they follow.
void StaffReader::settleAfterGraces(const Voice& v) {
    auto after = afterGraces_.find(v.key);
    if (after == afterGraces_.end()) return;
    if (v.last) {
        placeGracesAfter(notes_.entries, *v.last, after->second.graces);
        // They stop waiting once placed; in the branch below they still wait, so the count stays.
        notes_.waitingGraces -= after->second.graces.size();
    } else {
        // Nothing to follow: they lead to the voice's next note instead.
        LeftoverGraces& waiting = notes_.graces[v.key];
        // An earlier group that already waits keeps its tick and source, and these graces join its
        // end.
        if (waiting.graces.empty()) waiting.tick = after->second.tick, waiting.source = after->second.source;
        waiting.graces.insert(waiting.graces.end(), after->second.graces.begin(), after->second.graces.end());
    }
    afterGraces_.erase(after);
    notes_.checkCount();
}

// A spanner that carries its body starts here; one without it ends here.
void StaffReader::readSpanner(XmlNode spanner, Voice& v) {
    std::string type = attributeText(spanner, "type");
    XmlNode body = child(spanner, type.c_str());
    if (type == "HairPin") {
        marks_.dynamics.push_back(DynamicEvent::wedge(static_cast<double>(v.now()), body ? hairpinDirection(body) : 0));
    } else if (type == "Ottava") {
        if (body)
            openShift(v.now(), ottavaSemitones(textAt(body, "subtype").value_or("")));
        else
            closeShift(v.now());
    } else if (type == "Trill") {
        if (body) v.trill = true;
    }
}

void StaffReader::openShift(Tick from, int semitones) {
    // One octave line at a time on a staff: a new one ends the open one.
    closeShift(from);
    // The end is unknown until closeShift fills it in, and a line starting at the same tick is
    // replaced.
    shifts_[from] = {kOpenEnd, semitones};
    openShift_ = from;
}

void StaffReader::closeShift(Tick at) {
    if (!openShift_) return;
    if (auto it = shifts_.find(*openShift_); it != shifts_.end()) it->second.to = at;
    openShift_.reset();
}

// Voices of a measure are read one after another, so a later voice goes back in time and must look
// lines up by tick instead of using the latest one. The end is exclusive: a line from 3840 to 7680
// covers a note at 7679 but not one at 7680.
int StaffReader::shiftAt(Tick tick) const {
    auto it = shifts_.upper_bound(tick);
    if (it == shifts_.begin()) return 0;
    --it;
    return tick < it->second.to ? it->second.semitones : 0;
}

Tick StaffReader::lengthOf(XmlNode element, const Voice& v) const {
    std::string type = textAt(element, "durationType").value_or("quarter");
    if (type == "measure") {
        // A full-measure rest without a usable duration of its own fills the measure.
        Tick length = fractionTicks(textAt(element, "duration").value_or("")).value_or(0);
        return length != 0 ? length : v.length;
    }
    // Each dot adds half of the previous value: the factor is 1.5 for one dot and 1.75 for two. At
    // 960 ticks a quarter, a dotted quarter lasts 1440, and 960 inside a triplet. An unknown type
    // counts as a quarter.
    double dots = std::clamp(numberAt(element, "dots").value_or(0), 0.0, 16.0);
    double ticks =
        durationQuarters(type).value_or(1) * kPpq * (2 - 1 / std::pow(2.0, std::floor(dots))) * v.tuplets.back();
    if (std::optional<std::string> id = textAt(element, "Tuplet"))
        if (auto it = v.tupletsById.find(*id); it != v.tupletsById.end()) ticks *= it->second;
    return boundedTicks(ticks);
}

void StaffReader::readRest(XmlNode rest, Voice& v) {
    Tick length = lengthOf(rest, v);
    // The fermata stands ahead of the element it belongs to, so it is used up here.
    if (v.fermata) marks_.fermatas.push_back({v.now(), length});
    v.fermata = false;
    v.position = std::clamp<Tick>(v.position + length, 0, kMaxMeasureTicks);
}

// Works in a fixed order: gather the sounding notes, divert graces, then handle slurs, ties and
// new entries, and finally move the position.
void StaffReader::readChord(XmlNode chord, Voice& v) {
    GraceKind grace = GraceKind::None;
    for (XmlNode c = chord.first_child(); c && grace == GraceKind::None; c = c.next_sibling())
        grace = graceKind(c.name());
    const Tick length = lengthOf(chord, v);
    const Tick now = v.now();
    // Graces leave the fermata waiting for the chord they decorate.
    if (grace == GraceKind::None && v.fermata) {
        marks_.fermatas.push_back({now, length});
        v.fermata = false;
    }
    const int shift = shiftAt(now);
    const SourceRef source = sourceOf(v);

    struct Played {
        XmlNode note;
        int pitch;
    };
    std::vector<Played> played;
    for (XmlNode note : chord.children("Note")) {
        std::optional<int> written = smallInteger(numberAt(note, "pitch"), 1000);
        int pitch = written.value_or(60) + shift;
        // Tested after the octave shift, as that can push a valid written pitch out of range.
        if (pitch < 0 || pitch > 127) continue;  // no sound a MIDI number names
        // Muted notes are kept as ghosts and take no part in ties, graces or v.last.
        if (textAt(note, "play") == "0") {
            notes_.addGhost(ghostNote(static_cast<double>(now), static_cast<double>(length), pitch, source));
            continue;
        }
        played.push_back({note, pitch});
    }
    auto fingeringOf = [](XmlNode note) { return fingerDigit(textAt(note, "Fingering", "text").value_or("")); };

    if (grace != GraceKind::None) {
        // MuseScore writes the graces of a chord, before and after, ahead of it.
        LeftoverGraces& waiting = grace == GraceKind::Before ? notes_.graces[v.key] : afterGraces_[v.key];
        if (waiting.graces.empty()) waiting.tick = static_cast<double>(now), waiting.source = source;
        for (const Played& p : played)
            waiting.graces.push_back({p.pitch, child(chord, "acciaccatura") ? true : false, fingeringOf(p.note)});
        notes_.waitingGraces += played.size();
        notes_.checkCount();
        // Graces take no written time, so the position stays, and a pending trill is left for the
        // chord itself.
        return;
    }

    ChordMarks marks = marksOf(chord, v.trill);
    int starts = 0, ends = 0;
    for (XmlNode c = chord.first_child(); c; c = c.next_sibling()) {
        if (named(c, "Spanner") && attributeText(c, "type") == "Slur") {
            starts += child(c, "Slur") ? 1 : 0;
            ends += child(c, "prev") ? 1 : 0;
        } else if (named(c, "Slur")) {
            std::string type = attributeText(c, "type");
            starts += type == "start" ? 1 : 0;
            ends += type == "stop" ? 1 : 0;
        }
    }
    int& open = openSlurs_[v.key];
    // The note that ends a slur is not legato. Over three slurred notes, the first has starts = 1,
    // the second finds open = 1, and the third has ends = 1 and brings the count back to 0.
    const bool legato = (open > 0 || starts > 0) && ends == 0;
    // An end without a start cannot push the count below 0, which would swallow the next slur.
    open = std::clamp(open + starts - ends, 0, 1'000'000);
    const bool arpeggio = static_cast<bool>(child(chord, "Arpeggio"));
    std::vector<WaitingGrace> taken = notes_.takeGraces(v.key);

    bool first = true;
    for (const Played& p : played) {
        TieMarks tie = tiesOf(p.note);
        // A continued note lengthens its earlier entry instead of sounding again. If there is none
        // to extend, it falls through and becomes a new note.
        if (tie.ends) {
            double end = static_cast<double>(now + std::max<Tick>(1, length));
            if (std::optional<std::size_t> tied = notes_.extendTie(v.key, p.pitch, end, legato, tie.starts)) {
                v.last = tied;
                continue;
            }
        }
        NoteEntry e;
        e.note.tick = static_cast<double>(now);
        e.note.dur = static_cast<double>(std::max<Tick>(1, length));
        e.note.pitch = p.pitch;
        e.note.source = source;
        e.note.fingering = fingeringOf(p.note);
        std::optional<int> tpc = smallInteger(numberAt(p.note, "tpc"), 1000);
        // The spelling is kept only without an octave shift and from double flat to double sharp.
        if (tpc && shift == 0 && tpcAlteration(*tpc) >= -2 && tpcAlteration(*tpc) <= 2)
            e.note.alter = tpcAlteration(*tpc);
        e.key = v.key;
        e.tied = tie.starts;
        e.articulation = marks.factor;
        e.accent = marks.accent;
        e.slurStart = starts > 0;
        e.slurEnd = ends > 0;
        e.legato = legato;
        e.arpeggio = arpeggio;
        e.ornament = marks.ornament;
        e.fifths = v.fifths;
        // The graces go to the first new entry of the chord, not to notes that merely continue a
        // tie.
        if (first) attachGraces(e, taken, notes_.entries);
        first = false;
        // Taken before add, while the size is still the index the new entry will get.
        v.last = notes_.entries.size();
        notes_.add(std::move(e));
    }
    // Moves on even if all notes were dropped or muted, so what follows stays in time.
    v.position = std::clamp<Tick>(v.position + length, 0, kMaxMeasureTicks);

    // Has to come after the loop, which sets v.last to this chord's last entry.
    settleAfterGraces(v);
}

// The result refers to the reader's own notes, so it must be used while the reader exists.
StaffNotes& StaffReader::finish() {
    notes_.markTuplets(std::move(tuplets_));
    tuplets_.clear();
    return notes_;
}

}  // namespace plivora::musescore
