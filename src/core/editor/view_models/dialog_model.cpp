/*
 * Turns the editor state and a project into plain rows, texts and flags that the dialogs can lay
 * out, and takes a fingering choice back as a changed set of values. The source rows join two
 * projects: names and resulting hands come from the preview, note counts and ranges from the
 * project pending in the dialog. Fingering rows and fingering choices go through one shared table,
 * so an index read from a row means the same when it is written back. The score-info functions
 * share one test for a title that only names the instrument, applied to the trimmed, lower-cased
 * title. Results are returned by value and the state is only read.
 */
#include "editor/view_models/dialog_model.h"

#include <algorithm>
#include <functional>

#include "base/text.h"
#include "edit/accompany.h"
#include "edit/mark_operations.h"
#include "editor/state/derived_data.h"
#include "export/player_export.h"
#include "instrument/display_name.h"
#include "instrument/names.h"

namespace plivora {

namespace {

// Falls back from the source's own name to its track number, and then to its part id, which may be
// an empty text.
std::string sourceName(const EditorState& state, const Source& source, const std::vector<Source>& all) {
    const Translator& t = state.translator();
    std::string name = source.name;
    if (name.empty()) {
        if (source.track)
            name = t.text("sources.track", {{"n", std::to_string(*source.track)}});
        else
            name = t.text("sources.part", {{"id", source.part.value_or("")}});
    }
    // The count includes the source itself, so more than one means another source has the same
    // part. The check of source.part comes first because two empty optionals compare equal, and
    // sources without a part would otherwise all seem to share one.
    bool sharedPart = source.part && std::count_if(all.begin(), all.end(),
                                                   [&](const Source& other) { return other.part == source.part; }) > 1;
    if (sharedPart) name += " — " + t.text("sources.staff", {{"n", std::to_string(source.staff.value_or(1))}});
    return name;
}

// Collects the hands in the order in which the preview's notes first use them, so notes for L, R,
// L give left and then right. Skipped notes and notes without a hand add nothing, and a source
// left with no hand at all reads as skipped.
std::string resultOf(const EditorState& state, const Project& preview, const std::string& key) {
    const Translator& t = state.translator();
    std::vector<Hand> hands;
    for (const Note& n : preview.notes) {
        if (n.isSkipped() || sourceKey(n.source) != key || !n.hand) continue;
        if (std::find(hands.begin(), hands.end(), *n.hand) == hands.end()) hands.push_back(*n.hand);
    }
    if (hands.empty()) return t.text("sources.resultSkip");
    std::string text;
    for (Hand h : hands)
        text += (text.empty() ? "" : " + ") + t.text(h == Hand::R ? "sources.resultR" : "sources.resultL");
    return text;
}

// The int passed to set and returned by get is both an index into values and the number of the
// enumerator, so the texts must stand in the enum's own order.
struct PreferenceDef {
    const char* key;
    std::vector<std::string> values;
    std::function<int(const ResolvedFingering&)> get;
    std::function<void(ResolvedFingering&, int)> set;
};

// Captures the member pointer in both lambdas and hides the enum type behind int, which lets
// fields of different enum types stand in one table.
template <class Enum>
PreferenceDef def(const char* key, std::vector<std::string> values, Enum ResolvedFingering::*field) {
    return {key, std::move(values), [field](const ResolvedFingering& r) { return static_cast<int>(r.*field); },
            [field](ResolvedFingering& r, int v) { r.*field = static_cast<Enum>(v); }};
}

// In the dialog's order; the values in the order of each enum.
const std::vector<PreferenceDef>& preferenceDefs() {
    // The two rows about repeated notes and basses list the same words in opposite order, so an
    // index from one must not be reused for the other.
    static const std::vector<PreferenceDef> defs{
        def("rowFingers", {"strict", "prefer", "off"}, &ResolvedFingering::rowFingers),
        def("thumb", {"rare", "sometimes", "free"}, &ResolvedFingering::thumb),
        def("auxRows", {"avoid", "when-helpful"}, &ResolvedFingering::auxRows),
        def("fifth", {"normal", "avoid"}, &ResolvedFingering::fifth),
        def("repeatedNotes", {"change", "same"}, &ResolvedFingering::repeatedNotes),
        def("repeatedBasses", {"same", "change"}, &ResolvedFingering::repeatedBasses),
        def("written", {"file", "auto"}, &ResolvedFingering::written),
    };
    return defs;
}

}  // namespace

// Needs the Sources dialog to be the open one, because the pending project is read through it.
// Rows follow the order of the preview's sources.
std::vector<SourceRow> sourceRows(const EditorState& state, const Project& preview,
                                  const std::map<std::string, SourceHand>& choices) {
    std::vector<SourceRow> rows;
    const std::vector<Source>& sources = preview.sources.get();
    for (const Source& source : sources) {
        SourceRow row;
        row.key = source.key;
        row.name = sourceName(state, source, sources);
        int count = 0;
        // Both starting values lie outside 0 to 127, so the first note in that range replaces
        // them: pitches 60, 67, 64 end with low 60 and high 67. They are read only when the count
        // is above zero.
        int low = 128, high = -1;
        for (const Note& n : state.dialogAs<dialog::Sources>()->project->notes) {
            if (sourceKey(n.source) != source.key) continue;
            ++count;
            low = std::min(low, n.pitch);
            high = std::max(high, n.pitch);
        }
        row.notes = std::to_string(count) + " · ";
        if (count > 0)
            row.notes += pitchName(low, state.prefs().octaves, state.prefs().names) + "–" +
                         pitchName(high, state.prefs().octaves, state.prefs().names);
        // A source without an entry in the choices is shown as Auto.
        auto chosen = choices.find(source.key);
        row.choice = chosen != choices.end() ? chosen->second : SourceHand::Auto;
        row.result = resultOf(state, preview, source.key);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Each count becomes a text of its own first and is then put into the sentence of the key. Only
// errors set the flag: no errors and 3 warnings give false.
PreviewSummary issueSummary(const EditorState& state, const Project& arranged, std::string_view key) {
    // The same checks as the issue list of the opened project: the
    // arrangement's issues and the player file's.
    IssueCounts counts = checkProject(arranged).counts;
    const int errors = counts.errors, warnings = counts.warnings;
    const Translator& t = state.translator();
    return {
        t.text(key, {{"errors", t.count("counts.errors", errors)}, {"warnings", t.count("counts.warnings", warnings)}}),
        errors > 0};
}

PreviewSummary previewSummary(const EditorState& state, const Project& preview) {
    return issueSummary(state, preview, "sources.summary");
}

bool offersAccompaniment(const Project& preview) { return isLeadSheet(preview); }

// Rows that do not apply are returned too, with shown set to false, so their current values are
// kept. Without an instrument the right hand counts as not chromatic.
std::vector<PreferenceRow> fingeringRows(const Project& project, const ResolvedFingering& values) {
    const bool chromatic = project.instrument && project.instrument->rightHand.kind() == KeyboardKind::Chromatic;
    const bool written =
        std::any_of(project.notes.begin(), project.notes.end(), [](const Note& n) { return n.fingering.has_value(); });
    std::vector<PreferenceRow> rows;
    for (const PreferenceDef& d : preferenceDefs()) {
        std::string key = d.key;
        // The row for written fingerings needs at least one note that carries one; the rows about
        // finger rows, thumb and auxiliary rows need a chromatic right hand.
        bool shown = key == "written"                                              ? written
                     : (key == "rowFingers" || key == "thumb" || key == "auxRows") ? chromatic
                                                                                   : true;
        rows.push_back({key, d.values, d.get(values), shown});
    }
    return rows;
}

// Works on its own copy. An unknown key or an index outside the row's values returns the values
// unchanged: "thumb" has three, so 0 to 2 are taken and 3 is ignored.
ResolvedFingering withFingeringChoice(ResolvedFingering values, const std::string& key, int chosen) {
    for (const PreferenceDef& d : preferenceDefs())
        if (d.key == key && chosen >= 0 && chosen < static_cast<int>(d.values.size())) d.set(values, chosen);
    return values;
}

// The values are passed by position, so this order has to follow FingeringPreferences and not the
// dialog's table, which starts with rowFingers.
FingeringPreferences allPreferences(const ResolvedFingering& v) {
    return {v.thumb, v.auxRows, v.rowFingers, v.fifth, v.repeatedNotes, v.repeatedBasses, v.written};
}

ScoreInfo scoreInfoForDialog(const EditorState& state) {
    if (!state.project()) return {};
    const std::string& language = state.translator().language();
    ScoreInfo info = scoreInfoOf(*state.project(), language);
    // A bare accordion title is what an export asks to replace: the field
    // starts empty, so the required title cannot be confirmed unread.
    if (state.exportAfterInfo() && isBareAccordionTitle(lowerCaseText(trimText(info.title)))) info.title.clear();
    return info;
}

// Gives the general hint unless an export is waiting, a project is open and something is missing
// from its info.
std::string requiredInfoHint(const EditorState& state) {
    const Translator& t = state.translator();
    if (!state.exportAfterInfo() || !state.project()) return t.text("info.requiredHint");
    std::string fields;
    for (MissingInfo missing : missingScoreInfo(*state.project(), t.language()))
        fields += (fields.empty() ? "" : ", ") + t.text(missing == MissingInfo::Title ? "info.title" : "info.composer");
    // Returning here means the remark about a bare title is added only to a hint that already
    // lists missing fields.
    if (fields.empty()) return t.text("info.requiredHint");
    std::string hint = t.text("info.missing", {{"fields", fields}});
    const std::string title(trimText(scoreInfoOf(*state.project(), t.language()).title));
    if (isBareAccordionTitle(lowerCaseText(title))) hint += " " + t.text("info.bareTitle", {{"title", title}});
    return hint;
}

// Judges the info it is given, whether or not an export is waiting, and returns the field keys
// with the title before the composer.
std::vector<std::string> emptyRequiredFields(const ScoreInfo& info) {
    std::vector<std::string> empty;
    // A title that only names the instrument is refused by the export too.
    const std::string title(trimText(info.title));
    if (title.empty() || isBareAccordionTitle(lowerCaseText(title))) empty.push_back("title");
    if (trimText(info.composer).empty()) empty.push_back("composer");
    return empty;
}

}  // namespace plivora
