#include "app/cli/convert_command.h"

#include <optional>
#include <ostream>

#include "app/cli/cli.h"
#include "app/platform/lilypond_runner.h"
#include "base/error.h"
#include "editor/file_access.h"
#include "editor/open_flow.h"
#include "import/import_file.h"
#include "instrument/instrument.h"
#include "io/file_io.h"
#include "project/project_file.h"

namespace plivora::cli {

namespace {

struct ConvertOptions {
    std::string input;
    std::string output;
    std::string instrumentId;
    LeftSystem leftSystem = LeftSystem::Auto;
};

// Fills `options`, or returns the usage problem.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, ConvertOptions& options) {
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--instrument" || arg == "--left-system") {
            if (i + 1 >= args.size()) return arg + " needs a value";
            const std::string& value = args[++i];
            if (arg == "--instrument") {
                options.instrumentId = value;
            } else {
                std::optional<LeftSystem> system = parseLeftSystem(value);
                if (!system || *system == LeftSystem::Manual) return "--left-system takes auto, ready or free";
                options.leftSystem = *system;
            }
        } else if (!arg.empty() && arg.front() == '-' && arg != "-") {
            return "unknown option " + arg;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return "convert takes an input and an output file";
    options.input = files[0];
    options.output = files[1];
    return std::nullopt;
}

InstrumentPtr chooseInstrument(const std::string& id) {
    // Without --instrument, the instrument the editor starts with.
    if (id.empty()) return builtInInstruments().front();
    InstrumentPtr instrument = builtInInstrument(id);
    if (instrument) return instrument;
    std::string ids;
    for (const auto& built : builtInInstruments()) ids += (ids.empty() ? "" : ", ") + built->id;
    throw Error("unknown-instrument", "no built-in instrument \"" + id + "\" (known: " + ids + ")");
}

}  // namespace

int convertCommand(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err) {
    ConvertOptions options;
    if (std::optional<std::string> problem = parseOptions(args, options)) {
        err << "plivora: " << *problem << "\n" << usage();
        return kExitUsage;
    }
    std::string outputKind = extensionOf(fileNameOf(options.output));
    if (outputKind != "accproj") throw Error("unsupported", "cannot write \"." + outputKind + "\" files");

    InstrumentPtr instrument = chooseInstrument(options.instrumentId);
    Bytes input = readWholeFile(options.input);
    OpenRequest request;
    request.name = fileNameOf(options.input);
    request.path = options.input;
    request.bytes = input;
    request.instrument = instrument;
    request.leftSystem = options.leftSystem;
    request.hands = HandsChoice::Automatic;
    // The editor's LilyPond runner, waited for here: no window to keep alive.
    request.runLilyPond = [](const std::string& path) {
        app::LilyPondRun run;
        run.path = path;
        run.timeLimit = app::lilypondTimeLimit();
        return app::runLilyPond(run);
    };
    OpenedDocument document = openDocument(request);

    Bytes bytes = writeProject(*document.project);
    writeFileAtomically(options.output, bytes);
    return kExitOk;
}

}  // namespace plivora::cli
