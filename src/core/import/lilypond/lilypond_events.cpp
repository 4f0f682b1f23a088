/*
 * Turns the events text of a LilyPond run into an ImportedScore. The lines are grouped by moment
 * and voice, and GroupReader walks the groups in text order, keeps slurs, ties and waiting graces
 * for each voice, and collects its results in one Gathered. Bars, metres, keys, tempos and credits
 * are read from the same lines in separate passes. The staves must be sorted out before any group
 * is read, and leftover graces settled after the last one, before the entries are finished. Events
 * are views into the text, so it has to stay alive throughout.
 */
#include "import/lilypond/lilypond_events.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "import/import_error.h"
#include "import/lilypond/lilypond_event_text.h"
#include "import/lilypond/lilypond_staves.h"
#include "import/notated/fermata_tempo.h"
#include "import/notated/measure_flow.h"
#include "import/notated/notated_words.h"
#include "import/notated/note_entries.h"
#include "import/score_limits.h"
#include "project/dynamics.h"

namespace plivora {

namespace {

// Key signatures beyond seven sharps or flats say nothing more to a player.
constexpr int kMaxFifths = 7;

// A value that the line does not have reads as empty text, so short lines need no check at the
// call.
std::string_view arg(const LilyPondEvent& e, std::size_t i) {
    return i < e.args.size() ? e.args[i] : std::string_view();
}

// Dereferences without a check: call it only for a line that passed isPlayableNote.
int notePitch(const LilyPondEvent& note) { return static_cast<int>(*lilypondInteger(note.args[2])); }
// A length that is unreadable or rounds to 0 becomes 1 tick, so no note is without duration. The
// line must have at least four values.
Tick noteLength(const LilyPondEvent& note) { return std::max<Tick>(1, lilypondTicks(note.args[3])); }

// Both bounds are inclusive and are tested before the cast, so the cast cannot lose anything as
// long as the bounds themselves fit an int.
std::optional<int> smallInteger(std::string_view value, long long low, long long high) {
    std::optional<long long> n = lilypondInteger(value);
    if (!n || *n < low || *n > high) return std::nullopt;
    return static_cast<int>(*n);
}

// A finger a note can carry: 1 to 5.
std::optional<int> finger(std::string_view digit) { return smallInteger(digit, 1, 5); }

// LilyPond's names for articulations that the length table knows otherwise.
std::string_view mappedArticulation(std::string_view name) {
    if (name == "portato") return "detached-legato";
    if (name == "marcato") return "strong-accent";
    return name;
}

// Gives nothing for a name that is no ornament, so every articulation name can be passed through
// here. A prall and a mordent share one kind and differ only in the upper flag.
std::optional<Ornament> ornamentNamed(std::string_view name) {
    Ornament o;
    if (name == "trill") {
        o.kind = OrnamentKind::Trill;
        o.startUpper = true;
    } else if (name == "prall" || name == "mordent") {
        o.kind = OrnamentKind::Mordent;
        o.upper = name == "prall";
    } else if (name == "turn" || name == "reverseturn") {
        o.kind = OrnamentKind::Turn;
    } else {
        return std::nullopt;
    }
    return o;
}

// The lines of one time step of one voice: main and grace position, voice.
struct Group {
    Tick main = 0;
    Tick grace = 0;
    std::string_view voice;
    // Pointers into the events vector, which must not change while the groups are in use.
    std::vector<const LilyPondEvent*> lines;
};

// Groups come out in the order in which their first line stands in the text, while the map only
// finds the group for a key. Lines of one step and voice end up together even when lines of other
// voices stand between them.
std::vector<Group> groupLines(const std::vector<LilyPondEvent>& events) {
    static const std::set<std::string_view> kNotGrouped{"staff", "time", "tempo", "title", "composer"};
    std::vector<Group> groups;
    std::map<std::tuple<Tick, Tick, std::string_view>, std::size_t> index;
    for (const LilyPondEvent& e : events) {
        // The second value is taken as the voice, so lines with fewer than two values are skipped,
        // and so are kinds that are read elsewhere. In a time line, for example, the second value
        // is the denominator.
        if (e.args.size() < 2 || kNotGrouped.count(e.kind)) continue;
        // The current size is the index a new group will get; for a key already known, try_emplace
        // keeps the old index.
        auto [it, added] = index.try_emplace({e.main, e.grace, e.args[1]}, groups.size());
        if (added) groups.push_back({e.main, e.grace, e.args[1], {}});
        groups[it->second].lines.push_back(&e);
    }
    return groups;
}

// What one voice carries from one time step to the next. Ties are held as indices into
// Gathered::entries, because pointers would break when that vector grows.
struct VoiceState {
    int openSlurs = 0;
    std::map<int, std::size_t> openTies;  // pitch -> entry
    LeftoverGraces graces;
};

// Everything gathered over the groups, for the score.
struct Gathered {
    std::vector<NoteEntry> entries;
    std::vector<std::pair<Tick, int>> built;  // position and fifths of each written note, in order
    std::vector<ImportedNote> ghosts;
    std::vector<DynamicEvent> dynamics;
    std::vector<Fermata> fermatas;
    std::vector<BellowsMark> bellows;
    std::vector<Label> labels;
};

// What the lines of a group say about its notes.
struct GroupMarks {
    std::optional<double> factor;
    bool accent = false;
    std::optional<Ornament> ornament;
    bool fermata = false;
    int slurStarts = 0;
    int slurEnds = 0;
    bool tied = false;
    bool arpeggio = false;

