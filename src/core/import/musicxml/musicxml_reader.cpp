/*
 * Reads a partwise score twice. The first reading walks each part for measure lengths, metres,
 * keys and flow, and saves the part's state at the start of each measure. playMeasures turns that
 * into a play order with start ticks, and the second reading then runs each part through that
 * order, so a repeated measure is read again at a new tick from the same saved state. Marks from
 * all parts gather in one ScoreMarks, which finishScore moves into the score with the notes. A
 * compressed archive only adds the choice of the entry to read.
 */
#include "import/musicxml/musicxml_reader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "import/import_error.h"
#include "import/musicxml/musicxml_part.h"
#include "import/notated/score_archive.h"
#include "import/score_limits.h"

namespace plivora {

namespace {

using musicxml::PartState;

[[noreturn]] void notMusicXml(const std::string& detail) { throw ImportError("not-musicxml", detail); }

// The ending numbers written in a text such as "1, 2" or "1 2".
std::vector<int> numbersIn(std::string_view text) {
    // A text without digits gives an empty list, and whatever stands between two runs of digits
    // only separates them.
    std::vector<int> out;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        // The number is held at one million after each digit, so the next multiplication by ten
        // still fits an int however long the run of digits is.
        int n = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            n = std::min(n * 10 + (text[i] - '0'), 1'000'000);
        out.push_back(n);
    }
    return out;
}

// Repeat barlines, voltas and the playback jumps of "sound" elements. A volta
// runs from its start to its stop or discontinue, across measures.
class FlowReader {
public:
    // Must be called once per measure in written order, because a volta opened in one measure is
    // still open in the next.
    MeasureFlow read(XmlNode measure) {
        MeasureFlow flow;
        // Closing waits until the endings are handed out, so the measure that holds the stop still
        // belongs to the volta.
        bool closes = false;
        for (XmlNode barline : measure.children("barline")) {
            for (XmlNode repeat : barline.children("repeat")) {
                std::string direction = attributeText(repeat, "direction");
                if (direction == "forward") flow.repeatStart = true;
                if (direction == "backward") {
                    std::optional<double> times = attributeNumber(repeat, "times");
                    // A repeat with no count, or a count below 1, plays its section twice. Larger
                    // counts are capped before the cast to int.
                    flow.repeatEnd = times && *times >= 1 ? static_cast<int>(std::min(*times, 1e6)) : 2;
                }
            }
            for (XmlNode ending : barline.children("ending")) {
                std::vector<int> numbers = numbersIn(attributeText(ending, "number"));
                std::string type = attributeText(ending, "type");
                if (type == "start") {
                    // A scratch measure lets addEndings drop duplicates and apply its cap to the
                    // numbers that are carried on.
                    MeasureFlow kept;
                    addEndings(kept, numbers);
                    open_ = kept.endings;
                }
                if (type == "stop" || type == "discontinue") closes = true;
                // The barline's own numbers are added for a stop as well, so a measure whose volta
                // was never started still gets its passes. Numbers already present are not added
                // twice.
                addEndings(flow, numbers);
            }
        }
        // With a start for pass 1 in one measure and a stop in the next, both measures get 1 here.
        // The reset that follows leaves the third measure without endings.
        if (open_) addEndings(flow, *open_);
        if (closes) open_.reset();
        // A "sound" can stand directly in the measure or inside a "direction", so both places are
        // read into the same flags.
        for (XmlNode sound : measure.children("sound")) readSound(sound, flow);
        for (XmlNode direction : measure.children("direction"))
            for (XmlNode sound : direction.children("sound")) readSound(sound, flow);
        return flow;
    }

private:
    // Flags are only ever raised, so several sounds in a measure add up. The mere presence of an
    // attribute counts, except for "dacapo", which must say "yes".
    static void readSound(XmlNode sound, MeasureFlow& flow) {
        flow.segno = flow.segno || hasAttribute(sound, "segno");
        flow.coda = flow.coda || hasAttribute(sound, "coda");
        flow.toCoda = flow.toCoda || hasAttribute(sound, "tocoda");
        flow.fine = flow.fine || hasAttribute(sound, "fine");
        flow.daCapo = flow.daCapo || attributeText(sound, "dacapo") == "yes";
        flow.dalSegno = flow.dalSegno || hasAttribute(sound, "dalsegno");
    }

