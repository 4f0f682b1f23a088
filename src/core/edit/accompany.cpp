/*
 * Turns the chord labels of a piece into left-hand bass and chord notes. The labels become a list
 * of symbols and the bars a list of beats, both ascending by tick; one pass over the beats then
 * follows the symbol in force and writes a bass or a chord for it. Which button stands for a
 * symbol is decided by scoring all roots and chord kinds. The written notes carry a source mark,
 * by which a later run finds and replaces them. The inner function only writes notes, and the
 * outer one hands its result to `finishEdit` for arranging.
 */
#include "edit/accompany.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "edit/edit_result.h"
#include "instrument/chord_symbol.h"
#include "project/bars.h"

namespace plivora {

namespace {

int pitchClassOf(int p) { return ((p % 12) + 12) % 12; }

// What a Stradella chord button sounds, as intervals above its root.
constexpr std::array<std::pair<Role, std::array<int, 3>>, 4> kChordButtons = {{
    {Role::Major, {0, 4, 7}},
    {Role::Minor, {0, 3, 7}},
    {Role::Seventh, {0, 4, 10}},
    {Role::Diminished, {0, 3, 9}},
}};

// True for pitch classes a semitone apart, also across the octave: 11 and 0 differ by 11, and 12 -
// 11 is 1. Equal ones give 0 and so false.
bool nearby(int a, int b) {
    int d = std::abs(pitchClassOf(a) - pitchClassOf(b));
    return std::min(d, 12 - d) == 1;
}

// The button row a kind belongs to, which wins a tie.
Role familyOf(ChordKind kind) {
    switch (kind) {
        case ChordKind::Minor:
        case ChordKind::MinorSeventh:
        case ChordKind::MinorSixth:
        case ChordKind::MinorNinth:
        case ChordKind::MinorEleventh:
        case ChordKind::MinorThirteenth:
        case ChordKind::MajorMinor:
            return Role::Minor;
        case ChordKind::Dominant:
        case ChordKind::DominantNinth:
        case ChordKind::DominantEleventh:
        case ChordKind::DominantThirteenth:
        case ChordKind::AugmentedSeventh:
        // Augmented sixth chords sound like dominant sevenths: A flat, C, E flat and F sharp are
        // the same keys as A flat seventh.
        case ChordKind::Italian:
        case ChordKind::French:
        case ChordKind::German:
            return Role::Seventh;
        case ChordKind::Diminished:
        case ChordKind::DiminishedSeventh:
        case ChordKind::HalfDiminished:
        case ChordKind::Tristan:
            return Role::Diminished;
        default:
            return Role::Major;
    }
}

}  // namespace

StradellaChoice stradellaChoice(const ChordSymbol& symbol) {
    const int root = symbol.root ? symbol.root->pitchClass() : 0;
    StradellaChoice choice;
    choice.bass = symbol.bass ? symbol.bass->pitchClass() : root;
    // Returns with `chordRole` unset, which makes the accompaniment write basses only. Past this
    // point a role is always found.
    if (symbol.kind == ChordKind::Power || symbol.kind == ChordKind::Pedal) return choice;
    std::vector<int> tones, defining;
    for (const ChordTone& t : chordTones(symbol)) {
        int pc = pitchClassOf(root + t.semitones);
        tones.push_back(pc);
        // A plain fifth and the root tell little about a chord, so they count only as tones; a
        // fifth of 6 or 8 semitones is what marks the chord and joins the defining ones.
        bool altered = t.degree == 5 && t.semitones != 7;
        if (t.degree == 2 || t.degree == 3 || t.degree == 4 || t.degree == 6 || t.degree == 7 || altered)
            defining.push_back(pc);
    }
    auto has = [](const std::vector<int>& list, int pc) {
        return std::find(list.begin(), list.end(), pc) != list.end();
    };
    // Lower than any real score, so the first candidate is always taken. With root 0, tones 0, 3,
    // 7, 10 and 3 and 10 defining, the minor button on 0 gets 0.5 + 0.5 + 2 + 0.5 = 3.5, while the
    // major button on 3 gets 2 + 0.5 + 2 = 4.5 and wins: the bass supplies the missing root.
    double best = -1e9;
    for (int chordRoot = 0; chordRoot < 12; ++chordRoot) {
        for (const auto& [role, intervals] : kChordButtons) {
            // Tone scores move in steps of a half, so one quarter decides only between equal ones;
            // both together make up for a half.
            double score = (chordRoot == root ? 0.25 : 0) + (role == familyOf(symbol.kind) ? 0.25 : 0);
            for (int interval : intervals) {
                int pc = pitchClassOf(chordRoot + interval);
                if (has(defining, pc)) {
                    score += 2;
                } else if (has(tones, pc)) {
                    score += 0.5;
                } else {
                    // A foreign note costs more when it rubs a semitone against a tone of the
                    // symbol.
                    bool clash = std::any_of(tones.begin(), tones.end(), [&](int t) { return nearby(t, pc); });
                    score -= clash ? 2 : 1;
                }
            }
            // Strictly greater: on an exact tie the lower root stays, and on one root the earlier
            // row of the table.
            if (score > best) {
                best = score;
                choice.chordRole = role;
                choice.chordRoot = chordRoot;
            }
        }
    }
    return choice;
}

bool isAccompaniment(const Note& note) {
    // A part of the same name that also has a track does not count, so the notes written below
    // must leave the track unset.
    return note.source.part && *note.source.part == kAccompanimentSource && !note.source.track;
}

std::optional<ChordSymbol> accompaniedSymbol(const std::string& label) {
    std::optional<ChordSymbol> chord = parseChordSymbol(label);
    // A chord without a root gives nothing to place a bass on, so it is treated like unreadable
    // text.
    if (chord && !chord->root) chord.reset();
    return chord;
}

bool isLeadSheet(const Project& project) {
    const auto& labels = project.labels.get();
    bool symbols =
        std::any_of(labels.begin(), labels.end(), [](const Label& l) { return accompaniedSymbol(l.text).has_value(); });
    // Notes with no hand set yet do not count as left-hand notes, nor do skipped ones.
    return symbols && std::none_of(project.notes.begin(), project.notes.end(), [](const Note& n) {
               return n.hand == Hand::L && !n.isSkipped() && !isAccompaniment(n);
           });
}

std::vector<Label> unaccompaniedLabels(const Project& project) {
    std::vector<Label> left;
    if (std::none_of(project.notes.begin(), project.notes.end(), isAccompaniment)) return left;
    for (const Label& label : project.labels.get())
        if (!accompaniedSymbol(label.text)) left.push_back(label);
    return left;
}

namespace {

struct Symbol {
    Tick tick = 0;
    std::optional<ChordSymbol> chord;  // none: unreadable, nothing sounds while it lasts
};

enum class Beat { Bass, Chord };

// One moment at which the left hand may strike. The list of slots stays ascending by tick, which
// the binary search and the length cut below depend on.
struct Slot {
    Tick tick = 0;
    Tick length = 0;  // its beat
    Beat beat = Beat::Bass;
    AccompanyStyle style = AccompanyStyle::March;  // of its bar, never auto
};

AccompanyStyle styleFor(AccompanyStyle style, const TimeSignature& ts) {
    if (style != AccompanyStyle::Auto) return style;
    // Tested before the compound rule, so 3/8 is a waltz; 6/8 goes on to compound, and 6/4 ends as
    // a march.
    if (ts.num == 3) return AccompanyStyle::Waltz;
    if (ts.den == 8 && ts.num % 3 == 0 && ts.num > 3) return AccompanyStyle::Compound;
    return AccompanyStyle::March;
}

// The beats of one bar in the style: a beat is 1/den of a whole note.
void slotsOfBar(Tick start, Tick end, const TimeSignature& ts, int ppq, AccompanyStyle style, std::vector<Slot>& out) {
    // At 960 ticks a quarter, x/8 gives 3840 / 8 = 480. The lower bounds prevent a division by
    // zero and a beat of 0, with which the loop would never end.
    const Tick beat = std::max<Tick>(1, ppq * 4 / std::max(1, ts.den));
    // Counts from the bar line, so every style opens each bar with a bass; a march in 5/4
    // therefore has basses on beats 1, 3 and 5 and again on the next 1.
    int index = 0;
    for (Tick t = start; t < end; t += beat, ++index) {
        Beat kind = Beat::Chord;
        switch (style) {
            case AccompanyStyle::Waltz:
            case AccompanyStyle::Compound:
                kind = index % 3 == 0 ? Beat::Bass : Beat::Chord;
                break;
            case AccompanyStyle::Ballad:
                kind = index == 0 ? Beat::Bass : Beat::Chord;
                break;
            case AccompanyStyle::Bass:
            case AccompanyStyle::March:
            case AccompanyStyle::Auto:
                kind = index % 2 == 0 ? Beat::Bass : Beat::Chord;
                break;
        }
        if (style == AccompanyStyle::Bass && kind == Beat::Chord) continue;
        // The last beat is cut at the bar line when the bar is no whole number of beats.
        out.push_back({t, std::min(beat, end - t), kind, style});
    }
}

// The written pitch of a bass: in the octave from E2, below every chord, as
// Stradella basses are written.
int bassPitch(int pitchClass) { return 40 + pitchClassOf(pitchClass - 40); }

// The pitches a chord button of the instrument's Stradella mode sounds; on
// an instrument without one, each tone the lowest from G3 up.
std::vector<int> chordPitches(const Keyboard& left, const std::string& mode, Role role, int root) {
    // Falls through to the computed pitches when there is no such button or it has no sound.
    if (std::optional<std::size_t> button = nearestToMiddle(left, mode, role, root))
        if (const ButtonSound* sound = left.mode(mode)->soundAt(*button)) return sound->pitches;
    // Each tone lands in 55 to 66, so the chord may be inverted: C major gives 60, 64, 55, sorted
    // to 55, 60, 64.
    std::vector<int> out;
    for (const auto& [r, intervals] : kChordButtons)
        if (r == role)
            for (int interval : intervals) out.push_back(55 + pitchClassOf(root + interval - 55));
    std::sort(out.begin(), out.end());
    return out;
}

std::string stradellaMode(const Keyboard& left) {
    for (const Mode& mode : left.modes())
        if (mode.hasChordButtons()) return mode.id;
    return {};
}

Tick pieceEnd(const Project& p) {
    Tick end = 0;
    for (const Note& n : p.notes) end = std::max(end, n.end());
    // One tick past the label, because the range ends exclusively: a label at or after the end of
    // the last note would otherwise fall outside it.
    for (const Label& l : p.labels.get()) end = std::max(end, l.tick + 1);
    return end;
}

TimeSignature metreAt(const Project& p, Tick tick) {
    std::ptrdiff_t i = lastAtOrBefore(p.timeSignatures.get(), tick);
    // Before the first time signature, 4/4 is in force.
    return i >= 0 ? p.timeSignatures[static_cast<std::size_t>(i)] : TimeSignature{0, 4, 4};
}

}  // namespace

namespace unarranged {

Accompaniment accompany(const ProjectPtr& project, const AccompanyOptions& options) {
    Accompaniment result;
    result.project = project;
    const Project& p = *project;
    const Tick pieceLength = pieceEnd(p);
    // An end beyond the music is pulled back to it, so no beats are written after the piece.
    const Tick end = std::min(options.to.value_or(pieceLength), pieceLength);
    const Tick from = std::max<Tick>(0, options.from);

    // The symbols in force over the range: the last label before it too.
    std::vector<Label> labels = p.labels.get();
    // Labels at the same tick keep their order in the list, and the later one decides the symbol
    // below.
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.tick < b.tick; });
    std::vector<Symbol> symbols;
    bool any = false;
    for (const Label& label : labels) {
        if (label.tick >= end) break;
        std::optional<ChordSymbol> chord = accompaniedSymbol(label.text);
        // Labels before the range only carry their chord into it; they are neither reported nor
        // enough to make the range count as having symbols.
        if (label.tick >= from) {
            any = true;
            if (!chord) result.unreadable.push_back(label);
        }
        // One symbol per tick keeps the ticks strictly rising, so every symbol lasts at least one
        // tick.
        if (!symbols.empty() && symbols.back().tick == label.tick)
            symbols.back().chord = chord;
        else
            symbols.push_back({label.tick, chord});
    }
    // Leaves before any note is dropped, so an accompaniment already in the range stays.
    if (!any) {
        result.noSymbols = true;
        return result;
    }