    // Marks of one step add up: the smallest length factor wins, so 0.8 and 0.5 give 0.5, the
    // first ornament stays, and accent and fermata stay set once seen. One name may set several of
    // these.
    void articulation(std::string_view name) {
        name = mappedArticulation(name);
        if (std::optional<double> f = articulationFactor(name)) factor = factor ? std::min(*factor, *f) : *f;
        if (isAccentName(name)) accent = true;
        if (!ornament) ornament = ornamentNamed(name);
        if (name == "fermata") fermata = true;
    }
};

// Reads one group at a time and relies on each voice's groups arriving in playing order, since
// slurs, ties and graces pass from one to the next. It holds references to the staves and the
// output, so both must outlive it. Call settleGraces once, after the last read.
class GroupReader {
public:
    GroupReader(const LilyPondStaves& staves, Gathered& out) : staves_(staves), out_(out) {}

    void read(const Group& group) {
        std::vector<const LilyPondEvent*> notes;
        for (const LilyPondEvent* e : group.lines)
            if (isPlayableNote(*e)) notes.push_back(e);
        // Lowest note first, because fingers given on lines of their own are matched to notes by
        // index. The stable sort keeps equal pitches in text order.
        std::stable_sort(notes.begin(), notes.end(), [](auto* a, auto* b) { return notePitch(*a) < notePitch(*b); });
        // Empty when the voice is not a positive whole number; the voice's text still serves as
        // the key for its state and entries.
        std::optional<int> voice = smallInteger(group.voice, 1, 1'000'000'000);

        std::vector<std::optional<int>> fingers;
        // Runs ahead of the grace branch, so ghosts, fingers and texts of a grace step are read
        // too. Texts and ghosts there take the main position.
        for (const LilyPondEvent* e : group.lines) {
            if (e->kind == "note" && !isPlayableNote(*e))
                addGhost(*e, group, voice);
            else if (e->kind == "finger")
                fingers.push_back(finger(arg(*e, 2)));
            else if (e->kind == "text")
                addText(*e, group.main);
        }
        VoiceState& state = voices_[group.voice];
        // Grace notes are not entries yet: they wait in the voice's state until its next step on a
        // main position. The tick and source come from the first step that adds any, and the
        // lowest note there gives the source.
        if (group.grace != 0) {
            if (state.graces.graces.empty() && !notes.empty()) {
                state.graces.tick = static_cast<double>(group.main);
                state.graces.source = staves_.reference(notes.front()->args[0], voice);
            }
            for (std::size_t i = 0; i < notes.size(); ++i)
                state.graces.graces.push_back(
                    {notePitch(*notes[i]), true, i < fingers.size() ? fingers[i] : std::nullopt});
            return;
        }
        // Comes before the check for notes because readMarks stores dynamics itself, and those
        // count even in a step where nothing is played.
        GroupMarks marks = readMarks(group, notes);
        if (notes.empty()) return;
        // A fermata on a chord covers its longest note: with notes of 960 and 1920 ticks it is
        // stored with 1920.
        if (marks.fermata) {
            Tick longest = 0;
            for (const LilyPondEvent* n : notes) longest = std::max(longest, noteLength(*n));
            out_.fermatas.push_back({group.main, longest});
        }
        // A note is legato when a slur is open or starts here, unless one ends here. Over three
        // slurred notes the open count after each is 1, 1, 0 and legato is true, true, false. An
        // end without a start cannot push the count below 0.
        int open = state.openSlurs;
        bool legato = (open > 0 || marks.slurStarts > 0) && marks.slurEnds == 0;
        state.openSlurs = std::max(0, open + marks.slurStarts - marks.slurEnds);
        // The waiting graces are taken out and the state reset, tick and source included, so that
        // the next grace step of this voice starts afresh.
        std::vector<WaitingGrace> graces = std::move(state.graces.graces);
        state.graces = {};
        bool first = true;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const LilyPondEvent& note = *notes[i];
            // A tie line ties every note of the step; a tie value on the note ties that note
            // alone.
            bool tied = marks.tied || hasOwnValue(note, "tie");
            // A continued note gets no entry and no key record, as the held entry grows instead.
            // The first flag stays set here, so waiting graces go to the lowest note that does
            // start an entry.
            if (continuesTie(state, note, group.main, legato, tied)) continue;
            NoteEntry entry =
                makeEntry(note, group, voice, marks, legato, tied, fingerFor(note, i, notes.size(), fingers));
            if (first) attachGraces(entry, graces, out_.entries);
            first = false;
            out_.built.emplace_back(group.main, entry.fifths);
            out_.entries.push_back(std::move(entry));
            // Taken after the push, so the index is that of this very entry; continuesTie uses it
            // to lengthen the note later.
            if (tied) state.openTies[notePitch(note)] = out_.entries.size() - 1;
        }
    }