    // The passes of the volta still running; none between voltas.
    std::optional<std::vector<int>> open_;
};

// The measures of the score from the first reading of every part: their
// lengths over all parts, metres, keys and flow from the first.
struct Layout : WrittenMeasures {
    std::vector<std::vector<XmlNode>> measures;    // per part
    std::vector<std::vector<PartState>> starting;  // per part and measure
};

// A whole note is 3840 ticks, so 3/4 and 6/8 both give 2880.
Tick nominalLength(const Metre& time) { return std::llround(time.num * 3840.0 / time.den); }

// Reads one part's measure for its length; the state moves on. Positions are
// summed unrounded, as the notes are read.
Tick measureExtent(XmlNode measure, PartState& state) {
    // A backup moves the position back, so the length is the furthest point reached and not the
    // last one. A voice of 3840 ticks, a backup over it and a second voice of 2880 still give
    // 3840.
    double position = 0, furthest = 0;
    for (XmlNode c = measure.first_child(); c; c = c.next_sibling()) {
        std::string_view name = c.name();
        // Evaluated only where it is called, so a duration is measured with the divisions set by
        // the "attributes" elements before it.
        auto length = [&] { return musicxml::exactTicksOf(numberAt(c, "duration").value_or(0), state); };
        if (name == "attributes") {
            musicxml::applyAttributes(c, state);
        } else if (name == "note") {
            // Chord notes share the time of the note before them and grace notes take none, so
            // neither moves the position.
            if (child(c, "chord") || child(c, "grace")) continue;
            position += length();
        } else if (name == "backup") {
            position -= length();
        } else if (name == "forward") {
            position += length();
        } else {
            continue;
        }
        // Holds a backup at the start of the measure and keeps oversized durations within the
        // longest measure allowed.
        position = std::clamp(position, 0.0, static_cast<double>(kMaxMeasureTicks));
        furthest = std::max(furthest, position);
    }
    // Rounding happens once, at the end, so the fractions of a tuplet do not add up to an error.
    return boundedTicks(furthest);
}

Layout readLayout(const std::vector<XmlNode>& parts) {
    Layout layout;
    std::size_t count = 0;
    for (XmlNode part : parts) {
        layout.measures.push_back(childrenNamed(part, "measure"));
        count = std::max(count, layout.measures.back().size());
        // Checked while counting, before the per-measure tables and states are allocated.
        if (count > kMaxScoreMeasures)
            tooLarge("the score has more than " + std::to_string(kMaxScoreMeasures) + " measures");
    }
    // The tables are as long as the longest part; shorter parts simply add nothing to the later
    // measures.
    layout.lengths.assign(count, 0);
    layout.metres.assign(count, Metre{});
    layout.keys.assign(count, 0);
    layout.flow.assign(count, MeasureFlow{});
    FlowReader flow;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        // Each part starts from default values, because divisions and transposition belong to the
        // part.
        PartState state;
        std::vector<PartState>& starting = layout.starting.emplace_back();
        for (std::size_t i = 0; i < layout.measures[p].size(); ++i) {
            XmlNode measure = layout.measures[p][i];
            // Saved before measureExtent changes the state. The second reading starts from this
            // copy and meets the measure's own attributes again.
            starting.push_back(state);
            Tick furthest = measureExtent(measure, state);
            // A measure in which nothing takes time gets the length of its metre.
            Tick length = furthest > 0 ? furthest : nominalLength(state.time);
            // The longest part sets the length: 2880 in one part and 3840 in another give 3840.
            // The lower bound of 1 keeps played measures from sharing a start tick.
            layout.lengths[i] = std::clamp<Tick>(std::max(layout.lengths[i], length), 1, kMaxMeasureTicks);
            if (p == 0) {
                // Taken after the measure has been read, so a time or key change written in it
                // shows at this measure.
                layout.metres[i] = state.time;
                layout.keys[i] = state.concertFifths();
                layout.flow[i] = flow.read(measure);
            }
        }
        // Measures the first part lacks keep its last time and key.
        if (p == 0)
            for (std::size_t i = layout.measures[0].size(); i < count; ++i) {
                layout.metres[i] = state.time;
                layout.keys[i] = state.concertFifths();
            }
    }
    return layout;
}

std::string partIdOf(XmlNode part) {
    // The cut may split a multi-byte character, which cleanText then repairs. The part list and
    // the parts both go through here, so their ids still match.
    return cleanText(std::string_view(part.attribute("id").value()).substr(0, kMaxNameBytes));
}

std::map<std::string, std::string> partNames(XmlNode root) {
    std::map<std::string, std::string> names;
    // The first name given for an id is kept.
    for (XmlNode scorePart : child(root, "part-list").children("score-part"))
        names.try_emplace(partIdOf(scorePart), cleanText(ownText(child(scorePart, "part-name"))));
    return names;
}

