/*
 * Turns the current selection into what the side panel shows and turns the panel's commands into
 * project edits. Both directions start from the same ordered list of selected notes, so the tick,
 * hand and range that a command writes to are the ones the summary displays. Commands on notes
 * pass ids to an edit operation, while those on bellows, labels and dynamics pass ticks taken from
 * the summary. The edit's result goes to state.applyEdit. The register editor works apart from the
 * selection, from the state's register bar.
 */
#include "editor/view_models/selection_panel_model.h"

#include <algorithm>

#include "base/text.h"
#include "edit/editing.h"
#include "instrument/display_name.h"
#include "instrument/names.h"
#include "notation/key_spelling.h"
#include "project/bars.h"
#include "project/ornament_expansion.h"

namespace plivora {

namespace {

// Later names are replaced by one ellipsis: 13 selected notes give twelve names and " …".
constexpr std::size_t kNamedPitches = 12;

// Collects by walking the project's notes, so a selected id without a note drops out. The pointers
// lead into the project's own list, so use them before an edit is applied. Notes with equal tick
// and pitch keep their project order.
std::vector<const Note*> selectedNotes(const EditorState& state) {
    std::vector<const Note*> notes;
    if (!state.project()) return notes;
    for (const Note& n : state.project()->notes)
        if (state.selection().count(n.id)) notes.push_back(&n);
    std::stable_sort(notes.begin(), notes.end(), [](const Note* a, const Note* b) {
        return a->tick != b->tick ? a->tick < b->tick : a->pitch < b->pitch;
    });
    return notes;
}

// The emptiness test matters because std::all_of is true for an empty range, which would show
// buttons as on with nothing selected.
template <class Pred>
bool all(const std::vector<const Note*>& notes, Pred pred) {
    return !notes.empty() && std::all_of(notes.begin(), notes.end(), [&](const Note* n) { return pred(*n); });
}

bool has(const Note& n, Articulation mark) {
    return std::find(n.articulations.begin(), n.articulations.end(), mark) != n.articulations.end();
}

// A note without a hand is sorted by pitch: 59 goes to the left, 60 to the right. The summary and
// the label command share this result, so the label read is the label written.
Hand labelHandOf(const Note& first) { return first.hand.value_or(first.pitch < 60 ? Hand::L : Hand::R); }

// The first match in project order wins; no match gives an empty text.
std::string labelAt(const Project& project, Tick tick, Hand hand) {
    for (const Label& l : project.labels)
        if (l.tick == tick && l.hand == hand) return l.text;
    return {};
}

// Lowers the parts after the first, so that the joined text reads as one phrase with a single
// leading capital.
std::string capitalised(const std::string& text, bool lower) { return lower ? lowerCaseText(text) : text; }

// Describes one group only, that of the earliest selected note with an origin, even when the
// selection spans several. A grace part comes before the ornament's name.
std::optional<SelectionSummary::Ornament> ornamentOf(const EditorState& state, const std::vector<const Note*>& notes) {
    auto withOrigin = std::find_if(notes.begin(), notes.end(), [](const Note* n) { return n->origin != nullptr; });
    if (withOrigin == notes.end()) return std::nullopt;
    const Origin& origin = *(*withOrigin)->origin;
    const Translator& t = state.translator();
    SelectionSummary::Ornament o;
    o.group = origin.group;
    std::vector<std::string> parts;
    if (origin.graces) parts.push_back(t.text("ornament.grace"));
    if (origin.ornament) parts.push_back(t.text("ornament." + std::string(toString(origin.ornament->kind))));
    for (std::size_t i = 0; i < parts.size(); ++i) o.text += (i ? " + " : "") + capitalised(parts[i], i > 0);
    o.folded = origin.collapsed.value_or(false);
    // Counts the group's notes in the whole project, not just the selected ones, so selecting 1
    // note of a 12-note group still shows 12.
    int count = 0;
    for (const Note& n : state.project()->notes)
        if (n.origin && n.origin->group == origin.group) ++count;
    o.text +=
        " · " + (o.folded ? t.text("ornamentFolded") : t.text("ornamentNotes", {{"count", std::to_string(count)}}));
    o.hasOrnament = origin.ornament.has_value();
    if (origin.ornament) {
        std::string_view current = currentVariant(*origin.ornament);
        const auto& variants = ornamentVariants();
        // The index in this list is what changeSelectionOrnament takes back as its variant. It
        // stays 0 when no id matches.
        for (std::size_t i = 0; i < variants.size(); ++i)
            if (variants[i].id == current) o.variant = static_cast<int>(i);
    }
    return o;
}

// The key the score writes at a tick: the project's signatures, or the key
// the music suggests when it has none.
int fifthsForSpelling(const Project& project, Tick tick) {
    if (project.keySignatures && !project.keySignatures->empty()) return fifthsAt(*project.keySignatures, 0, tick);
    std::vector<WeightedPitches> items;
    // Without signatures the tick plays no part: one key is detected from the whole project, with
    // notes weighted by their length and bracketed ones left out.
    for (const Note& n : project.notes)
        if (!n.ghost) items.push_back({{n.pitch}, n.dur});
    return detectKey(items);
}

// Keeps the order by tick, then pitch. An empty selection gives an empty list, which the commands
// on ids pass on as it is.
std::vector<int> selectedIds(const EditorState& state) {
    std::vector<int> ids;
    for (const Note* n : selectedNotes(state)) ids.push_back(n->id);
    return ids;
}

// Reads the project afresh from the state, so after an edit it finds the notes that now carry the
// group. Needs an open project.
void selectGroup(EditorState& state, const std::string& group) {
    std::vector<int> ids;
    for (const Note& n : state.project()->notes)
        if (n.origin && n.origin->group == group) ids.push_back(n.id);
    state.select(ids, SelectMode::Replace);
}

}  // namespace

// With no selected note it returns the defaults, where ids is empty and firstTick is 0. Commands
// that write at a tick must therefore test ids before they use firstTick.
SelectionSummary summarizeSelection(const EditorState& state) {
    SelectionSummary s;
    std::vector<const Note*> notes = selectedNotes(state);
    if (notes.empty()) return s;
    const Project& project = *state.project();
    // The earliest note, and the lowest of those that start together; it settles the bar and beat,
    // the label and the marks shown.
    const Note& first = *notes.front();
    s.firstTick = first.tick;
    for (const Note* n : notes) {
        s.ids.push_back(n->id);
        s.rangeEnd = std::max(s.rangeEnd, n->end());
        if (n->assignment && n->assignment->locked) ++s.locked;
        if (n->isSkipped()) ++s.skipped;
    }
    for (std::size_t i = 0; i < notes.size() && i < kNamedPitches; ++i)
        s.pitches += (i ? " " : "") + pitchName(notes[i]->pitch, state.prefs().octaves, state.prefs().names);
    if (notes.size() > kNamedPitches) s.pitches += " …";
    BarBeat at = barBeatOf(first.tick, project.ppq, project.timeSignatures);
    s.pitches += " · " + state.translator().text("barBeat",
                                                 {{"bar", std::to_string(at.bar)}, {"beat", std::to_string(at.beat)}});
    // A note without a hand counts for neither side, so one such note turns both buttons off, even
    // though labelHandOf would place it by pitch.
    s.allRight = all(notes, [](const Note& n) { return n.hand == Hand::R; });
    s.allLeft = all(notes, [](const Note& n) { return n.hand == Hand::L; });
    // Finger f sits at index f - 1, so finger 1 is fingers[0]. One unassigned note keeps all five
    // off.
    for (int f = 1; f <= 5; ++f)
        s.fingers[static_cast<std::size_t>(f - 1)] =
            all(notes, [f](const Note& n) { return n.assignment && n.assignment->finger == f; });
    s.allStaccato = all(notes, [](const Note& n) { return has(n, Articulation::Staccato); });
    s.allAccent = all(notes, [](const Note& n) { return has(n, Articulation::Accent); });
    s.allGhost = all(notes, [](const Note& n) { return n.ghost; });
    // Only a mark exactly at the first tick counts; one still in effect from earlier does not
    // light a button.
    for (const BellowsMark& m : project.bellows)
        if (m.tick == first.tick) (m.dir == BellowsDirection::Push ? s.push : s.pull) = true;
    s.labelHand = labelHandOf(first);
    s.label = labelAt(project, first.tick, s.labelHand);
    // Hairpins are passed over here, and if several levels share the tick the last one in project
    // order is shown.
    for (const DynamicMark& d : project.dynamics)
        if (!d.isHairpin() && d.tick == first.tick) s.level = d.mark;
    s.ornament = ornamentOf(state, notes);
    return s;
}

std::optional<RegisterEditor> registerEditorOf(const EditorState& state) {
    if (!state.registerBar() || !state.project()) return std::nullopt;
    const Project& project = *state.project();
    const RegisterBar& bar = *state.registerBar();
    const std::string& language = state.translator().language();
    RegisterEditor editor;
    editor.tick = barStartTick(bar.bar, project.ppq, project.timeSignatures);
    editor.heading = state.translator().text(bar.hand == Hand::R ? "registerRight" : "registerLeft",
                                             {{"bar", std::to_string(bar.bar)}});
    const auto& changes = bar.hand == Hand::R ? project.registers->right : project.registers->left;
    for (const RegisterChange& c : changes)
        if (c.tick == editor.tick) editor.chosen = c.registerId;
    // Asks one tick before the bar, so that a change set at the bar itself is not taken for the
    // register it replaces. For a bar starting at tick 3840 the question is put at 3839.
    const Register& before = registerInForce(project, bar.hand, editor.tick - 1);
    editor.keep = state.translator().text("registerKeep", {{"name", displayName(before.name, language)}});
    const RegisterSet& set = registersOf(*project.instrument);
    for (const Register& r : bar.hand == Hand::R ? set.right : set.left)
        editor.registers.emplace_back(r.id, displayName(r.name, language));
    return editor;
}

void setSelectionHand(EditorState& state, Hand hand) {
    state.applyEdit(setHand(state.project(), selectedIds(state), hand));
}

void setSelectionFinger(EditorState& state, int finger) {
    state.applyEdit(setFinger(state.project(), selectedIds(state), finger));
}

void toggleSelectionArticulation(EditorState& state, Articulation mark) {
    state.applyEdit(toggleArticulation(state.project(), selectedIds(state), mark));
}

void toggleSelectionSlur(EditorState& state) { state.applyEdit(toggleSlur(state.project(), selectedIds(state))); }

// Steps each note on from the spelling it has now, worked out from the key at its tick and its own
// alteration. The results are gathered by id first, so the whole selection changes in one edit.
void respellSelection(EditorState& state) {
    const Project& project = *state.project();
    std::map<int, int> alterations;
    for (const Note* n : selectedNotes(state)) {
        Spelling now = spellPitch(n->pitch, fifthsForSpelling(project, n->tick), n->alter);
        alterations[n->id] = nextRespelling(n->pitch, now.alteration);
    }
    state.applyEdit(respell(state.project(), alterations));
}

// A mixed selection gets brackets on all its notes; they are removed only when every selected note
// already has them.
void toggleSelectionBrackets(EditorState& state) {
    bool allGhost = summarizeSelection(state).allGhost;
    state.applyEdit(setBracket(state.project(), selectedIds(state), !allGhost));
}

void setSelectionBellows(EditorState& state, std::optional<BellowsDirection> dir) {
    SelectionSummary s = summarizeSelection(state);
    // Without this test an empty selection would write at the default tick 0.
    if (!s.ids.empty()) state.applyEdit(setBellows(state.project(), s.firstTick, dir));
}

void setSelectionLabel(EditorState& state, const std::optional<std::string>& text) {
    SelectionSummary s = summarizeSelection(state);
    if (s.ids.empty()) return;
    std::optional<std::string> label;
    // Trims before cutting, so outer spaces do not use up the limit: " Cmaj7sus4 " becomes
    // "Cmaj7sus". Text of spaces alone becomes an empty label, which is still passed on as a text
    // and not as none.
    if (text) label = utf8Prefix(std::string(trimText(*text)), kMaxLabelLength);
    state.applyEdit(setLabel(state.project(), s.firstTick, s.labelHand, label));
}

void setSelectionLevel(EditorState& state, const std::string& mark) {
    SelectionSummary s = summarizeSelection(state);
    if (!s.ids.empty()) state.applyEdit(setDynamicLevel(state.project(), s.firstTick, mark));
}

// The hairpin runs from the earliest start to the latest end, which may belong to a note other
// than the last to start.
void setSelectionHairpin(EditorState& state, const std::string& mark) {
    SelectionSummary s = summarizeSelection(state);
    if (!s.ids.empty()) state.applyEdit(setHairpin(state.project(), s.firstTick, s.rangeEnd, mark));
}

void clearSelectionDynamics(EditorState& state) {
    SelectionSummary s = summarizeSelection(state);
    if (!s.ids.empty()) state.applyEdit(clearDynamics(state.project(), s.firstTick, s.rangeEnd));
}

void releaseSelection(EditorState& state) { state.applyEdit(releaseNotes(state.project(), selectedIds(state))); }

void skipSelection(EditorState& state, bool skipped) {
    state.applyEdit(setSkipped(state.project(), selectedIds(state), skipped));
}

void selectOrnamentGroup(EditorState& state) {
    if (auto o = summarizeSelection(state).ornament) selectGroup(state, o->group);
}

// The summary holds its own copy of the group name, so the name outlives the edit. Selecting by
// group must come after applyEdit, because the notes of the group may then be different ones.
void foldSelectionOrnament(EditorState& state) {
    auto o = summarizeSelection(state).ornament;
    if (!o) return;
    state.applyEdit(foldOrnament(state.project(), o->group, !o->folded));
    selectGroup(state, o->group);
}

// The variant is an index into ornamentVariants(), and one outside the list is ignored. The group
// is selected again afterwards, as in folding.
void changeSelectionOrnament(EditorState& state, int variant) {
    auto o = summarizeSelection(state).ornament;
    const auto& variants = ornamentVariants();
    if (!o || variant < 0 || variant >= static_cast<int>(variants.size())) return;
    state.applyEdit(changeOrnament(state.project(), o->group, variants[static_cast<std::size_t>(variant)].ornament));
    selectGroup(state, o->group);
}

// Takes the tick from the editor, so the change lands where the panel reads its chosen entry. An
// editor exists only when a register bar is set, which the access to its hand relies on.
void setBarRegister(EditorState& state, const std::optional<std::string>& registerId) {
    std::optional<RegisterEditor> editor = registerEditorOf(state);
    if (editor)
        state.applyEdit(setRegisterFromBar(state.project(), state.registerBar()->hand, editor->tick, registerId));
}

}  // namespace plivora