    // Graces of voices that ended before their note: to the notes nearest them.
    void settleGraces() {
        // Whatever is still waiting now has no later main note in its voice. Run before the last
        // group, this would take graces whose note is still to come.
        std::vector<LeftoverGraces> leftovers;
        for (auto& [voice, state] : voices_)
            if (!state.graces.graces.empty()) leftovers.push_back(std::move(state.graces));
        settleLeftoverGraces(out_.entries, std::move(leftovers));
    }

private:
    // From the seventh value on, a note line holds marks of that note alone. The min keeps the
    // start of the search inside shorter lines.
    static bool hasOwnValue(const LilyPondEvent& note, std::string_view value) {
        return std::find(note.args.begin() + std::min<std::size_t>(6, note.args.size()), note.args.end(), value) !=
               note.args.end();
    }

    // The note's own finger value comes first, and one outside 1 to 5 gives no finger rather than
    // falling through. Next come the finger lines of the step, used when there is one for each
    // note or when the step has a single note. Three notes with two finger lines get none, as
    // nothing tells which note is meant.
    static std::optional<int> fingerFor(const LilyPondEvent& note, std::size_t i, std::size_t count,
                                        const std::vector<std::optional<int>>& fingers) {
        for (std::size_t k = 6; k < note.args.size(); ++k)
            if (note.args[k].substr(0, 7) == "finger:") return finger(note.args[k].substr(7));
        if (fingers.size() == count) return fingers[i];
        if (count == 1 && !fingers.empty()) return fingers.front();
        return std::nullopt;
    }

    // Of the notes that are not played, only those in parentheses with a pitch from 0 to 127
    // become ghosts; others are dropped. The size check covers all the values read below.
    void addGhost(const LilyPondEvent& e, const Group& group, std::optional<int> voice) {
        if (e.args.size() < 5 || e.args[4] != "paren") return;
        std::optional<int> pitch = smallInteger(e.args[2], 0, 127);
        if (!pitch) return;
        out_.ghosts.push_back(ghostNote(static_cast<double>(group.main), static_cast<double>(noteLength(e)), *pitch,
                                        staves_.reference(e.args[0], voice)));
    }

