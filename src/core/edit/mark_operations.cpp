/*
 * Applies edits of marks, curves, registers and score settings by copying the project, changing
 * the copy and handing it on through changed(). The input project is never written to, and several
 * edits return its own pointer when a check finds nothing to do. Edits of dynamics pass through
 * withDynamics, which sorts the marks and rebuilds the volume curve from them, whereas
 * setExpression writes that same curve directly, so whichever ran last determines it. Bellows
 * marks, register changes and dynamics are sorted again after an edit because new entries are
 * appended at the end.
 */
#include "edit/mark_operations.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "base/text.h"
#include "edit/edit_result.h"
#include "instrument/registers.h"
#include "project/dynamics.h"

namespace plivora {

namespace {

// The project before the edit goes along with the edited copy; an early `return project` in an
// operation bypasses this step.
ProjectPtr changed(const ProjectPtr& before, Project p) { return finishEdit(before, std::move(p), Rearrange::No); }

// Stable, so entries that share a tick keep the order they had.
template <class T>
void sortByTick(std::vector<T>& list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.tick < b.tick; });
}

// Adding a mark the note already has leaves no duplicate, so a partly marked selection can be
// passed through as a whole.
std::vector<Articulation> withMark(std::vector<Articulation> marks, Articulation mark) {
    if (std::find(marks.begin(), marks.end(), mark) == marks.end()) marks.push_back(mark);
    // staccato before accent, as files write them
    std::sort(marks.begin(), marks.end());
    return marks;
}

}  // namespace

// Returns positions in project.notes, not ids, so they hold only while that list keeps its order.
// Unknown ids yield nothing, and an id given twice yields one position because the set merges it.
std::vector<std::size_t> selectedInOrder(const Project& project, const std::vector<int>& ids) {
    std::set<int> wanted(ids.begin(), ids.end());
    std::vector<std::size_t> indexes;
    std::size_t i = 0;
    for (const Note& note : project.notes) {
        if (wanted.count(note.id)) indexes.push_back(i);
        ++i;
    }
    std::stable_sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
        const Note& x = project.notes[a];
        const Note& y = project.notes[b];
        return x.tick != y.tick ? x.tick < y.tick : x.pitch < y.pitch;
    });
    return indexes;
}

ProjectPtr toggleArticulation(const ProjectPtr& project, const std::vector<int>& ids, Articulation mark) {
    std::vector<std::size_t> selected = selectedInOrder(*project, ids);
    if (selected.empty()) return project;
    // The mark is removed only if every selected note has it. With three notes of which two are
    // staccato, the first toggle makes all three staccato and the second clears them.
    bool allHave = std::all_of(selected.begin(), selected.end(), [&](std::size_t i) {
        const auto& marks = project->notes[i].articulations;
        return std::find(marks.begin(), marks.end(), mark) != marks.end();
    });
    Project p = *project;
    // The indexes were found in *project but fit the copy too, since its notes have not been
    // changed in between.
    NoteList::Editor notes(p.notes);
    for (std::size_t i : selected) {
        Note& note = notes.mut(i);
        if (allHave)
            note.articulations.erase(std::remove(note.articulations.begin(), note.articulations.end(), mark),
                                     note.articulations.end());
        else
            note.articulations = withMark(note.articulations, mark);
    }
    p.notes = notes.finish();
    return changed(project, std::move(p));
}

ProjectPtr toggleSlur(const ProjectPtr& project, const std::vector<int>& ids) {
    std::vector<std::size_t> selected = selectedInOrder(*project, ids);
    std::stable_sort(selected.begin(), selected.end(), [&](std::size_t a, std::size_t b) {
        const Note& x = project->notes[a];
        const Note& y = project->notes[b];
        return x.tick != y.tick ? x.tick < y.tick : x.pitch > y.pitch;
    });
    if (selected.size() < 2) return project;
    const Note& first = project->notes[selected.front()];
    const Note& last = project->notes[selected.back()];
    // A slur has to span two different ticks, so a single chord gives none, however many notes it
    // has.
    if (first.tick == last.tick) return project;
    Slur slur{first.id, last.id};
    Project p = *project;
    auto& slurs = p.slurs.mut();
    // Only a slur equal to this one is taken away; one that merely overlaps the selection stays,
    // and the new one is added beside it.
    auto existing = std::find(slurs.begin(), slurs.end(), slur);
    if (existing != slurs.end())
        slurs.erase(existing);
    else
        slurs.push_back(slur);
    return changed(project, std::move(p));
}

// Maps note ids to alterations. Values are limited to two steps either way, so 3 is stored as 2;
// ids without a note are skipped, and if none matches the original pointer comes back.
ProjectPtr respell(const ProjectPtr& project, const std::map<int, int>& alterations) {
    if (alterations.empty()) return project;
    Project p = *project;
    NoteList::Editor notes(p.notes);
    bool any = false;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        auto it = alterations.find(notes[i].id);
        if (it == alterations.end()) continue;
        notes.mut(i).alter = std::clamp(it->second, -2, 2);
        any = true;
    }
    if (!any) return project;
    p.notes = notes.finish();
    return changed(project, std::move(p));
}