    // The beats of the bars over the range, and every symbol's start a bass.
    std::vector<Slot> slots;
    // Starts at the bar line at or before `from`, so that the pattern is counted from the bar;
    // slots before the range are passed over when writing.
    Tick barStart = barStartTick(barBeatOf(from, p.ppq, p.timeSignatures.get()).bar, p.ppq, p.timeSignatures.get());
    while (barStart < end) {
        Tick bar = barBeatOf(barStart, p.ppq, p.timeSignatures.get()).bar;
        Tick barEnd = barStartTick(bar + 1, p.ppq, p.timeSignatures.get());
        // Without progress the loop would not end.
        if (barEnd <= barStart) break;
        TimeSignature ts = metreAt(p, barStart);
        slotsOfBar(barStart, barEnd, ts, p.ppq, styleFor(options.style, ts), slots);
        barStart = barEnd;
    }
    for (const Symbol& s : symbols)
        if (s.tick >= from && s.tick < end) {
            // In 4/4 with 960-tick beats, a symbol at 1440 finds the slot at 1920 and goes in
            // before it with length 480; the loop below then cuts the slot at 960 to 480 as well.
            auto at = std::lower_bound(slots.begin(), slots.end(), s.tick,
                                       [](const Slot& slot, Tick t) { return slot.tick < t; });
            if (at != slots.end() && at->tick == s.tick) {
                at->beat = Beat::Bass;
            } else {
                Tick length = at != slots.end() ? at->tick - s.tick : end - s.tick;
                // Each bar opens with a slot, so the one before a symbol inside a bar belongs to
                // that same bar.
                AccompanyStyle style = at != slots.begin() ? std::prev(at)->style : AccompanyStyle::March;
                slots.insert(at, {s.tick, std::max<Tick>(1, length), Beat::Bass, style});
            }
        }
    // A slot cut short by a symbol that starts inside it.
    for (std::size_t i = 0; i + 1 < slots.size(); ++i)
        slots[i].length = std::min(slots[i].length, slots[i + 1].tick - slots[i].tick);

