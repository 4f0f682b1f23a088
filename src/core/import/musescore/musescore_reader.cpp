/*
 * Turns MuseScore XML into an ImportedScore in two passes. The first selects the staves and lays
 * out the measures as written: lengths, metres, keys, repeats, jumps and voltas, from which
 * playMeasures derives the playing order. The second walks that order staff by staff through a
 * StaffReader; the notes are appended to one list and the marks go into one ScoreMarks shared by
 * the staves. The layout must be complete first, because keys and metres carry forward in written
 * order while the second pass may visit a measure several times.
 */
#include "import/musescore/musescore_reader.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/text.h"
#include "import/import_error.h"
#include "import/musescore/musescore_staff.h"
#include "import/musescore/musescore_symbols.h"
#include "import/musescore/musescore_text.h"
#include "import/notated/score_archive.h"
#include "import/score_limits.h"

namespace plivora {

namespace {

using musescore::SelectedStaff;

[[noreturn]] void notMuseScore(const std::string& detail) { throw ImportError("not-musescore", detail); }

// Older files write each staff's key as it is shown: transposed for a
// transposing instrument, unless the score was saved in concert pitch.
int writtenKeyShift(XmlNode score, XmlNode part) {
    // In concert pitch the keys already stand as they sound, so no shift applies.
    if (numberAt(score, "Style", "concertPitch").value_or(0) == 1) return 0;
    XmlNode instrument = child(part, "Instrument");
    std::optional<double> chromatic = numberAt(instrument, "transposeChromatic"),
                          diatonic = numberAt(instrument, "transposeDiatonic");
    // Without a chromatic step there is nothing to undo; the bound of 100 keeps the casts and
    // products below within int.
    if (!chromatic || std::abs(*chromatic) > 100 || std::abs(diatonic.value_or(0)) > 100) return 0;
    // A semitone up is 7 fifths and a diatonic step takes off 12. For an instrument sounding a
    // tone lower, chromatic -2 and diatonic -1 give -14 + 12 = -2, so a written key of two sharps
    // sounds as none.
    return 7 * static_cast<int>(*chromatic) - 12 * static_cast<int>(diatonic.value_or(0));
}

// Pairs the staff definitions inside the parts with the score's own Staff elements purely by
// order, so one counter runs on across all parts.
std::vector<SelectedStaff> selectStaves(XmlNode score) {
    std::vector<XmlNode> staves = childrenNamed(score, "Staff");
    std::vector<SelectedStaff> selected;
    std::size_t next = 0;
    int position = 0;
    for (XmlNode part : score.children("Part")) {
        ++position;
        // The id is cut before it is cleaned, so an overlong attribute costs little. A part
        // without one gets its position, counted from 1 over all parts, selected or not.
        std::string id = hasAttribute(part, "id")
                             ? cleanText(std::string_view(part.attribute("id").value()).substr(0, kMaxNameBytes))
                             : std::to_string(position);
        std::string name = cleanText(ownText(child(part, "trackName")));
        if (name.empty()) name = cleanText(ownText(pathAt(part, "Instrument", "longName")));
        int number = 0;
        for (XmlNode definition : part.children("Staff")) {
            XmlNode staff = next < staves.size() ? staves[next] : XmlNode();
            // Advances before the skips below: a linked or unpitched staff still uses up its Staff
            // element, and later definitions would otherwise get the wrong music.
            ++next;
            if (!staff || child(definition, "linkedTo")) continue;
            std::string group = attributeText(child(definition, "StaffType"), "group");
            // A definition that states no group counts as pitched.
            if (!group.empty() && group != "pitched") continue;
            selected.push_back(
                {staff, id, ++number, name, childrenNamed(staff, "Measure"), writtenKeyShift(score, part)});
            if (selected.back().measures.size() > kMaxScoreMeasures)
                tooLarge("the score has more than " + std::to_string(kMaxScoreMeasures) + " measures");
        }
    }
    return selected;
}

// What one staff's measure holds anywhere inside it, gathered in one walk.
struct MeasureContents {
    XmlNode timeSig;
    std::optional<int> firstKey, lastKey;
    std::vector<XmlNode> markers, jumps, voltas;
};

// Both the first and the last key are kept because they serve different ends: the first is what
// the measure shows, the last is what the following measure starts with.
MeasureContents contentsOf(XmlNode measure, int keyShift) {
    MeasureContents c;
    for (XmlNode e : descendants(measure, "TimeSig"))
        if (!c.timeSig) c.timeSig = e;
    for (XmlNode e : descendants(measure, "KeySig")) {
        // Key signatures that yield no value are passed over, so they neither become the first key
        // nor reset the last.
        std::optional<int> value = musescore::keySignatureValue(e, keyShift);
        if (!value) continue;
        if (!c.firstKey) c.firstKey = value;
        c.lastKey = value;
    }
    c.markers = descendants(measure, "Marker");
    c.jumps = descendants(measure, "Jump");
    for (XmlNode e : descendants(measure, "Spanner"))
        if (attributeText(e, "type") == "Volta" && child(e, "Volta")) c.voltas.push_back(e);
    return c;
}

// Numbers separated by commas or blanks.
std::vector<int> endingNumbers(std::string_view text) {
    // "1, 2" splits into "1", an empty piece between comma and blank, and "2"; pieces that do not
    // parse are dropped. The bound of a million keeps the cast to int defined.
    std::vector<int> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find_first_of(", \t\n", i);
        if (end == std::string_view::npos) end = text.size();
        if (std::optional<double> n = parseNumber(text.substr(i, end - i)); n && *n >= -1e6 && *n <= 1e6)
            out.push_back(static_cast<int>(*n));
        i = end + 1;
    }
    return out;
}

// The measures of the score over every selected staff. The keys are those
// the first staff shows: the first one written in a measure, else the one in
// force at its start.
struct Layout : WrittenMeasures {
    std::vector<std::vector<int>> keysAtStart;  // per selected staff and measure
};

// Measures a volta may cover, summed over the voltas of a score: a hostile
// file of many voltas over every measure stays linear.
inline constexpr std::size_t kMaxVoltaMeasures = 1'000'000;

// Runs for each staff that has the measure and only ever sets flags, so a sign written on any
// selected staff counts for the whole score.
void readFlow(XmlNode measure, const MeasureContents& contents, std::size_t index, std::vector<MeasureFlow>& flow,
              std::size_t& voltaMeasures) {
    MeasureFlow& f = flow[index];
    if (child(measure, "startRepeat")) f.repeatStart = true;
    if (XmlNode end = child(measure, "endRepeat")) {
        std::optional<double> times = numberText(end);
        // A count of 3 means three passes; a missing count or one below 1 means the usual two.
        f.repeatEnd = times && *times >= 1 ? static_cast<int>(std::min(*times, 1e6)) : 2;
    }
    // "coda" is the place to jump from, while "codab" and its variants mark the place to land on,
    // so the labels must not be merged.
    for (XmlNode marker : contents.markers) {
        std::string label = textAt(marker, "label").value_or("");
        if (label == "segno" || label == "varsegno") f.segno = true;
        if (label == "codab" || label == "varcoda" || label == "codetta") f.coda = true;
        if (label == "coda") f.toCoda = true;
        if (label == "fine") f.fine = true;
    }
    for (XmlNode jump : contents.jumps) {
        std::string to = textAt(jump, "jumpTo").value_or("");
        // Any target other than the start, if one is given, counts as a jump to the segno.
        if (to == "start")
            f.daCapo = true;
        else if (!to.empty())
            f.dalSegno = true;
    }
    for (XmlNode volta : contents.voltas) {
        std::optional<std::string> text = textAt(volta, "Volta", "endings");
        std::vector<int> endings = endingNumbers(text.value_or("1"));
        XmlNode location = pathAt(volta, "next", "location");
        double measures = numberAt(location, "measures").value_or(0);
        std::optional<Tick> fractions = musescore::fractionTicks(textAt(location, "fractions").value_or(""));
        // A remaining fraction reaches into one more measure: 2 measures and a half from index 4
        // give a span of 3, covering 4, 5 and 6. The lower bound of 1 makes a volta cover at least
        // its own measure.
        double span = std::max(1.0, measures + (fractions && *fractions > 0 ? 1 : 0));
        std::size_t last = std::min(flow.size(), index + static_cast<std::size_t>(std::min(span, 1e9)));
        // The total is checked before the loop below runs, and the same volta written on two
        // staves counts twice.
        voltaMeasures += last - index;
        if (voltaMeasures > kMaxVoltaMeasures)
            tooLarge("the score's voltas cover more than " + std::to_string(kMaxVoltaMeasures) + " measures");
        for (std::size_t m = index; m < last; ++m) addEndings(flow[m], endings);
    }
}

Layout readLayout(const std::vector<SelectedStaff>& staves) {
    std::size_t count = 0;
    // The longest staff sets the count, so shorter staves need the bounds check in the loop below.
    for (const SelectedStaff& s : staves) count = std::max(count, s.measures.size());
    Layout layout;
    layout.lengths.assign(count, 0);
    layout.metres.assign(count, Metre{});
    layout.keys.assign(count, 0);
    layout.flow.assign(count, MeasureFlow{});
    layout.keysAtStart.assign(staves.size(), std::vector<int>(count, 0));
    std::vector<bool> decided(count, false);
    // Carries over from measure to measure: a time signature holds until another one replaces it.
    Metre time;
    std::vector<int> keys(staves.size(), 0);
    std::size_t voltaMeasures = 0;
    for (std::size_t m = 0; m < count; ++m) {
        for (std::size_t s = 0; s < staves.size(); ++s) {
            // Recorded before the measure's own key signatures are read, and also for a staff that
            // has run out of measures.
            layout.keysAtStart[s][m] = keys[s];
            if (s == 0) layout.keys[m] = keys[s];
            if (m >= staves[s].measures.size()) continue;
            XmlNode measure = staves[s].measures[m];
            MeasureContents contents = contentsOf(measure, staves[s].keyShift);
            if (s == 0 && contents.firstKey) layout.keys[m] = *contents.firstKey;
            if (contents.lastKey) keys[s] = *contents.lastKey;
            readFlow(measure, contents, m, layout.flow, voltaMeasures);
            // The first staff that has this measure decides its metre and length; the others only
            // add keys and flow signs.
            if (decided[m]) continue;
            decided[m] = true;
            if (contents.timeSig) {
                std::optional<double> n = numberAt(contents.timeSig, "sigN"), d = numberAt(contents.timeSig, "sigD");
                // Each half is checked alone, so an unusable value leaves that half of the metre
                // in force unchanged.
                if (n && *n >= 1 && *n <= 255) time.num = static_cast<int>(*n);
                if (d && *d >= 1 && *d <= (1 << 30)) time.den = static_cast<int>(*d);
            }
            layout.metres[m] = time;
            std::optional<Tick> len = musescore::fractionTicks(attributeText(measure, "len"));
            // 3840 ticks make a whole note: 6/8 gives 6 * 3840 / 8 = 2880. A positive "len"
            // overrides this for pickups and other irregular measures, and the clamp keeps a tiny
            // metre from rounding to 0.
            Tick nominal = std::llround(time.num * 3840.0 / time.den);
            layout.lengths[m] = std::clamp<Tick>(len && *len > 0 ? *len : nominal, 1, kMaxMeasureTicks);
        }
    }
    return layout;
}

// The first tag with the name decides, even when others follow.
std::optional<std::string> metaTag(XmlNode score, std::string_view name) {
    for (XmlNode tag : score.children("metaTag"))
        if (attributeText(tag, "name") == name) return scoreText(ownText(tag));
    return std::nullopt;
}

// The style must be passed in lower case, since only the file's side is lowered.
std::optional<std::string> textFrame(XmlNode score, std::string_view style) {
    // Older files write the style capitalised ("Title"), newer ones not.
    for (XmlNode text : descendants(score, "Text"))
        if (lowerCaseText(textAt(text, "style").value_or("")) == style) return scoreText(ownText(child(text, "text")));
    return std::nullopt;
}

void readCredits(XmlNode score, ImportedScore& result) {
    std::optional<std::string> titleFrame = textFrame(score, "title");
    result.title = metaTag(score, "workTitle");
    if (!result.title) result.title = titleFrame;
    result.subtitle = textFrame(score, "subtitle");
    if (!result.subtitle) result.subtitle = metaTag(score, "subtitle");
    result.composer = textFrame(score, "composer");
    // A score with a title frame but no composer frame gets no composer, even if the tag names
    // one.
    if (!result.composer && !titleFrame) result.composer = metaTag(score, "composer");
    result.copyright = metaTag(score, "copyright");
}

}  // namespace