// Keeps at most one mark at this tick: whatever stands there goes first, then the new direction
// takes its place. Passing no direction therefore removes the mark.
ProjectPtr setBellows(const ProjectPtr& project, Tick tick, std::optional<BellowsDirection> dir) {
    Project p = *project;
    auto& marks = p.bellows.mut();
    marks.erase(std::remove_if(marks.begin(), marks.end(), [tick](const BellowsMark& m) { return m.tick == tick; }),
                marks.end());
    if (dir) marks.push_back({tick, *dir});
    sortByTick(marks);
    return changed(project, std::move(p));
}

ProjectPtr setExpression(const ProjectPtr& project, const std::vector<ExpressionEdit>& points) {
    // Ordered before rounding, so that of two edits that round to one tick
    // the later one remains.
    std::vector<ExpressionEdit> sorted;
    // Must happen before sorting and rounding: NaN breaks the ordering the sort relies on, and
    // llround has no meaningful result for NaN or infinity.
    for (const ExpressionEdit& e : points)
        if (std::isfinite(e.tick) && std::isfinite(e.value)) sorted.push_back(e);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ExpressionEdit& a, const ExpressionEdit& b) { return a.tick < b.tick; });
    std::vector<ExpressionPoint> curve;
    // Rounded first, then limited: tick -3.6 becomes -4 and then 0, and a value of 1.4 becomes
    // 1.0. Values below kMinCurveValue are raised to it.
    for (const ExpressionEdit& e : sorted)
        curve.push_back({std::max<Tick>(0, static_cast<Tick>(std::llround(e.tick))),
                         std::clamp(e.value, kMinCurveValue, 1.0), e.shape});
    Project p = *project;
    p.expression = settledCurve(std::move(curve));
    return changed(project, std::move(p));
}

// Replaces the change at this tick in one hand's list, then thins out that whole list so that no
// change repeats the register already in force.
ProjectPtr setRegisterFromBar(const ProjectPtr& project, Hand hand, Tick tick,
                              const std::optional<std::string>& registerId) {
    Project p = *project;
    RegisterChanges& registers = p.registers.mut();
    std::vector<RegisterChange>& list = hand == Hand::R ? registers.right : registers.left;
    list.erase(std::remove_if(list.begin(), list.end(), [tick](const RegisterChange& c) { return c.tick == tick; }),
               list.end());
    if (registerId) list.push_back({tick, *registerId});
    sortByTick(list);
    // Before its first change a hand plays its first register, so a first
    // change to that register repeats it as much as any later one does.
    std::optional<std::string> inForce;
    // Without an instrument, or with no registers for this hand, inForce stays empty. The first
    // change is then kept, because an id never equals an empty optional.
    if (project->instrument) {
        const RegisterSet& set = registersOf(*project->instrument);
        const std::vector<Register>& own = hand == Hand::R ? set.right : set.left;
        if (!own.empty()) inForce = own.front().id;
    }
    std::vector<RegisterChange> kept;
    // The whole list is checked because an edit can make a later change redundant. If the first
    // register is A, with B at 1920 and A at 3840, removing B leaves an A that repeats the opening
    // register, so it is dropped too.
    for (const RegisterChange& c : list)
        if (c.registerId != inForce) {
            kept.push_back(c);
            inForce = c.registerId;
        }
    list = std::move(kept);
    return changed(project, std::move(p));
}