    // Two fixed texts are bellows directions and become marks instead of labels. A label goes to
    // the left hand only on the second staff of its part, otherwise to the right. The first value
    // is there because groupLines skips shorter lines.
    void addText(const LilyPondEvent& e, Tick at) {
        std::string text = lilypondText(arg(e, 2));
        if (text.empty()) return;
        if (text == "accordion.push" || text == "accordion.pull") {
            out_.bellows.push_back({at, text == "accordion.push" ? BellowsDirection::Push : BellowsDirection::Pull});
            return;
        }
        out_.labels.push_back({at, staves_.position(e.args[0]) == 2 ? Hand::L : Hand::R, std::move(text)});
    }

    // Collects the marks of a step, which then apply to all its notes, while dynamics go straight
    // to the output. The notes' own articulations are read last, so an ornament from a line of the
    // group wins over one from a note.
    GroupMarks readMarks(const Group& group, const std::vector<const LilyPondEvent*>& notes) {
        GroupMarks marks;
        double at = static_cast<double>(group.main);
        for (const LilyPondEvent* e : group.lines) {
            std::string_view kind = e->kind;
            std::string_view value = arg(*e, 2);
            if (kind == "art") {
                marks.articulation(value);
            } else if (kind == "trill") {
                // In trill, slur and hairpin lines, -1 marks the start. The end of a trill needs
                // no action, as the ornament belongs to the starting note.
                if (value == "-1" && !marks.ornament) marks.ornament = ornamentNamed("trill");
            } else if (kind == "tremolo") {
                std::optional<double> type = lilypondReal(value);
                // The value is a note type: 32 gives log2 = 5, less 2 is 3 strokes, while 8 gives
                // 1 and 4 gives 0, which is no tremolo. Values of 0 or below are kept away from
                // the logarithm, and strokes are capped at 8 further down.
                long long strokes = type && *type > 0 ? std::llround(std::log2(*type)) - 2 : 0;
                if (strokes > 0 && !marks.ornament) {
                    Ornament tremolo;
                    tremolo.kind = OrnamentKind::Tremolo;
                    tremolo.strokes = static_cast<int>(std::min<long long>(strokes, 8));
                    marks.ornament = tremolo;
                }
            } else if (kind == "slur") {
                if (value == "-1") ++marks.slurStarts;
                if (value == "1") ++marks.slurEnds;
            } else if (kind == "dynamic") {
                if (std::optional<DynamicEvent> d = dynamicEventFor(value, at)) out_.dynamics.push_back(*d);
            } else if (kind == "cresc" || kind == "decresc") {
                // A wedge of 1 grows, -1 fades and 0 closes the one that is open.
                if (value == "-1") out_.dynamics.push_back(DynamicEvent::wedge(at, kind == "cresc" ? 1 : -1));
                if (value == "1") out_.dynamics.push_back(DynamicEvent::wedge(at, 0));
            } else if (kind == "tie") {
                marks.tied = true;
            } else if (kind == "arpeggio") {
                marks.arpeggio = true;
            }
        }
        for (const LilyPondEvent* n : notes)
            for (std::size_t k = 6; k < n->args.size(); ++k)
                if (n->args[k].substr(0, 4) == "art:") marks.articulation(n->args[k].substr(4));
        return marks;
    }

