/*
 * Reads the measures of one MusicXML part into notes, score marks and tuplet spans. readMeasure
 * walks the children in document order, moving a position with notes, backups and forwards, and
 * passes each child on with the attributes in force at that point. Notes go through readNote,
 * which keeps open slurs, waiting graces, ties and tuplets under a key of staff and voice, so
 * measures must be read in score order. Directions and harmonies only add to the marks. finish
 * comes last, since it closes open tuplets and hands the spans to the notes.
 */
#include "import/musicxml/musicxml_part.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "import/notated/notated_words.h"
#include "import/score_limits.h"
#include "instrument/chord_symbol.h"

namespace plivora::musicxml {

namespace {

// A step that is not one of the seven capital letters counts as C.
int semitoneOfStep(std::string_view step) {
    static constexpr std::pair<char, int> kSteps[] = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                      {'G', 7}, {'A', 9}, {'B', 11}};
    for (auto [letter, semitone] : kSteps)
        if (step.size() == 1 && step[0] == letter) return semitone;
    return 0;
}

// A note type's length in quarters; none for a name MusicXML does not have.
std::optional<double> typeQuarters(std::string_view type) {
    static constexpr std::pair<std::string_view, double> kTypes[] = {
        {"maxima", 32},     {"long", 16},        {"breve", 8},         {"whole", 4},          {"half", 2},
        {"quarter", 1},     {"eighth", 0.5},     {"16th", 0.25},       {"32nd", 0.125},       {"64th", 0.0625},
        {"128th", 0.03125}, {"256th", 0.015625}, {"512th", 0.0078125}, {"1024th", 0.00390625}};
    for (auto [name, quarters] : kTypes)
        if (type == name) return quarters;
    return std::nullopt;
}

// Any other unit, a quarter included, counts as one quarter.
double beatUnitQuarters(std::string_view unit) {
    if (unit == "whole") return 4;
    if (unit == "half") return 2;
    if (unit == "eighth") return 0.5;
    if (unit == "16th") return 0.25;
    return 1;
}

// The parts of one "note" element that the reader looks at.
struct NoteParts {
    bool chord = false;
    // A child the note lacks stays an empty node, which tests as false; readNote relies on this
    // for rests and graces.
    XmlNode grace, pitch, duration, voice, staff, notehead, type, timeModification;
    std::vector<XmlNode> notations, ties;
};

// Collects everything in one pass over the children. Of a repeated single child the last one wins,
// while notations and ties may occur several times and are all kept in order.
NoteParts partsOf(XmlNode note) {
    static constexpr std::pair<std::string_view, XmlNode NoteParts::*> kSingle[] = {
        {"grace", &NoteParts::grace},       {"pitch", &NoteParts::pitch},
        {"duration", &NoteParts::duration}, {"voice", &NoteParts::voice},
        {"staff", &NoteParts::staff},       {"notehead", &NoteParts::notehead},
        {"type", &NoteParts::type},         {"time-modification", &NoteParts::timeModification}};
    NoteParts p;
    for (XmlNode c = note.first_child(); c; c = c.next_sibling()) {
        std::string_view name = c.name();
        if (name == "chord") p.chord = true;
        if (name == "notations") p.notations.push_back(c);
        if (name == "tie") p.ties.push_back(c);
        for (auto [single, part] : kSingle)
            if (name == single) p.*part = c;
    }
    return p;
}

// Every child named `name` of the note's notations, in order.
template <class Visit>
void eachNotation(const NoteParts& p, const char* name, Visit visit) {
    for (XmlNode n : p.notations)
        for (XmlNode c : n.children(name)) visit(c);
}

// Returns the first ornament it knows, in document order; unknown names are passed over, so one
// such name does not hide a later trill.
std::optional<Ornament> ornamentOf(const NoteParts& p) {
    for (XmlNode n : p.notations) {
        for (XmlNode group : n.children("ornaments")) {
            for (XmlNode c = group.first_child(); c; c = c.next_sibling()) {
                std::string_view name = c.name();
                Ornament o;
                if (name == "trill-mark") {
                    o.kind = OrnamentKind::Trill;
                    o.startUpper = true;
                } else if (name == "mordent" || name == "inverted-mordent") {
                    o.kind = OrnamentKind::Mordent;
                    o.upper = name == "inverted-mordent";
                } else if (name == "turn" || name == "inverted-turn" || name == "delayed-turn") {
                    o.kind = OrnamentKind::Turn;
                } else if (name == "tremolo" &&
                           (attributeText(c, "type").empty() || attributeText(c, "type") == "single")) {
                    std::optional<double> strokes = numberText(c);
                    o.kind = OrnamentKind::Tremolo;
                    // Capped at 8 before the cast. Missing, zero or negative counts become 3, and
                    // so does a fraction such as 0.5, which the cast cuts to 0.
                    o.strokes = strokes && *strokes > 0 ? static_cast<int>(std::min(*strokes, 8.0)) : 3;
                    if (o.strokes == 0) o.strokes = 3;
                } else {
                    continue;
                }
                return o;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// Changes only what the element states, so earlier values carry on. Returns the number of staves,
// capped, or 0 when the element gives none.
int applyAttributes(XmlNode attributes, PartState& state) {
    // Only a positive value is stored, because exactTicksOf divides by it.
    if (std::optional<double> d = numberAt(attributes, "divisions"); d && *d > 0) state.divisions = *d;
    if (std::optional<int> f = smallInteger(numberAt(attributes, "key", "fifths"), 127)) state.fifths = *f;
    XmlNode time = child(attributes, "time");
    std::optional<double> beats = numberAt(time, "beats");
    // Beats out of range leave the old time in place; a missing or unusable beat type becomes 4.
    if (beats && *beats >= 1 && *beats <= 255) {
        std::optional<double> beatType = numberAt(time, "beat-type");
        state.time = {static_cast<int>(*beats),
                      beatType && *beatType >= 1 && *beatType <= (1 << 30) ? static_cast<int>(*beatType) : 4};
    }
    // A transpose element replaces the old transposition as a whole, and its missing parts count
    // as 0.
    if (XmlNode transpose = child(attributes, "transpose")) {
        int chromatic = smallInteger(numberAt(transpose, "chromatic"), 1000).value_or(0);
        int octaves = smallInteger(numberAt(transpose, "octave-change"), 100).value_or(0);
        state.transpose = chromatic + 12 * octaves;
        // The interval on the line of fifths; without its diatonic steps, the
        // nearest key to the chromatic one.
        std::optional<int> diatonic = smallInteger(numberAt(transpose, "diatonic"), 1000);
        // A semitone is worth 7 fifths, and each diatonic step takes back 12. For chromatic -2 and
        // diatonic -1 that is -14 + 12 = -2. Without the steps, the result is folded into -6 to 5:
        // -14 % 12 = -2, then (-2 + 18) % 12 - 6 = -2 again.
        state.keyShift = diatonic ? 7 * chromatic - 12 * *diatonic : ((7 * chromatic % 12 + 12 + 6) % 12) - 6;
    }
    std::optional<double> staves = numberAt(attributes, "staves");
    return staves && *staves >= 1 ? static_cast<int>(std::min<double>(*staves, kMaxStaffNumber)) : 0;
}

// Leaves the length unrounded, so that positions in a measure do not gather a rounding error with
// every note. The result may be negative.
double exactTicksOf(double duration, const PartState& state) {
    const double ticks = duration * kPpq / state.divisions;
    // Tested before the clamp, which would let a NaN through.
    if (!std::isfinite(ticks)) return 0;
    return std::clamp(ticks, -static_cast<double>(kMaxMeasureTicks), static_cast<double>(kMaxMeasureTicks));
}

Tick ticksOf(double duration, const PartState& state) { return boundedTicks(exactTicksOf(duration, state)); }

namespace {

// The step becomes its index in CDEFGAB, so C is 0 and B is 6. Another letter or a longer text
// gives none; an unusable alteration counts as 0.
std::optional<SpelledNote> spelledAt(XmlNode node, const char* stepName, const char* alterName) {
    std::string step = textAt(node, stepName).value_or("");
    static constexpr std::string_view kLetters = "CDEFGAB";
    if (step.size() != 1 || kLetters.find(step[0]) == std::string_view::npos) return std::nullopt;
    std::optional<int> alter = smallInteger(numberAt(node, alterName), 2);
    return SpelledNote{static_cast<int>(kLetters.find(step[0])), alter.value_or(0)};
}

}  // namespace

// Builds the symbol from the most literal source there is: the text of "kind" alone when there is
// no root, then root plus that text, and only then the kind and its degrees.
std::string harmonyText(XmlNode harmony) {
    XmlNode kind = child(harmony, "kind");
    XmlNode root = child(harmony, "root");
    const std::string display(trimText(attributeText(kind, "text")));
    if (hasAttribute(kind, "text") && !root) return display;
    ChordSymbol symbol;
    symbol.root = spelledAt(root, "root-step", "root-alter");
    if (!symbol.root) return "";
    std::string name = kind ? trimmedText(kind).value_or("major") : "major";
    if (name == "none") return "";  // N.C.: no chord sounds
    std::optional<ChordKind> known = chordKindFromMusicXml(name);
    if (XmlNode bass = child(harmony, "bass")) symbol.bass = spelledAt(bass, "bass-step", "bass-alter");
    const std::string slash = symbol.bass ? "/" + spelledNoteText(*symbol.bass) : "";
    // Printed text wins over the kind's own name, and the degrees are then left out, as the text
    // already shows the chord. Root C, text "m7" and bass E give "Cm7/E". An unknown kind without
    // text leaves just the root and bass.
    if (!display.empty() || !known) return spelledNoteText(*symbol.root) + display + slash;
    symbol.kind = *known;
    for (XmlNode degree : childrenNamed(harmony, "degree")) {
        std::optional<int> value = smallInteger(numberAt(degree, "degree-value"), 13);
        std::string type = textAt(degree, "degree-type").value_or("add");
        // A degree without a usable value from 1 to 13 is skipped, and the rest of the chord
        // stays.
        if (!value || *value < 1) continue;
        // Any type other than "alter" and "subtract" counts as an added degree.
        ChordDegree d{*value, smallInteger(numberAt(degree, "degree-alter"), 2).value_or(0), ChordDegree::Type::Add};
        if (type == "alter") d.type = ChordDegree::Type::Alter;
        if (type == "subtract") d.type = ChordDegree::Type::Subtract;
        symbol.degrees.push_back(d);
    }
    return chordSymbolText(symbol);
}

// Keeps the position inside the measure: a backup longer than the time passed lands on the
// measure's start instead of before it.
void PartReader::move(Position& at, double by) {
    at.offset = std::clamp(at.offset + by, 0.0, static_cast<double>(kMaxMeasureTicks));
}

// The state is a copy, so attribute changes in here hold for the rest of this measure only; the
// caller must carry them to the next one itself.
void PartReader::readMeasure(XmlNode measure, Tick start, PartState state) {
    Position at{start, 0, 0};
    for (XmlNode c = measure.first_child(); c; c = c.next_sibling()) {
        std::string_view name = c.name();
        if (name == "note") {
            readNote(c, at, state);
        } else if (name == "attributes") {
            // Applies from this point on, so notes before the element keep the old divisions and
            // transposition. The staff count it returns is not needed here.
            applyAttributes(c, state);
        } else if (name == "backup") {
            move(at, -exactTicksOf(numberAt(c, "duration").value_or(0), state));
        } else if (name == "forward") {
            move(at, exactTicksOf(numberAt(c, "duration").value_or(0), state));
        } else if (name == "direction") {
            readDirection(c, at, state);
        } else if (name == "harmony") {
            readHarmony(c, at, state);
        } else if (name == "sound") {
            // A sound directly in the measure takes effect at the current position.
            if (std::optional<double> bpm = usableBpm(attributeNumber(c, "tempo")))
                marks_.tempo.push_back({at.now(), *bpm});
        }
    }
}

// Goes through the direction twice: first for tempo, dynamics, wedges and metronomes, collecting
// the words, then for what the words mean, which depends on the tempo found.
void PartReader::readDirection(XmlNode direction, const Position& at, const PartState& state) {
    Tick offset = numberAt(direction, "offset") ? ticksOf(*numberAt(direction, "offset"), state) : 0;
    // A negative offset may reach back before the measure, but not before the score's start.
    const Tick tick = std::max<Tick>(0, at.now() + offset);

    bool soundTempo = false, hasTempoAttribute = false;
    // Read before the direction types, because a usable sound tempo replaces that of a metronome
    // mark in the same direction.
    for (XmlNode sound : direction.children("sound")) {
        // Set even when the tempo is unusable: the attribute alone marks the words as a tempo
        // text.
        hasTempoAttribute = hasTempoAttribute || hasAttribute(sound, "tempo");
        if (std::optional<double> bpm = usableBpm(attributeNumber(sound, "tempo"))) {
            marks_.tempo.push_back({tick, *bpm});
            soundTempo = true;
        }
    }
    std::optional<double> perMinute;
    std::vector<XmlNode> words;
    for (XmlNode type : direction.children("direction-type")) {
        for (XmlNode c = type.first_child(); c; c = c.next_sibling()) {
            std::string_view name = c.name();
            if (name == "dynamics") {
                for (XmlNode d = c.first_child(); d; d = d.next_sibling())
                    if (d.type() == pugi::node_element)
                        if (std::optional<DynamicEvent> e = dynamicEventFor(d.name(), static_cast<double>(tick)))
                            marks_.dynamics.push_back(*e);
            } else if (name == "wedge") {
                // A crescendo is 1, a diminuendo -1, and any other type, such as "stop", is 0.
                std::string wedge = attributeText(c, "type");
                marks_.dynamics.push_back(DynamicEvent::wedge(static_cast<double>(tick), wedge == "crescendo"    ? 1
                                                                                         : wedge == "diminuendo" ? -1
                                                                                                                 : 0));
            } else if (name == "metronome") {
                std::optional<double> count = numberAt(c, "per-minute");
                // Kept before the skip below, since the tempo text wants the printed number even
                // when the sound has set the tempo.
                if (count && !perMinute) perMinute = count;
                if (!count || soundTempo) continue;
                // Tempo events count quarters: a half at 60 gives 60 * 2 = 120, and a dotted
                // quarter at 80 gives 80 * 1.5 = 120.
                double quarters = beatUnitQuarters(textAt(c, "beat-unit").value_or("quarter"));
                if (child(c, "beat-unit-dot")) quarters *= 1.5;
                if (std::optional<double> bpm = usableBpm(*count * quarters)) marks_.tempo.push_back({tick, *bpm});
            } else if (name == "other-direction") {
                // The glyph name comes first; the element's own text is used only without one.
                std::string smufl = attributeText(c, "smufl");
                if (std::optional<BellowsDirection> dir = bellowsWord(smufl.empty() ? ownText(c) : smufl))
                    marks_.bellows.push_back({tick, *dir});
            } else if (name == "words") {
                words.push_back(c);
            }
        }
    }

    std::string wordsText;
    for (XmlNode w : words) {
        std::string text = cleanText(ownText(w));
        // Chord symbols written as words stay out of the tempo text.
        if (text.empty() || chordSymbol(text)) continue;
        wordsText += (wordsText.empty() ? "" : " ") + text;
    }
    // Only the first text at tick 0 counts, and only with a metronome number or a tempo attribute
    // beside it; plain words there are no tempo. The return keeps these words from being read
    // again as bellows marks below.
    if (tick == 0 && !marks_.tempoText && !wordsText.empty() && (perMinute || hasTempoAttribute)) {
        // The clamp keeps the cast to an integer defined for huge numbers. "Allegro" with 120.4
        // becomes "Allegro 120".
        marks_.tempoText =
            perMinute ? wordsText + " " +
                            std::to_string(static_cast<long long>(roundHalfUp(std::clamp(*perMinute, -1e15, 1e15))))
                      : wordsText;
        return;
    }

    std::optional<double> staff = numberAt(direction, "staff");
    // Staff 1, or no staff, is the right hand, and higher staves are the left.
    Hand hand = staff && *staff > 1 ? Hand::L : Hand::R;
    for (XmlNode w : words) {
        std::string text = cleanText(ownText(w));
        // The chord test comes first, so a word that passes both tests becomes a label.
        if (std::optional<std::string> chord = chordSymbol(text))
            marks_.labels.push_back({tick, hand, *chord});
        else if (std::optional<BellowsDirection> dir = bellowsWord(text))
            marks_.bellows.push_back({tick, *dir});
    }
    for (XmlNode type : direction.children("direction-type")) {
        for (XmlNode r : type.children("accordion-registration")) {
            // Low and high are on when their element is present; middle is 0 until its element is
            // found.
            Registration reg{tick, hand, static_cast<bool>(child(r, "accordion-low")), 0,
                             static_cast<bool>(child(r, "accordion-high"))};
            if (XmlNode middle = child(r, "accordion-middle")) {
                std::optional<double> ranks = numberText(middle);
                // A middle element without a usable count still means one reed, and counts above 3
                // become 3.
                reg.middle = ranks && *ranks >= 1 ? static_cast<int>(std::min(*ranks, 3.0)) : 1;
            }
            marks_.registrations.push_back(reg);
        }
    }
}

// Places a chord label like a direction: the offset is added to the position, and tick 0 is the
// lower bound.
void PartReader::readHarmony(XmlNode harmony, const Position& at, const PartState& state) {
    std::optional<double> offset = numberAt(harmony, "offset");
    Tick tick = std::max<Tick>(0, at.now() + (offset ? ticksOf(*offset, state) : 0));
    std::optional<double> staff = numberAt(harmony, "staff");
    std::optional<std::string> text = scoreText(harmonyText(harmony));
    // An overlong label is dropped whole, not cut.
    if (text && text->size() <= kMaxLabelBytes)
        marks_.labels.push_back({tick, staff && *staff > 1 ? Hand::L : Hand::R, *text});
}

// Order matters here. Time, fermatas and tuplets are handled first because rests take part in
// them; then notes without a usable pitch, ghosts and graces leave one after another. Slurs come
// before ties, so that a tied continuation still opens and closes them, and only what is left
// becomes a new entry.
void PartReader::readNote(XmlNode note, Position& at, const PartState& state) {
    const NoteParts p = partsOf(note);
    const double length = p.duration ? exactTicksOf(numberText(p.duration).value_or(0), state) : 0;
    // A chord's first note has already moved the position on, so its other notes start from this
    // remembered offset.
    if (!p.chord) at.chordOffset = at.offset;
    const Tick start = at.tickAt(at.chordOffset);
    // The difference of two tick positions, not a length rounded by itself, so that a note ends on
    // the very tick where the next one starts.
    const Tick d = std::max<Tick>(0, at.tickAt(at.chordOffset + length) - start);
    // Chord notes share time already counted, and graces take none.
    if (!p.chord && !p.grace) move(at, length);
    bool fermata = false;
    eachNotation(p, "fermata", [&](XmlNode) { fermata = true; });
    if (fermata && !p.grace) marks_.fermatas.push_back({start, d});

    std::optional<double> staffNumber = numberText(p.staff);
    const int staff =
        staffNumber && *staffNumber >= 1 && *staffNumber <= kMaxStaffNumber ? static_cast<int>(*staffNumber) : 1;
    // Only ever compared: a voice name longer than any real one is cut.
    const std::string voice = p.voice ? trimmedText(p.voice).value_or("1").substr(0, kMaxNameBytes) : "1";
    // Staff 2 and voice 5 give "2:5". The staff is part of the key, so equal voice names on two
    // staves stay apart.
    const std::string voiceKey = std::to_string(staff) + ":" + voice;
    // Comes before the pitch test, because a rest can open, fill or close a tuplet.
    if (!p.grace) followTuplet(p.timeModification, p.notations, p.type, voiceKey, start, start + d);
    if (!p.pitch) return;

    std::optional<int> octave = smallInteger(numberAt(p.pitch, "octave"), 100);
    std::optional<int> alter = smallInteger(numberAt(p.pitch, "alter"), 100);
    // The sounding MIDI number, with C4 as (4 + 1) * 12 = 60. A written F sharp 4 is 60 + 5 + 1 =
    // 66, and a transposition of -2 makes it 64. A missing octave counts as 4.
    const int pitch = (octave.value_or(4) + 1) * 12 + semitoneOfStep(textAt(p.pitch, "step").value_or("C")) +
                      alter.value_or(0) + state.transpose;
    if (pitch < 0 || pitch > 127) return;  // no sound a MIDI number names

    std::optional<double> voiceNumber = parseNumber(voice);
    SourceRef source;
    source.part = partId_;
    source.staff = staff;
    // A voice name that is no usable number becomes 1 here, while the key above still tells such
    // voices apart.
    source.voice = voiceNumber && *voiceNumber >= 1 && *voiceNumber <= 1e6 ? static_cast<int>(*voiceNumber) : 1;

    std::optional<int> fingering;
    bool fingerFound = false;
    eachNotation(p, "technical", [&](XmlNode technical) {
        for (XmlNode f : technical.children("fingering")) {
            // Only the first fingering is looked at; if it gives no digit, later ones do not
            // replace it.
            if (!fingerFound) fingering = fingerDigit(ownText(f));
            fingerFound = true;
        }
        for (XmlNode o : technical.children("other-technical")) {
            std::string smufl = attributeText(o, "smufl");
            if (std::optional<BellowsDirection> dir = bellowsWord(smufl.empty() ? ownText(o) : smufl))
                marks_.bellows.push_back({start, *dir});
        }
    });

    // Ghosts leave before slurs and ties are looked at, so they neither open nor close any.
    if (p.notehead && attributeText(p.notehead, "parentheses") == "yes") {
        notes_.addGhost(ghostNote(static_cast<double>(start), static_cast<double>(d), pitch, source));
        return;
    }
    if (p.grace) {
        // Graces wait under their voice until its next full note takes them; the first of a group
        // sets the tick and source for all.
        LeftoverGraces& waiting = notes_.graces[voiceKey];
        if (waiting.graces.empty()) waiting.tick = static_cast<double>(start), waiting.source = source;
        waiting.graces.push_back({pitch, attributeText(p.grace, "slash") == "yes", fingering});
        ++notes_.waitingGraces;
        notes_.checkCount();
        return;
    }

    // Both flags are gathered before the set of open slurs changes, since legato depends on the
    // slurs open before this note.
    bool slurStart = false, slurEnd = false;
    eachNotation(p, "slur", [&](XmlNode s) {
        std::string type = attributeText(s, "type");
        slurStart = slurStart || type == "start";
        slurEnd = slurEnd || type == "stop";
    });
    std::set<std::string>& open = openSlurs_[voiceKey];
    // Legato ties a note to the one after it, so a slur over three notes gives true, true, false.
    // A stop wins over a start on the same note.
    const bool legato = (!open.empty() || slurStart) && !slurEnd;
    eachNotation(p, "slur", [&](XmlNode s) {
        // The number tells overlapping slurs apart; without one, a slur is number 1.
        std::string number = attributeText(s, "number");
        if (number.empty()) number = "1";
        std::string type = attributeText(s, "type");
        if (type == "start")
            open.insert(number);
        else if (type == "stop")
            open.erase(number);
    });

    bool tieStart = false, tieStop = false;
    // Ties may be written as "tie", as "tied", or both, so either one sets the flags.
    auto tieType = [&](XmlNode t) {
        std::string type = attributeText(t, "type");
        tieStart = tieStart || type == "start";
        tieStop = tieStop || type == "stop";
    };
    for (XmlNode t : p.ties) tieType(t);
    eachNotation(p, "tied", tieType);
    // When the earlier note takes the extension, this one adds no entry. Otherwise it goes on as a
    // note of its own, so a stop without a partner is not lost. The end lies at least one tick
    // after the start, as for new notes below.
    if (tieStop &&
        notes_.extendTie(voiceKey, pitch, static_cast<double>(start + std::max<Tick>(1, d)), legato, tieStart))
        return;

    NoteEntry e;
    e.note.tick = static_cast<double>(start);
    e.note.dur = static_cast<double>(std::max<Tick>(1, d));
    e.note.pitch = pitch;
    e.note.source = std::move(source);
    e.note.fingering = fingering;
    // The written alteration is kept only without transposition, as it would not fit the sounding
    // pitch otherwise, and only up to a double sharp or flat.
    if (state.transpose == 0 && alter.value_or(0) >= -2 && alter.value_or(0) <= 2) e.note.alter = alter.value_or(0);
    e.key = voiceKey;
    e.tied = tieStart;
    eachNotation(p, "articulations", [&](XmlNode group) {
        for (XmlNode a = group.first_child(); a; a = a.next_sibling()) {
            if (a.type() != pugi::node_element) continue;
            // With several articulations the smallest factor wins, so their order does not matter;
            // an accent is noted on its own.
            if (std::optional<double> factor = articulationFactor(a.name()))
                e.articulation = std::min(e.articulation.value_or(*factor), *factor);
            if (isAccentName(a.name())) e.accent = true;
        }
    });
    e.slurStart = slurStart;
    e.slurEnd = slurEnd;
    e.legato = legato;
    eachNotation(p, "arpeggiate", [&](XmlNode) { e.arpeggio = true; });
    e.ornament = ornamentOf(p);
    e.fifths = state.concertFifths();

    // Must come before the entry is moved into the notes, as the waiting graces are attached to it
    // here.
    attachGraces(e, notes_.takeGraces(voiceKey), notes_.entries);
    notes_.add(std::move(e));
}

// Follows one open tuplet for each voice. A bracketed one gets its length from its stop, one
// without brackets from its ratio and note type at the start.
void PartReader::followTuplet(XmlNode timeModification, const std::vector<XmlNode>& notations, XmlNode type,
                              const std::string& voiceKey, Tick start, Tick end) {
    bool starts = false, stops = false;
    for (XmlNode n : notations) {
        for (XmlNode t : n.children("tuplet")) {
            const std::string kind = attributeText(t, "type");
            starts = starts || kind == "start";
            stops = stops || kind == "stop";
        }
    }
    const std::optional<int> actual = smallInteger(numberAt(timeModification, "actual-notes"), kMaxTupletNotes);
    const std::optional<int> normal = smallInteger(numberAt(timeModification, "normal-notes"), kMaxTupletNotes);
    // A ratio of equal numbers, such as 3 to 3, changes no length and is no tuplet.
    const bool ratio = actual && normal && *actual >= 1 && *normal >= 1 && *actual != *normal;

    auto open = openTuplets_.find(voiceKey);
    // Stores the span before erasing its entry, because the argument may refer into that entry,
    // then resets the iterator so that the code below sees no open tuplet. Spans without length
    // are dropped.
    auto keep = [&](const WrittenTuplet& span) {
        if (span.dur > 0) tuplets_[voiceKey].push_back(span);
        openTuplets_.erase(open);
        open = openTuplets_.end();
    };
    // A run without brackets ends with its time, or at a note of another ratio.
    if (open != openTuplets_.end() && !open->second.bracketed) {
        const WrittenTuplet& span = open->second.span;
        if (start >= span.tick + span.dur || !ratio || *actual != span.actual || *normal != span.normal) keep(span);
    }
    if (starts && ratio) {
        if (open == openTuplets_.end()) {
            // The length stays 0 until the closing bracket is found.
            openTuplets_[voiceKey] = {WrittenTuplet{start, 0, *actual, *normal}, true, 0};
        } else if (open->second.span.tick != start) {  // not a chord's second note
            // A start inside an open tuplet is only counted, so that its stop does not close the
            // outer one.
            ++open->second.nested;
        }
    } else if (ratio && open == openTuplets_.end()) {
        // The normal notes' time: normal-notes of the normal type, or of the note's own.
        XmlNode normalType = child(timeModification, "normal-type");
        std::optional<double> quarters = typeQuarters(trimmedText(normalType ? normalType : type).value_or(""));
        if (!quarters) return;
        // Only dots of the normal type count; the note's own dots are not looked at.
        const std::size_t dots = normalType ? childrenNamed(timeModification, "normal-dot").size() : 0;
        // One dot gives 2 - 0.5 = 1.5 times the length, two give 1.75, and none leaves it at 1.
        const double dotted = *quarters * (2 - std::pow(0.5, static_cast<double>(std::min<std::size_t>(dots, 4))));
        // For eighth triplets, 3 in the time of 2, the span is 2 * 0.5 = 1 quarter.
        openTuplets_[voiceKey] = {WrittenTuplet{start, boundedTicks(*normal * dotted * kPpq), *actual, *normal}, false,
                                  0};
    }
    // Runs after the start was handled, and uses this note's end, so the closing note lies inside
    // the span.
    if (stops && open != openTuplets_.end() && open->second.bracketed) {
        if (open->second.nested > 0) {
            --open->second.nested;
        } else {
            WrittenTuplet span = open->second.span;
            span.dur = end - span.tick;
            keep(span);
        }
    }
}

// Call after the last measure. A run without brackets already knows its length and is kept; a
// bracket that never closed has none and is dropped.
StaffNotes& PartReader::finish() {
    for (auto& [key, open] : openTuplets_)
        if (!open.bracketed) tuplets_[key].push_back(open.span);
    openTuplets_.clear();
    notes_.markTuplets(std::move(tuplets_));
    // A moved-from map has no promised content, so it is emptied explicitly.
    tuplets_.clear();
    return notes_;
}

}  // namespace plivora::musicxml