namespace {

// Tries the requested language, then English, then the first entry, and gives null only for a name
// without entries. The pointer leads into `name` and is valid only as long as that is.
const std::string* localized(const LocalizedName& name, const std::string& language) {
    if (const std::string* own = name.find(language)) return own;
    if (const std::string* en = name.find("en")) return en;
    if (!name.empty()) return &name.entries().front().second;
    return nullptr;
}

// Looks at the first point alone, so it relies on the tempo list being in tick order. A first
// point later than tick 0 does not count.
std::optional<double> tempoAtZero(const Project& project) {
    if (!project.tempo.empty() && project.tempo[0].tick == 0) return project.tempo[0].bpm;
    return std::nullopt;
}

// Stores a cleared text field as absent; scoreInfoOf turns absent back into an empty string.
std::optional<std::string> nonEmpty(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

}  // namespace

ScoreInfo scoreInfoOf(const Project& project, const std::string& language) {
    ScoreInfo info;
    if (const std::string* title = localized(project.meta.title, language)) info.title = *title;
    info.subtitle = project.meta.subtitle.value_or("");
    info.composer = project.meta.composer.value_or("");
    info.copyright = project.meta.copyright.value_or("");
    // A written tempo mark wins over the number. Without one the text is the bpm at tick 0,
    // rounded, or 120 if no point lies there.
    if (project.meta.tempoMark)
        info.tempoText = *project.meta.tempoMark;
    else
        info.tempoText = std::to_string(std::llround(tempoAtZero(project).value_or(120)));
    return info;
}

// Takes the fields in the form scoreInfoOf gives them. The title replaces the whole localized
// name, not just the entry of the language that was shown.
ProjectPtr applyScoreInfo(const ProjectPtr& project, const ScoreInfo& info) {
    Project p = *project;
    std::string title(trimText(info.title));
    p.meta.title = LocalizedName::both(title);
    p.meta.subtitle = nonEmpty(trimText(info.subtitle));
    p.meta.composer = nonEmpty(trimText(info.composer));
    p.meta.copyright = nonEmpty(trimText(info.copyright));
    p.meta.tempoMark = nonEmpty(trimText(info.tempoText));

    // Starts from the present opening tempo, so a text that yields no bpm changes the written mark
    // but not the speed.
    double bpm = tempoAtZero(*project).value_or(120);
    if (auto mark = parseTempoMark(info.tempoText); mark.bpm) bpm = *mark.bpm;
    // Rebuilds the list with exactly one point at tick 0. With 100 at 0 and 80 at 1920, a text
    // parsed as 120 gives 120 at 0 and leaves 80 at 1920.
    std::vector<TempoPoint> tempo{{0, bpm}};
    for (const TempoPoint& t : project->tempo.get())
        if (t.tick > 0) tempo.push_back(t);
    p.tempo = std::move(tempo);
    return changed(project, std::move(p));
}

namespace {

// The order matters: the curve is derived from the sorted marks, and must be computed before
// `marks` is moved into the project.
ProjectPtr withDynamics(const ProjectPtr& project, std::vector<DynamicMark> marks) {
    std::stable_sort(marks.begin(), marks.end(),
                     [](const DynamicMark& a, const DynamicMark& b) { return a.tick < b.tick; });
    Project p = *project;
    std::vector<ExpressionPoint> curve = expressionFromDynamics(marks);
    // The curve is never stored empty; without any points from the marks it is one constant step,
    // at the default value of ExpressionEdit.
    if (curve.empty()) curve.push_back({0, 0.67, CurveShape::Step});
    p.dynamics = std::move(marks);
    p.expression = std::move(curve);
    return changed(project, std::move(p));
}

}  // namespace

// Replaces the level mark at exactly this tick and leaves hairpins alone, even one that starts
// here. A mark without a known level changes nothing.
ProjectPtr setDynamicLevel(const ProjectPtr& project, Tick from, const std::string& mark) {
    if (!markLevel(mark)) return project;
    std::vector<DynamicMark> marks;
    for (const DynamicMark& d : project->dynamics.get())
        if (d.isHairpin() || d.tick != from) marks.push_back(d);
    marks.push_back({from, mark, std::nullopt});
    return withDynamics(project, std::move(marks));
}

// A new hairpin replaces the ones it overlaps, while touching ends are allowed: for a new one from
// 960 to 1920, an old one from 0 to 960 stays but one from 0 to 961 goes. Level marks within the
// range stay.
ProjectPtr setHairpin(const ProjectPtr& project, Tick from, Tick to, const std::string& mark) {
    if ((mark != "cresc" && mark != "dim") || to <= from) return project;
    std::vector<DynamicMark> marks;
    for (const DynamicMark& d : project->dynamics.get())
        if (!d.isHairpin() || *d.end <= from || d.tick >= to) marks.push_back(d);
    marks.push_back({from, mark, to});
    return withDynamics(project, std::move(marks));
}

// A mark is judged by its start tick alone, and `to` itself is excluded. A hairpin that begins
// before `from` stays whole even if it reaches into the range.
ProjectPtr clearDynamics(const ProjectPtr& project, Tick from, Tick to) {
    std::vector<DynamicMark> marks;
    for (const DynamicMark& d : project->dynamics.get())
        if (d.tick < from || d.tick >= to) marks.push_back(d);
    // Returning here also preserves a manually edited curve, which withDynamics would overwrite.
    if (marks.size() == project->dynamics.size()) return project;
    return withDynamics(project, std::move(marks));
}

ProjectPtr setChordNotes(const ProjectPtr& project, std::optional<ChordNotes> chordNotes) {
    if (project->chordNotes == chordNotes) return project;
    Project p = *project;
    p.chordNotes = chordNotes;
    return changed(project, std::move(p));
}

// An absent list counts as empty, and an emptied list is stored as absent, so toggling one id
// twice on a project without variants restores its state.
ProjectPtr togglePlayerVariant(const ProjectPtr& project, const std::string& instrumentId) {
    Project p = *project;
    std::vector<std::string> variants = p.variants.value_or(std::vector<std::string>{});
    auto it = std::find(variants.begin(), variants.end(), instrumentId);
    if (it != variants.end())
        variants.erase(it);
    else
        variants.push_back(instrumentId);
    if (variants.empty())
        p.variants.reset();
    else
        p.variants = std::move(variants);
    return changed(project, std::move(p));
}

// Missing settings compare as the defaults, so choosing the defaults where none are stored is no
// edit.
ProjectPtr setPrintSettings(const ProjectPtr& project, const PrintSettings& settings) {
    if (project->print.value_or(PrintSettings{}) == settings) return project;
    Project p = *project;
    // Defaults are not stored, so files of pieces never set up for print stay as they were.
    p.print = settings == PrintSettings{} ? std::nullopt : std::optional<PrintSettings>(settings);
    return changed(project, std::move(p));
}

}  // namespace plivora
