/*
 * Turns a command-line input into an opened document, and runs the accompaniment and make-playable
 * steps on its project. The instrument id is resolved before the file is read, so an unknown id
 * fails without the file being touched. The two steps return the resulting project and write their
 * reports to the `err` stream they are given, apart from the result.
 */
#include "app/cli/open_input.h"

#include "app/platform/lilypond_runner.h"

#include <ostream>
#include "base/error.h"
#include "edit/hand_operations.h"
#include "edit/switch_instrument.h"
#include "editor/workflows/file_access.h"
#include "editor/workflows/make_playable.h"
#include "io/file_io.h"
#include "project/bars.h"

namespace plivora::cli {

InstrumentPtr chooseInstrument(const std::string& id) {
    // An empty id means none was named. The built-in list has to hold at least one instrument for
    // this.
    if (id.empty()) return builtInInstruments().front();
    if (InstrumentPtr instrument = builtInInstrument(id)) return instrument;
    std::string ids;
    // The separator goes before each id but the first, so ids a, b and c are listed as "a, b, c".
    for (const auto& built : builtInInstruments()) ids += (ids.empty() ? "" : ", ") + built->id;
    throw Error("unknown-instrument", "no built-in instrument \"" + id + "\" (known: " + ids + ")");
}

namespace {

OpenedDocument openFile(const std::string& input, const InstrumentPtr& instrument, LeftSystem leftSystem,
                        std::ostream& err) {
    Bytes bytes = readWholeFile(input);
    OpenRequest request;
    request.name = fileNameOf(input);
    request.path = input;
    request.bytes = bytes;
    request.instrument = instrument;
    request.leftSystem = leftSystem;
    request.hands = HandsChoice::Automatic;
    // The editor's LilyPond runner, waited for here: there is no window to keep alive.
    request.runLilyPond = [&err](const std::string& path) {
        app::LilyPondRun run;
        run.path = path;
        run.timeLimit = app::lilypondTimeLimit();
        LilyPondResult result = app::runLilyPond(run);
        // A reason is filled in only for a run without the sandbox. The result goes back
        // unchanged, so the warning does not stop the import.
        if (!result.unsandboxedReason.empty())
            err << "plivora: warning: LilyPond ran without its sandbox, with your full rights: "
                << result.unsandboxedReason << "\n";
        return result;
    };
    return openDocument(request);
}

}  // namespace

OpenedDocument openInput(const std::string& input, const std::string& instrumentId,
                         std::optional<LeftSystem> leftSystem, std::ostream& err) {
    InstrumentPtr instrument = chooseInstrument(instrumentId);
    // Only the opening is wrapped, so an unknown instrument is reported without the file's name. A
    // failure here with detail "bad header" on a.mid would read "a.mid: bad header".
    OpenedDocument document =
        aboutFile(input, [&] { return openFile(input, instrument, leftSystem.value_or(LeftSystem::Auto), err); });
    if (!document.imported) {
        // The id is tested, not `instrument`, which is set even when nobody asked for one; testing
        // that would switch every project file to the first built-in instrument.
        if (!instrumentId.empty()) document.project = switchInstrument(document.project, instrument);
        if (leftSystem) document.project = setLeftSystem(document.project, *leftSystem);
    }
    return document;
}

ProjectPtr playableWithReport(const ProjectPtr& project, std::ostream& err) {
    PlayableResult result = makePlayable(project);
    const PlayableReport& r = result.report;
    err << "plivora: made playable: " << r.shortened << " notes shortened, " << r.skipped << " skipped, " << r.moved
        << " moved by an octave; errors " << r.errorsBefore << " -> " << r.errorsAfter << "\n";
    return result.project;
}

std::optional<std::optional<AccompanyStyle>> accompanyOption(std::string_view value) {
    // The inner type is spelled out because a bare std::nullopt would empty the outer optional,
    // and "none" would then read as an unknown word.
    if (value == "none") return std::optional<AccompanyStyle>();
    if (std::optional<AccompanyStyle> style = enumFromName<AccompanyStyle>(value)) return style;
    return std::nullopt;
}

ProjectPtr accompaniedWithReport(const ProjectPtr& project, AccompanyStyle style, std::ostream& err) {
    AccompanyOptions options;
    options.style = style;
    Accompaniment a = accompany(project, options);
    if (a.noSymbols) err << "plivora: warning: No chord symbols to accompany.\n";
    for (const Label& label : a.unreadable) {
        // Labels are placed by tick; the user is told the bar instead.
        BarBeat at = barBeatOf(label.tick, project->ppq, project->timeSignatures);
        err << "plivora: warning: bar " << at.bar << ": \"" << label.text
            << "\" is no chord symbol Plivora can read; it is left out\n";
    }
    if (!a.noSymbols) err << "plivora: accompanied: " << a.notes << " notes\n";
    return a.project;
}

}  // namespace plivora::cli