ImportedScore readMuseScore(std::string text) {
    XmlDocument document = parseScoreXml(std::move(text), "not-musescore");
    XmlNode root = document.root();
    if (!named(root, "museScore")) notMuseScore("not a MuseScore score");
    // A root without a version is let through.
    if (std::optional<double> version = attributeNumber(root, "version"); version && *version < 3)
        throw ImportError("old-version", "scores from MuseScore 2 and older are not supported");
    XmlNode score = child(root, "Score");
    if (!score) notMuseScore("score is missing");
    std::vector<SelectedStaff> staves = selectStaves(score);
    if (staves.empty()) notMuseScore("score has no staves with notes");

    Layout layout = readLayout(staves);
    ImportedScore result;
    readCredits(score, result);
    PlayedMeasures played = playMeasures(layout, result);

    ScoreMarks marks;
    std::vector<ImportedNote> notes;
    UnrolledBudget budget;
    std::set<std::string> keysSeen;
    for (std::size_t s = 0; s < staves.size(); ++s) {
        const SelectedStaff& staff = staves[s];
        // One reader serves the staff for the whole playing order, so slurs, octave lines and ties
        // can run across measures.
        musescore::StaffReader reader(staff, marks);
        for (std::size_t k = 0; k < played.order.size(); ++k) {
            std::size_t m = played.order[k];
            if (m >= staff.measures.size()) continue;
            XmlNode measure = staff.measures[m];
            // Charged on each playing of the measure and before it is read, so repeats that unroll
            // a small file into a huge one count in full.
            for (XmlNode voice : measure.children("voice"))
                budget.spend(1 + static_cast<std::size_t>(std::distance(voice.begin(), voice.end())));
            // Position k gives the start and written measure m the rest: in the order 0, 1, 0, 1
            // the third step reads measure 0 again at starts[2].
            reader.readMeasure(measure, played.starts[k], layout.lengths[m], layout.keysAtStart[s][m]);
        }
        bool hasNotes = reader.finish().appendTo(notes);
        Source source = staffSource(staff.part, staff.number, staff.name);
        // Staves without notes are not listed, and staves that share a source key are listed once.
        if (hasNotes && keysSeen.insert(source.key).second) result.sources.push_back(std::move(source));
    }
    finishScore(result, std::move(marks), std::move(notes));
    return result;
}

ImportedScore readMscz(ByteView bytes) {
    // The paths are tried before the archive's other names, and one that names no existing entry
    // is passed over. Entries under "Excerpts/" hold extracted parts rather than the full score.
    auto choose = [](const std::vector<std::string>& paths,
                     const std::vector<std::string>& names) -> std::optional<std::string> {
        std::vector<std::string> candidates = paths;
        candidates.insert(candidates.end(), names.begin(), names.end());
        for (const std::string& name : candidates)
            if (endsWithNoCase(name, ".mscx") && !name.starts_with("Excerpts/") &&
                std::find(names.begin(), names.end(), name) != names.end())
                return name;
        return std::nullopt;
    };
    return readMuseScore(readScoreEntry(bytes, "bad-mscz", "not a MuseScore file", choose));
}

}  // namespace plivora
