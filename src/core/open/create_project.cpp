/*
 * Builds a project from an imported score, moving all its ticks from the score's resolution to
 * kPpq. One Scale is made from the score's ppq and handed to helpers that each convert one part.
 * Notes and slurs are tied together only by position: both passes walk the same imported list and
 * number it from 1, so neither may skip or reorder notes alone. The length check comes last
 * because it reads the converted notes and time signatures.
 */
#include "open/create_project.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/error.h"
#include "notation/build_notation.h"
#include "project/dynamics.h"

namespace plivora {

namespace {

// Converts source ticks to kPpq ticks, rounding halves upwards. With 480 ticks per quarter the
// factor is 2, so tick 100.25 becomes 200.5 and then 201.
class Scale {
public:
    explicit Scale(int ppq) : factor_(static_cast<double>(kPpq) / ppq) {}
    Tick operator()(double tick) const { return static_cast<Tick>(std::floor(tick * factor_ + 0.5)); }
    // At least one tick, so that a very short note does not lose its whole length to rounding.
    Tick length(double dur) const { return std::max<Tick>(1, (*this)(dur)); }

private:
    double factor_;
};

// Only `tick` is converted. A type with a second time field needs that one scaled separately, as
// dynamicsOf does with `end`.
template <class T>
std::vector<T> scaled(const std::vector<T>& list, const Scale& scale) {
    std::vector<T> out = list;
    for (T& item : out) item.tick = scale(static_cast<double>(item.tick));
    return out;
}

Meta metaOf(const ImportedScore& imported, const std::optional<std::string>& title) {
    Meta meta;
    meta.title = LocalizedName::both(title.value_or(imported.title.value_or("")));
    meta.subtitle = imported.subtitle;
    meta.composer = imported.composer;
    meta.copyright = imported.copyright;
    meta.tempoMark = imported.tempoText;
    return meta;
}

// Written dynamics win over an imported expression curve; with neither, a single step at tick 0
// holds the default level. The curve is derived from the dynamics in source ticks and scaled
// afterwards.
std::vector<ExpressionPoint> expressionOf(const ImportedScore& imported, const Scale& scale) {
    if (imported.dynamics && !imported.dynamics->empty())
        return scaled(expressionFromDynamics(*imported.dynamics), scale);
    if (!imported.expression.empty()) return scaled(imported.expression, scale);
    return {{0, kDefaultLevel, CurveShape::Step}};
}

RegisterChanges registerChangesOf(const ImportedScore& imported, const Instrument& instrument, const Scale& scale) {
    RegisterChanges changes;
    if (!imported.registrations) return changes;
    const RegisterSet& set = registersOf(instrument);
    for (const Registration& r : *imported.registrations) {
        const std::vector<Register>& list = r.hand == Hand::R ? set.right : set.left;
        const Register* nearest = nearestRegister(list, {r.low, r.middle, r.high});
        // Without a matching register for that hand the mark is dropped, since a change needs a
        // register id.
        if (!nearest) continue;
        (r.hand == Hand::R ? changes.right : changes.left).push_back({scale(static_cast<double>(r.tick)), nearest->id});
    }
    return changes;
}

std::shared_ptr<const Origin> originOf(const ImportedNote& n, const Scale& scale) {
    if (!n.origin) return nullptr;
    // Works on a copy, so the imported origin keeps its source ticks.
    Origin origin = *n.origin;
    origin.written.tick = scale(static_cast<double>(origin.written.tick));
    origin.written.dur = scale.length(static_cast<double>(origin.written.dur));
    return std::make_shared<const Origin>(std::move(origin));
}

NoteList notesOf(const ImportedScore& imported, const Scale& scale) {
    std::vector<Note> notes;
    notes.reserve(imported.notes.size());
    // Notes of one ornament group share one origin, before and after scaling.
    std::map<const Origin*, std::shared_ptr<const Origin>> origins;
    for (std::size_t i = 0; i < imported.notes.size(); ++i) {
        const ImportedNote& n = imported.notes[i];
        Note note;
        note.id = static_cast<int>(i + 1);
        note.tick = scale(n.tick);
        note.dur = scale.length(n.dur);
        note.pitch = n.pitch;
        note.source = n.source;
        note.fingering = n.fingering;
        if (n.tuplet) {
            const WrittenTuplet& t = *n.tuplet;
            const Tick tick = scale(static_cast<double>(t.tick));
            // The length is the difference of two rounded ends, so that neighbouring tuplets still
            // meet. At factor 1.25, a tuplet at tick 1 lasting 1 runs from 1 to 3, giving length
            // 2; scaling the length alone would give 1 and leave a gap before the next tuplet at
            // 3.
            note.tuplet = WrittenTuplet{tick, scale(static_cast<double>(t.tick + t.dur)) - tick, t.actual, t.normal};
            // Rounding can shrink the span to nothing or leave the note's tick outside it; the
            // note then goes on without a tuplet.
            if (note.tuplet->dur < 1 || !note.tuplet->holds(note.tick)) note.tuplet.reset();
        }
        if (n.origin) {
            // Keyed by the address of the imported origin: the first note of a group makes the
            // scaled copy and later ones find it.
            auto [it, added] = origins.try_emplace(n.origin.get());
            if (added) it->second = originOf(n, scale);
            note.origin = it->second;
        }
        note.alter = n.alter;
        note.articulations = n.articulations;
        if (n.ghost) {
            note.ghost = true;
            // Ghost notes get their hand from pitch alone: 59 goes left, 60 goes right.
            note.hand = n.pitch < 60 ? Hand::L : Hand::R;
        }
        notes.push_back(std::move(note));
    }
    return NoteList(std::move(notes));
}

std::vector<DynamicMark> dynamicsOf(const ImportedScore& imported, const Scale& scale) {
    if (!imported.dynamics) return {};
    std::vector<DynamicMark> marks = scaled(*imported.dynamics, scale);
    for (DynamicMark& m : marks)
        if (m.end) m.end = scale(static_cast<double>(*m.end));
    return marks;
}

}  // namespace

Project createProject(const ImportedScore& imported, const InstrumentPtr& instrument,
                      const std::optional<std::string>& title) {
    if (imported.notes.size() > kMaxProjectNotes)
        throw Error("too-large", "the score has more than " + std::to_string(kMaxProjectNotes) + " notes");
    // A missing or negative resolution counts as kPpq, which makes the factor 1 and avoids a
    // division by zero.
    Scale scale(imported.ppq > 0 ? imported.ppq : kPpq);
    Project p;
    p.format = "accproj";
    p.formatVersion = 1;
    p.meta = metaOf(imported, title);
    p.instrument = instrument;
    p.ppq = kPpq;
    p.tempo = startingAtZero(scaled(imported.tempo, scale));
    p.timeSignatures = startingAtZero(scaled(imported.timeSignatures, scale));
    // An empty list is treated like an absent one and leaves the project's default in place.
    if (imported.keySignatures && !imported.keySignatures->empty())
        p.keySignatures = scaled(*imported.keySignatures, scale);
    p.expression = expressionOf(imported, scale);
    p.sources = imported.sources;
    p.registers = registerChangesOf(imported, *instrument, scale);
    p.notes = notesOf(imported, scale);
    if (imported.bellows) p.bellows = scaled(*imported.bellows, scale);
    if (imported.labels) p.labels = scaled(*imported.labels, scale);
    // Takes the unscaled notes: the result holds only ids, so there is nothing to convert.
    p.slurs = pairSlurs(imported.notes);
    p.dynamics = dynamicsOf(imported, scale);
    checkWrittenLength(p);
    return p;
}

void checkWrittenLength(const Project& project) {
    Tick end = 0;
    // The latest end of all notes, because a long early note can outlast the last one.
    for (const Note& n : project.notes) end = std::max(end, n.end());
    std::vector<Bar> bars = buildBars(project.timeSignatures, project.ppq, end);
    if (bars.back().end < end) throw Error("too-large", "the score is too long to be written out");
}

// Keeps a stack of open slurs per voice, so an end closes the most recent start. If notes 1 and 2
// start slurs and 3 and 4 end them, the result is 2 to 3, then 1 to 4. Starts that are never
// closed yield no slur.
std::vector<Slur> pairSlurs(const std::vector<ImportedNote>& notes) {
    struct Open {
        int id;
        double tick;
    };
    std::map<std::string, std::vector<Open>> stacks;
    std::set<std::pair<std::string, double>> closed;
    std::vector<Slur> slurs;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const ImportedNote& n = notes[i];
        if (!n.slurStart && !n.slurEnd) continue;
        int id = static_cast<int>(i + 1);
        const SourceRef& s = n.source;
        // A missing staff or voice counts as 1, so such notes share a stack with those marked 1.
        std::string voice = (s.track ? std::to_string(*s.track) : "") + "|" + s.part.value_or("") + "|" +
                            std::to_string(s.staff.value_or(1)) + "|" + std::to_string(s.voice.value_or(1));
        std::vector<Open>& stack = stacks[voice];
        // Ends are handled before starts, so one note can finish a slur and begin the next. The
        // set lets only one note per voice and tick close a slur, or a chord would also close the
        // outer ones. It is consulted only when a slur is open, so a stray end does not use up the
        // tick.
        if (n.slurEnd && !stack.empty() && closed.insert({voice, n.tick}).second) {
            slurs.push_back({stack.back().id, id});
            stack.pop_back();
        }
        // A further chord note at the same tick adds no second slur; the first one in the list
        // stands for the chord.
        if (n.slurStart && (stack.empty() || stack.back().tick != n.tick)) stack.push_back({id, n.tick});
    }
    std::erase_if(slurs, [](const Slur& s) { return s.to <= s.from; });
    return slurs;
}

}  // namespace plivora