    // Keep every note but the accompaniment written in the range before.
    std::vector<Note> notes;
    notes.reserve(p.notes.size() + slots.size() * 3);
    // The start decides: an accompaniment note that begins before the range stays even if it
    // sounds into it.
    for (const Note& n : p.notes)
        if (!isAccompaniment(n) || n.tick < from || n.tick >= end) notes.push_back(n);
    const std::size_t kept = notes.size();
    int nextId = nextNoteId(p);
    static const Keyboard kNoKeyboard;
    const Keyboard& left = p.instrument ? p.instrument->leftHand : kNoKeyboard;
    const std::string mode = stradellaMode(left);
    SourceRef source;
    source.part = kAccompanimentSource;
    // With 960 ticks a quarter, a `dur` of 60 is raised to 120, but 50 ticks before `end` it
    // becomes 50.
    auto write = [&](Tick tick, Tick dur, int pitch) {
        Note n;
        n.id = nextId++;
        n.tick = tick;
        // Never past the end of the music or of the range: what follows it
        // is kept as it was.
        n.dur = std::min(std::max<Tick>(p.ppq / 8, dur), std::max<Tick>(1, end - tick));
        n.pitch = pitch;
        n.source = source;
        n.hand = Hand::L;
        notes.push_back(std::move(n));
    };