    // A note that an open tie of its voice reaches lengthens the tied note.
    bool continuesTie(VoiceState& state, const LilyPondEvent& note, Tick at, bool legato, bool tied) {
        // Ties are matched by pitch within the voice. A held note at 0 lasting 960 that meets the
        // same pitch at 960 lasting 480 ends up with 1440.
        auto open = state.openTies.find(notePitch(note));
        if (open == state.openTies.end()) return false;
        NoteEntry& held = out_.entries[open->second];
        // The held note must end exactly where this one starts, with a little room for doubles.
        // Otherwise the tie leads nowhere: it is forgotten, and the note gets an entry of its own.
        if (std::abs(held.note.tick + held.note.dur - static_cast<double>(at)) > 1e-6) {
            state.openTies.erase(open);
            return false;
        }
        held.note.dur += static_cast<double>(noteLength(note));
        // The last part of a tied chain is the one that meets the next note, so its legato
        // replaces the earlier one.
        held.legato = legato;
        // While this part is tied onward the index stays in place, so a chain of any length grows
        // one entry.
        if (!tied) state.openTies.erase(open);
        return true;
    }

    // Marks belong to the whole step, so each new note of a chord gets the same factor, accent,
    // slur flags and ornament. Length, fingering, tie and key signature are the note's own.
    NoteEntry makeEntry(const LilyPondEvent& note, const Group& group, std::optional<int> voice,
                        const GroupMarks& marks, bool legato, bool tied, std::optional<int> fingering) {
        NoteEntry e;
        e.note.tick = static_cast<double>(group.main);
        e.note.dur = static_cast<double>(noteLength(note));
        e.note.pitch = notePitch(note);
        e.note.source = staves_.reference(note.args[0], voice);
        e.note.fingering = fingering;
        e.key = std::string(group.voice);
        e.tied = tied;
        e.articulation = marks.factor;
        e.accent = marks.accent;
        e.slurStart = marks.slurStarts > 0;
        e.slurEnd = marks.slurEnds > 0;
        e.legato = legato;
        e.arpeggio = marks.arpeggio;
        e.ornament = marks.ornament;
        // A missing or unreadable key counts as 0; one of 9 sharps is held at 7.
        std::optional<long long> fifths = lilypondInteger(arg(note, 5));
        e.fifths = fifths ? static_cast<int>(std::clamp<long long>(*fifths, -kMaxFifths, kMaxFifths)) : 0;
        return e;
    }

