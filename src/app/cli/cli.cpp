/*
 * Decides whether the arguments are a command or a file for the editor, and runs the command.
 * isCommand answers the first question without printing anything. run then picks the command by
 * the first word and hands it the whole argument list, so a command finds its own arguments from
 * index 1. Usage mistakes print the usage text and give exit code 2; failures thrown as exceptions
 * come back to run, which prints one line and returns 1.
 */
#include "app/cli/cli.h"

#include <filesystem>
#include <ostream>

#include "app/cli/check_command.h"
#include "app/cli/convert_command.h"
#include "base/error.h"
#include "instrument/instrument.h"
#include "instrument/instrument_file.h"

namespace plivora::cli {

namespace {

// These words count as commands even when a file of that name exists in the current folder. The
// list only serves isCommand; run has its own branch for each word, so a new command has to be
// added in both places.
const std::vector<std::string>& commandNames() {
    static const std::vector<std::string> names{"instrument", "convert", "check"};
    return names;
}

bool isCommandName(const std::string& word) {
    for (const auto& name : commandNames())
        if (name == word) return true;
    return false;
}

int usageError(std::ostream& err, const std::string& problem) {
    err << "plivora: " << problem << "\n" << usage();
    return kExitUsage;
}

// Prints no usage text, since the command was well formed and only its work failed.
int fail(std::ostream& err, const Error& e) {
    err << "plivora: " << e.code() << ": " << e.detail() << "\n";
    return kExitFailure;
}

int instrumentCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The count includes the command word itself, so 2 means exactly one id.
    if (args.size() != 2) return usageError(err, "instrument takes one instrument id");
    InstrumentPtr instrument = builtInInstrument(args[1]);
    if (!instrument) {
        std::string ids;
        // Joins the known ids with ", ", with no separator before the first, so the message shows
        // what could have been typed.
        for (const auto& built : builtInInstruments()) ids += (ids.empty() ? "" : ", ") + built->id;
        return fail(err,
                    Error("unknown-instrument", "no built-in instrument \"" + args[1] + "\" (known: " + ids + ")"));
    }
    out << writeInstrument(*instrument) << "\n";
    return kExitOk;
}

}  // namespace

std::string usage() {
    return "usage: plivora [--lang CODE] [FILE]\n"
           "                                 open the editor, with FILE if given; --lang starts it in\n"
           "                                 that language (uk, en, cs, de, es, fi, fr, it, pl, pt-BR,\n"
           "                                 sl, sr) without storing the choice\n"
           "       plivora convert INPUT OUTPUT [--instrument ID] [--left-system auto|ready|free]\n"
           "                       [--title T] [--composer C] [--variant ID]... [--playable]\n"
           "                                 import INPUT (.mid, .midi, .musicxml, .xml, .mxl, .mscx, .mscz,\n"
           "                                 .ly through LilyPond) or open it (.accproj), arrange it,\n"
           "                                 and save it as OUTPUT: a project (.accproj), a player\n"
           "                                 file (.accplay, which needs a title and a composer), the\n"
           "                                 engraved score (.pdf), the score as MusicXML (.musicxml), or\n"
           "                                 its sound (.wav or .flac)\n"
           "                       [--bits 16|24] [--room]\n"
           "                                 for .wav and .flac: 16 bits (dithered, the default) or 24;\n"
           "                                 the instrument in a small room (off by default)\n"
           "                       [--layout engraved|screen] [--staff-size MM] [--fingers] [--buttons]\n"
           "                                 for .pdf and .musicxml: spaced as engravers do or as on\n"
           "                                 screen, the staff height, finger numbers, the right\n"
           "                                 hand's button rows (button accordions, PDF only)\n"
           "                       [--accompany auto|march|waltz|compound|ballad|bass|none]\n"
           "                                 first write a Stradella left hand from the chord symbols\n"
           "       plivora convert INPUT... --to DIR --format pdf|musicxml|accproj|accplay|wav|flac [options]\n"
           "                                 convert many files into DIR, each named as its input, over\n"
           "                                 all cores, the options above applying to every file; a line\n"
           "                                 per file and a summary; exit 1 when any failed\n"
           "       plivora check INPUT [--instrument ID] [--playable] [--accompany STYLE]\n"
           "                                 list the issues of the arrangement; exit 3 when it has errors\n"
           "                                 --playable: first thin the arrangement until its hands can\n"
           "                                 play it (shortening, then skipping notes), as Make playable\n"
           "       plivora instrument ID     print the instrument.json of a built-in instrument\n"
           "       plivora --version         print the version\n";
}

bool isCommand(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    // The editor takes at most one file, so two or more arguments can only be a command.
    if (args.size() > 1) return true;
    const std::string& word = args.front();
    // The empty test must come first, because front() needs at least one character.
    if (word.empty() || word.front() == '-' || isCommandName(word)) return true;
    // One argument: a file for the editor when it looks like one.
    std::error_code ec;
    // "song.mid" has a dot and goes to the editor even when it does not exist. "convrt" has none,
    // so unless a file has that name it counts as a command and run reports it as unknown. With
    // the error code passed, a failing lookup gives false instead of throwing, and the word is
    // then taken as a command.
    return word.find('.') == std::string::npos && !std::filesystem::exists(word, ec);
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "no command given");
    const std::string& command = args.front();
    try {
        if (command == "--version" || command == "-v") {
            // The count is checked here, whereas --help ignores further arguments.
            if (args.size() != 1) return usageError(err, "--version takes no arguments");
            out << "plivora " << PLIVORA_VERSION << "\n";
            return kExitOk;
        }
        if (command == "--help" || command == "-h") {
            out << usage();
            return kExitOk;
        }
        if (command == "instrument") return instrumentCommand(args, out, err);
        if (command == "convert") return convertCommand(args, out, err);
        if (command == "check") return checkCommand(args, out, err);
    } catch (const Error& e) {
        return fail(err, e);
    } catch (const std::exception& e) {
        // Standard exceptions carry no code of their own, so they are printed under "failed", in
        // the same "plivora: CODE: DETAIL" form as the others.
        return fail(err, Error("failed", e.what()));
    }
    // Reached only when no branch above matched. An empty word is possible here, so it is tested
    // before front() and reported as an unknown command.
    if (!command.empty() && command.front() == '-') return usageError(err, "unknown option " + command);
    return usageError(err, "unknown command " + command);
}

}  // namespace plivora::cli