    // Moves forward along with the slots, since both lists ascend by tick.
    std::size_t symbol = 0;
    int basses = 0;  // basses since the symbol started
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        if (slot.tick < from || slot.tick >= end) continue;
        bool starts = false;
        // May pass several symbols at once, as when the range starts long after the first label.
        while (symbol + 1 < symbols.size() && symbols[symbol + 1].tick <= slot.tick) {
            ++symbol;
            starts = true;
        }
        if (starts) basses = 0;
        // Silent before the first symbol and while an unreadable one lasts.
        if (symbols.empty() || symbols[symbol].tick > slot.tick || !symbols[symbol].chord) continue;
        const ChordSymbol& chord = *symbols[symbol].chord;
        const StradellaChoice choice = stradellaChoice(chord);
        const Tick next = symbol + 1 < symbols.size() ? std::min(symbols[symbol + 1].tick, end) : end;
        // A detached 960-tick beat sounds for 480, and never less than an eighth of a quarter.
        Tick length = options.legato ? slot.length : std::max<Tick>(p.ppq / 8, slot.length / 2);
        if (slot.beat == Beat::Bass) {
            // The fifth on every other bass of a symbol that lasts; a slash bass stays.
            bool fifth = options.alternate && !chord.bass && basses % 2 == 1;
            // The fifth may lie below the root: for C the root is 48, and 0 + 7 folds to 43.
            write(slot.tick, length, bassPitch(choice.bass + (fifth ? 7 : 0)));
            ++basses;
            // A ballad's chord comes on the next beat and holds to the next
            // symbol; with the bass when the symbol lasts only this beat.
            if (slot.style == AccompanyStyle::Ballad && choice.chordRole && basses == 1) {
                // For a 960-tick beat, a symbol lasting 3840 gets its chord on tick 960 of it,
                // held for 2880; one lasting 960 gets both at once. Only its first bass brings a
                // chord, which then sounds through the later ones.
                Tick chordAt = slot.tick + slot.length < next ? slot.tick + slot.length : slot.tick;
                for (int pitch : chordPitches(left, mode, *choice.chordRole, choice.chordRoot))
                    write(chordAt, next - chordAt, pitch);
            }
        } else if (choice.chordRole && slot.style != AccompanyStyle::Ballad) {
            for (int pitch : chordPitches(left, mode, *choice.chordRole, choice.chordRoot))
                write(slot.tick, length, pitch);
        }
    }
    result.notes = static_cast<int>(notes.size() - kept);
    // Nothing written and nothing dropped: the caller's pointer goes back. If old notes were
    // dropped, the project has changed even with none written.
    if (result.notes == 0 && kept == p.notes.size()) return result;
    // The kept notes come first in the list, so they stay ahead of new ones at the same tick and
    // pitch.
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.pitch < b.pitch;
    });
    Project changed = p;
    changed.notes = NoteList(std::move(notes));
    result.project = std::make_shared<const Project>(std::move(changed));
    return result;
}

}  // namespace unarranged

Accompaniment accompany(const ProjectPtr& project, const AccompanyOptions& options) {
    Accompaniment result = unarranged::accompany(project, options);
    // `finishEdit` may give back the old pointer; `notes` still tells how many were written.
    result.project = finishEdit(project, result.project, Rearrange::Yes);
    return result;
}

}  // namespace plivora