    const LilyPondStaves& staves_;
    Gathered& out_;
    std::map<std::string_view, VoiceState> voices_;
};

// The end of the last played note; ghosts do not count. readBars uses it to drop bar lines after
// the music and to size the last bar.
Tick musicEnd(const std::vector<LilyPondEvent>& events) {
    Tick end = 0;
    for (const LilyPondEvent& e : events)
        if (isPlayableNote(e)) end = std::max(end, e.main + lilypondTicks(e.args[3]));
    return end;
}

// Bar starts from the bar lines, and the metre of every bar fitted to its length.
struct Bars {
    std::vector<Tick> starts;
    std::vector<TimeSignature> signatures;
};

// The first bar starts at 0 whether or not a bar line stands there. Each later bar runs from one
// bar line to the next, and its metre is the written one fitted to that real length.
Bars readBars(const std::vector<LilyPondEvent>& events, Tick end) {
    Bars bars;
    std::vector<TimeSignature> written;
    bars.starts.push_back(0);
    for (const LilyPondEvent& e : events) {
        if (e.kind == "bar") bars.starts.push_back(e.main);
        if (e.kind != "time") continue;
        std::optional<int> num = smallInteger(arg(e, 0), 1, 10'000);
        std::optional<int> den = smallInteger(arg(e, 1), 1, 10'000);
        if (num && den) written.push_back({e.main, *num, *den});
    }
    // Sorted and made unique, so that each start stands once and no bar has length 0. Starts at or
    // past the end go, so a closing bar line opens no empty bar.
    std::sort(bars.starts.begin(), bars.starts.end());
    bars.starts.erase(std::unique(bars.starts.begin(), bars.starts.end()), bars.starts.end());
    bars.starts.erase(std::lower_bound(bars.starts.begin(), bars.starts.end(), end), bars.starts.end());
    // lastAtOrBefore needs order by tick; the stable sort keeps metres at the same tick in text
    // order.
    std::stable_sort(written.begin(), written.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });

    for (std::size_t i = 0; i < bars.starts.size(); ++i) {
        Tick start = bars.starts[i];
        std::ptrdiff_t w = lastAtOrBefore(written, start);
        Metre metre = w < 0 ? Metre{} : Metre{written[w].num, written[w].den};
        // A whole note is 3840 ticks, so 3/4 gives 3 * 3840 / 4 = 2880.
        Tick writtenLength = std::llround(metre.num * 3840.0 / metre.den);
        // The last bar has no next start, so it lasts its written length or up to the end of the
        // music, whichever is longer. In 4/4 from 7680 with music ending at 8640 it is 3840 long;
        // with music ending at 12480 it is 4800.
        Tick length =
            i + 1 < bars.starts.size() ? bars.starts[i + 1] - start : std::max(end, start + writtenLength) - start;
        Metre fitted = fitTimeSignature(metre, length);
        // A signature is stored only where the fitted metre differs from the last one stored.
        if (bars.signatures.empty() || bars.signatures.back().num != fitted.num ||
            bars.signatures.back().den != fitted.den)
            bars.signatures.push_back({start, fitted.num, fitted.den});
    }
    return bars;
}

// The key of each bar: that of the first note written in it.
std::vector<KeySignature> readKeys(std::vector<std::pair<Tick, int>> built, const std::vector<Tick>& barStarts) {
    // A bar with no written note keeps the key of the bar before, and opening bars with none take
    // that of the first note gathered. With bars at 0, 3840 and 7680 and notes at 0 (0 fifths) and
    // 3840 (2 fifths), the bars get 0, 2, 2.
    if (built.empty()) return {};
    int key = built.front().second;
    std::stable_sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<KeySignature> keys;
    auto next = built.begin();
    for (std::size_t i = 0; i < barStarts.size(); ++i) {
        // Positions are held at kMaxLilyPondTick, so one tick more takes in every note after the
        // last bar start.
        Tick barEnd = i + 1 < barStarts.size() ? barStarts[i + 1] : kMaxLilyPondTick + 1;
        // Bar starts ascend, so each search can begin where the previous one stopped.
        next = std::lower_bound(next, built.end(), barStarts[i],
                                [](const auto& entry, Tick t) { return entry.first < t; });
        if (next != built.end() && next->first < barEnd) key = next->second;
        keys.push_back({barStarts[i], key});
    }
    return collapseKeys(keys);
}

// Null when no line fits. The pointer leads into the events vector; atStart accepts only lines at
// main position 0.
const LilyPondEvent* firstOfKind(const std::vector<LilyPondEvent>& events, std::string_view kind,
                                 bool atStart = false) {
    for (const LilyPondEvent& e : events)
        if (e.kind == kind && (!atStart || e.main == 0)) return &e;
    return nullptr;
}

// Only the first line of the kind is looked at. If its text is empty once trimmed, the field stays
// unset.
std::optional<std::string> credit(const std::vector<LilyPondEvent>& events, std::string_view kind) {
    const LilyPondEvent* line = firstOfKind(events, kind);
    if (!line) return std::nullopt;
    std::string text = lilypondText(arg(*line, 0));
    if (text.empty()) return std::nullopt;
    return text;
}

// Words at the start, with the number after them if there is one: "Allegro" and 119.6 give
// "Allegro 120". A number without words gives no text.
std::optional<std::string> tempoText(const std::vector<LilyPondEvent>& events) {
    const LilyPondEvent* words = firstOfKind(events, "tempotext", true);
    if (!words) return std::nullopt;
    std::string text = lilypondText(arg(*words, 0));
    if (text.empty()) return std::nullopt;
    const LilyPondEvent* number = firstOfKind(events, "tempo", true);
    std::optional<double> bpm = number ? lilypondReal(arg(*number, 0)) : std::nullopt;
    // The bound keeps the value within what llround can return.
    if (bpm && std::abs(*bpm) < 1e9) text += " " + std::to_string(std::llround(*bpm));
    return text;
}

std::vector<TempoPoint> tempoEvents(const std::vector<LilyPondEvent>& events) {
    std::vector<TempoPoint> tempo;
    for (const LilyPondEvent& e : events) {
        if (e.kind != "tempo") continue;
        std::optional<double> bpm = lilypondReal(arg(e, 0));
        // A tempo of no speed would stop time; such a mark is left out.
        if (!bpm || *bpm <= 0 || *bpm > 1e6) continue;
        // Kept to three decimals: 66.66667 becomes 66.667.
        tempo.push_back({e.main, std::round(*bpm * 1000) / 1000});
    }
    return tempo;
}

// Bellows directions can also come as mark lines, whose text is the first value. It has to match
// exactly, as it is not trimmed here.
std::vector<BellowsMark> markBellows(const std::vector<LilyPondEvent>& events) {
    std::vector<BellowsMark> bellows;
    for (const LilyPondEvent& e : events) {
        if (e.kind != "mark") continue;
        std::string_view text = arg(e, 0);
        if (text == "accordion.push") bellows.push_back({e.main, BellowsDirection::Push});
        if (text == "accordion.pull") bellows.push_back({e.main, BellowsDirection::Pull});
    }
    return bellows;
}

void finishMarks(ImportedScore& score, Gathered& g) {
    // The sort is stable and unique keeps the first mark at each tick. Marks from markBellows were
    // put in ahead of those the reader found in texts, so they win at the same tick.
    std::stable_sort(g.bellows.begin(), g.bellows.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
    g.bellows.erase(
        std::unique(g.bellows.begin(), g.bellows.end(), [](const auto& a, const auto& b) { return a.tick == b.tick; }),
        g.bellows.end());
    if (!g.bellows.empty()) score.bellows = std::move(g.bellows);

    // The same text at the same tick for the same hand is kept once, for example when two voices
    // both carry it. The set takes its own copy of the text before the label is moved away.
    std::set<std::tuple<Tick, Hand, std::string>> seen;
    std::vector<Label> labels;
    for (Label& label : g.labels)
        if (seen.insert({label.tick, label.hand, label.text}).second) labels.push_back(std::move(label));
    std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
    if (!labels.empty()) score.labels = std::move(labels);

    // Has to come before the next line, which moves the dynamics away.
    score.expression = expressionFromEvents(g.dynamics);
    score.dynamics = dynamicsFromEvents(std::move(g.dynamics));
}

}  // namespace

ImportedScore readLilyPondEvents(std::string_view text) {
    std::vector<LilyPondEvent> events = firstScoreWithNotes(text);
    if (events.empty()) throw ImportError("no-notes", "LilyPond produced no notes", ImportErrorKind::LilyPond);

    LilyPondStaves staves(events);
    Gathered gathered;
    // Seeds the list before any group is read; finishMarks relies on this order to choose between
    // marks at one tick.
    gathered.bellows = markBellows(events);
    GroupReader reader(staves, gathered);
    for (const Group& group : groupLines(events)) reader.read(group);
    reader.settleGraces();

    Bars bars = readBars(events, musicEnd(events));
    ImportedScore score;
    score.title = credit(events, "title");
    score.subtitle = credit(events, "subtitle");
    score.composer = credit(events, "composer");
    score.copyright = credit(events, "copyright");
    score.tempoText = tempoText(events);
    score.ppq = kPpq;
    score.tempo = tempoWithFermatas(tempoEvents(events), std::move(gathered.fermatas));
    score.timeSignatures = std::move(bars.signatures);
    score.keySignatures = readKeys(std::move(gathered.built), bars.starts);
    finishMarks(score, gathered);

    // Ghosts stay out of finishNotes and join its result here, but the note limit counts them as
    // well.
    std::vector<ImportedNote> notes = finishNotes(std::move(gathered.entries));
    checkNoteLimit(notes.size() + gathered.ghosts.size());
    for (ImportedNote& ghost : gathered.ghosts) notes.push_back(std::move(ghost));
    // By tick, then by pitch. At equal tick and pitch the stable sort leaves played notes ahead of
    // ghosts, which were added last.
    std::stable_sort(notes.begin(), notes.end(), [](const ImportedNote& a, const ImportedNote& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.pitch < b.pitch;
    });
    score.notes = std::move(notes);
    score.sources = staves.sources();
    return score;
}

}  // namespace plivora
