#include "app/cli/convert_command.h"

#include <map>
#include <optional>
#include <ostream>

#include "app/cli/audio_export.h"
#include "app/cli/cli.h"
#include "app/cli/open_input.h"
#include "app/cli/score_export.h"
#include "app/i18n/translations.h"
#include "base/error.h"
#include "base/text.h"
#include "edit/mark_operations.h"
#include "editor/derived_data.h"
#include "editor/file_access.h"
#include "editor/player_export.h"
#include "import/import_file.h"
#include "instrument/display_name.h"
#include "io/file_io.h"
#include "io/xml_document.h"
#include "project/project_file.h"

namespace plivora::cli {

namespace {

struct ConvertOptions {
    std::string input;
    std::string output;
    std::string instrumentId;
    std::optional<LeftSystem> leftSystem;  // as the file has it, or "auto" for an import
    std::optional<std::string> title;
    std::optional<std::string> composer;
    std::vector<std::string> variants;
    bool playable = false;
    // Print settings for .pdf and .musicxml, over the project's own.
    std::optional<PrintLayout> layout;
    std::optional<double> staffSizeMm;
    bool fingers = false;
    bool buttonRows = false;
    std::optional<AccompanyStyle> accompaniment;
    int bits = 16;      // of a sound file
    bool room = false;  // a sound file plays in a small room
};

// Fills `options`, or returns the usage problem.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, ConvertOptions& options) {
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--instrument" || arg == "--left-system" || arg == "--title" || arg == "--composer" ||
            arg == "--variant" || arg == "--layout" || arg == "--staff-size" || arg == "--accompany" ||
            arg == "--bits") {
            if (i + 1 >= args.size()) return arg + " needs a value";
            const std::string& value = args[++i];
            if (arg == "--accompany") {
                std::optional<std::optional<AccompanyStyle>> style = accompanyOption(value);
                if (!style) return "--accompany takes auto, march, waltz, compound, ballad, bass or none";
                options.accompaniment = *style;
            } else if (arg == "--layout") {
                options.layout = enumFromName<PrintLayout>(value);
                if (!options.layout) return "--layout takes engraved or screen";
            } else if (arg == "--staff-size") {
                std::optional<double> mm = parseNumber(value);
                if (!mm || *mm < PrintSettings::kMinStaffSizeMm || *mm > PrintSettings::kMaxStaffSizeMm)
                    return "--staff-size takes millimetres from 3 to 12";
                options.staffSizeMm = *mm;
            } else if (arg == "--bits") {
                if (value != "16" && value != "24") return "--bits takes 16 or 24";
                options.bits = value == "16" ? 16 : 24;
            } else if (arg == "--instrument")
                options.instrumentId = value;
            else if (arg == "--title")
                options.title = value;
            else if (arg == "--composer")
                options.composer = value;
            else if (arg == "--variant")
                options.variants.push_back(value);
            else {
                std::optional<LeftSystem> system = enumFromName<LeftSystem>(value);
                if (!system || *system == LeftSystem::Manual) return "--left-system takes auto, ready or free";
                options.leftSystem = *system;
            }
        } else if (arg == "--room") {
            options.room = true;
        } else if (arg == "--playable") {
            options.playable = true;
        } else if (arg == "--fingers") {
            options.fingers = true;
        } else if (arg == "--buttons") {
            options.buttonRows = true;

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

// The title and composer given on the command line replace the file's.
ProjectPtr withScoreInfo(const ProjectPtr& project, const ConvertOptions& options) {
    if (!options.title && !options.composer) return project;
    auto changed = std::make_shared<Project>(*project);
    if (options.title) changed->meta.title = LocalizedName::both(std::string(trimText(*options.title)));
    if (options.composer) {
        std::string composer(trimText(*options.composer));
        if (composer.empty())
            changed->meta.composer.reset();
        else
            changed->meta.composer = composer;
    }
    return changed;
}

ProjectPtr withVariants(const ProjectPtr& project, const std::vector<std::string>& ids) {
    ProjectPtr result = project;
    for (const std::string& id : ids) {
        chooseInstrument(id);  // an unknown id is an error, not silently dropped
        const auto& existing = result->variants;
        bool present = existing && std::find(existing->begin(), existing->end(), id) != existing->end();
        if (!present) result = togglePlayerVariant(result, id);
    }
    return result;
}

// The project's print settings with the command line's on top.
PrintSettings printSettings(const Project& project, const ConvertOptions& options) {
    PrintSettings settings = project.print.value_or(PrintSettings{});
    if (options.layout) settings.layout = *options.layout;
    if (options.staffSizeMm) settings.staffSizeMm = *options.staffSizeMm;
    settings.fingers = settings.fingers || options.fingers;
    settings.buttonRows = settings.buttonRows || options.buttonRows;
    return settings;
}

[[noreturn]] void incompleteInfo(const std::vector<MissingInfo>& missing, const Project& project) {
    bool title = std::find(missing.begin(), missing.end(), MissingInfo::Title) != missing.end();
    bool composer = std::find(missing.begin(), missing.end(), MissingInfo::Composer) != missing.end();
    std::string problem;
    const std::string* current = project.meta.title.find("en");
    if (title && current && !current->empty())
        problem = "the title \"" + *current + "\" only names the instrument; give the piece's title with --title";
    else if (title)
        problem = "the title is missing; give it with --title";
    if (composer)
        problem += std::string(problem.empty() ? "" : ", and ") + "the composer is missing; give it with --composer";
    throw Error("incomplete-info", problem + " (write \"Folk song\" or \"Author unknown\" when there is none)");
}

// The player file, or a typed failure that leaves OUTPUT alone.
Bytes playerFile(const ProjectPtr& project, std::ostream& err) {
    if (auto missing = missingScoreInfo(*project, "en"); !missing.empty()) incompleteInfo(missing, *project);
    Translator translator = app::loadTranslations();
    ProjectDerived derived = deriveFromProject(*project);
    std::map<std::string, InstrumentPtr> catalogue;
    for (const auto& instrument : builtInInstruments()) catalogue.emplace(instrument->id, instrument);
    PlayerExport exported = exportForPlayer(project, derived.player, catalogue);
    if (exported.validationErrors > 0)
        throw Error("export-errors",
                    translator.text("error.export", {{"count", std::to_string(exported.validationErrors)}}));
    if (!exported.failedVariants.empty()) {
        std::string names;
        for (const std::string& id : exported.failedVariants)
            names += (names.empty() ? "" : ", ") + displayName(catalogue.at(id)->name, "en");
        err << "plivora: warning: " << translator.text("variantsError", {{"names", names}}) << "\n";
    }
    return std::move(exported.bytes);
}

}  // namespace

int convertCommand(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err) {
    ConvertOptions options;
    if (std::optional<std::string> problem = parseOptions(args, options)) {
        err << "plivora: " << *problem << "\n" << usage();
        return kExitUsage;
    }
    std::string outputKind = extensionOf(fileNameOf(options.output));
    std::optional<AudioFileFormat> audio = audioFileFormat(outputKind);
    if (outputKind != "accproj" && outputKind != "accplay" && outputKind != "musicxml" && outputKind != "pdf" && !audio)
        throw Error("unsupported", options.output + ": cannot write \"." + outputKind + "\" files");

    OpenedDocument document = openInput(options.input, options.instrumentId, options.leftSystem, err);
    // What goes wrong from here on is about the piece, so the message names its file.
    ProjectPtr project = aboutFile(options.input, [&] {
        ProjectPtr p = document.project;
        if (options.accompaniment) p = accompaniedWithReport(p, *options.accompaniment, err);
        if (options.playable) p = playableWithReport(p, err);
        return withVariants(withScoreInfo(p, options), options.variants);
    });
    if (audio) {
        // Written as it is rendered; the piece's own faults come before the file is touched.
        PreparedAudio prepared = aboutFile(options.input, [&] { return prepareAudio(*project, err); });
        aboutFile(options.output, [&] {
            writeAudioFile(prepared, {*audio, options.bits, options.room}, options.output);
        });
        return kExitOk;
    }
    Bytes bytes = aboutFile(options.input, [&] {
        return outputKind == "accproj" ? writeProject(*project)
               : outputKind == "musicxml"
                   ? musicXmlFile(*project, document.name, "en", printSettings(*project, options))
               : outputKind == "pdf" ? pdfFile(*project, document.name, "en", printSettings(*project, options))
                                     : playerFile(project, err);
    });
    aboutFile(options.output, [&] { writeFileAtomically(options.output, bytes); });
    return kExitOk;
}

}  // namespace plivora::cli