void readCredits(XmlNode root, ImportedScore& score) {
    score.title = scoreText(textAt(root, "work", "work-title").value_or(""));
    // The movement title is used only when the work title is missing or blank.
    if (!score.title) score.title = scoreText(textAt(root, "movement-title").value_or(""));
    for (XmlNode credit : root.children("credit")) {
        bool subtitle = false;
        // One credit can carry several types. The first credit with "subtitle" among them decides,
        // even if its words are blank.
        for (XmlNode type : credit.children("credit-type")) subtitle = subtitle || trimmedText(type) == "subtitle";
        if (!subtitle) continue;
        score.subtitle = scoreText(ownText(child(credit, "credit-words")));
        break;
    }
    XmlNode identification = child(root, "identification");
    for (XmlNode creator : identification.children("creator")) {
        if (attributeText(creator, "type") != "composer") continue;
        score.composer = scoreText(ownText(creator));
        break;
    }
    if (XmlNode rights = child(identification, "rights")) score.copyright = scoreText(ownText(rights));
}

}  // namespace

ImportedScore readMusicXml(std::string text) {
    XmlDocument document = parseScoreXml(std::move(text), "not-musicxml");
    XmlNode root = document.root();
    std::string_view rootName = root.name();
    // Tested before the general check, so that this layout is reported under its own error code.
    if (rootName == "score-timewise") throw ImportError("timewise", "timewise MusicXML is not supported");
    if (rootName != "score-partwise") notMusicXml("not a MusicXML score");
    std::vector<XmlNode> parts = childrenNamed(root, "part");
    if (parts.empty()) notMusicXml("score has no parts");

    Layout layout = readLayout(parts);
    ImportedScore score;
    readCredits(root, score);
    // Has to come before the notes are read, as it gives each played measure its start tick.
    PlayedMeasures played = playMeasures(layout, score);

    ScoreMarks marks;
    std::vector<ImportedNote> notes;
    std::vector<std::string> ids;
    // One budget covers all parts, so their played measures add up.
    UnrolledBudget budget;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        ids.push_back(partIdOf(parts[p]));
        // One reader follows the part through all its played measures, because open slurs and
        // tuplets carry over from one to the next. The marks are shared with the other parts.
        musicxml::PartReader reader(ids.back(), marks);
        for (std::size_t k = 0; k < played.order.size(); ++k) {
            std::size_t m = played.order[k];
            // A part shorter than the longest one is silent in the measures it lacks.
            if (m >= layout.measures[p].size()) continue;
            XmlNode measure = layout.measures[p][m];
            // Charged each time the measure is played, by its number of child nodes, so the cost
            // of repeats is counted as they unroll.
            budget.spend(static_cast<std::size_t>(std::distance(measure.begin(), measure.end())));
            // The saved state matters after a jump: going back from a G major section to a C major
            // measure must read that measure in C.
            reader.readMeasure(measure, played.starts[k], layout.starting[p][m]);
        }
        reader.finish().appendTo(notes);
    }

    // A source for every staff of a part that has a note, in part order.
    std::map<std::string, std::set<int>> staves;
    // A note without a staff counts as staff 1, and the set puts the staves of a part in ascending
    // order.
    for (const ImportedNote& n : notes) staves[n.source.part.value_or("")].insert(n.source.staff.value_or(1));
    std::map<std::string, std::string> names = partNames(root);
    std::set<std::string> keysSeen;
    for (const std::string& id : ids) {
        // A part without notes has an empty set here and so gets no source.
        for (int staff : staves[id]) {
            Source source = staffSource(id, staff, names.count(id) ? names[id] : "");
            // Parts that share an id produce the same key, and that source is listed once.
            if (keysSeen.insert(source.key).second) score.sources.push_back(std::move(source));
        }
    }
    // Comes last because it takes the notes, which the list of sources above is built from.
    finishScore(score, std::move(marks), std::move(notes));
    return score;
}

ImportedScore readMxl(ByteView bytes) {
    auto choose = [](const std::vector<std::string>& paths,
                     const std::vector<std::string>& names) -> std::optional<std::string> {
        // The first of the given paths wins. Otherwise the first name with a score extension is
        // taken, skipping META-INF, whose container.xml would also match.
        if (!paths.empty()) return paths.front();
        for (const std::string& name : names)
            if (!name.starts_with("META-INF") && (endsWithNoCase(name, ".musicxml") || endsWithNoCase(name, ".xml")))
                return name;
        return std::nullopt;
    };
    return readMusicXml(readScoreEntry(bytes, "bad-mxl", "not a compressed MusicXML file", choose));
}

}  // namespace plivora
