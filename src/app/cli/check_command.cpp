/*
 * Prints the issues of an arrangement as tab-separated lines with a summary, and turns the error
 * count into the exit code. The arguments are read to the end first, so a usage mistake stops the
 * command before the input is opened. The opened project may then get a written left hand and be
 * thinned, and the check runs on that result, not on the file as it was.
 */
#include "app/cli/check_command.h"

#include <ostream>

#include "app/cli/cli.h"
#include "app/cli/open_input.h"
#include "app/i18n/translations.h"
#include "editor/state/derived_data.h"
#include "project/bars.h"

namespace plivora::cli {

int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string input;
    std::string instrumentId;
    bool playable = false;
    std::optional<AccompanyStyle> accompaniment;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--accompany") {
            // Two layers: the outer optional is empty when the value is missing or not recognised,
            // which is a usage error. A recognised word may still give an empty inner optional,
            // and then no left hand is written.
            std::optional<std::optional<AccompanyStyle>> style =
                i + 1 < args.size() ? accompanyOption(args[i + 1]) : std::nullopt;
            if (!style) {
                err << "plivora: --accompany takes auto, march, waltz, compound, ballad, bass or none\n" << usage();
                return kExitUsage;
            }
            accompaniment = *style;
            ++i;
        } else if (args[i] == "--instrument") {
            if (i + 1 >= args.size()) {
                err << "plivora: --instrument needs a value\n" << usage();
                return kExitUsage;
            }
            instrumentId = args[++i];
        } else if (args[i] == "--playable") {
            playable = true;
        } else if (!args[i].empty() && args[i].front() == '-' && args[i] != "-") {
            // A lone "-" passes as the input name rather than as an option.
            err << "plivora: unknown option " << args[i] << "\n" << usage();
            return kExitUsage;
        } else if (input.empty()) {
            input = args[i];
        } else {
            err << "plivora: check takes one input file\n" << usage();
            return kExitUsage;
        }
    }
    // Also reached when the only input given was an empty string.
    if (input.empty()) {
        err << "plivora: check takes one input file\n" << usage();
        return kExitUsage;
    }

    OpenedDocument document = openInput(input, instrumentId, std::nullopt, err);
    // The left hand is written before the thinning, so that the thinning also covers the notes it
    // adds.
    if (accompaniment) document.project = accompaniedWithReport(document.project, *accompaniment, err);
    if (playable) document.project = playableWithReport(document.project, err);
    const Project& project = *document.project;
    Translator translator = app::loadTranslations();
    ProjectChecks checks = checkProject(project);
    for (const ShownIssue& issue : checks.issues) {
        BarBeat at = barBeatOf(issue.tick, project.ppq, project.timeSignatures);
        out << translator.text("barBeat", {{"bar", std::to_string(at.bar)}, {"beat", std::to_string(at.beat)}}) << '\t'
            << toString(issue.level) << '\t' << issue.code << '\t'
            << translator.textOr("issue." + issue.code, issue.code) << '\n';
    }
    out << translator.text("summary", {{"notes", std::to_string(project.notes.size())},
                                       {"errors", std::to_string(checks.counts.errors)}})
        << '\n';
    // Issues of other levels are listed too, but leave the exit code at 0.
    return checks.counts.errors > 0 ? kExitHasErrors : kExitOk;
}

}  // namespace plivora::cli
