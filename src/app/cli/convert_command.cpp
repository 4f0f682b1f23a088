/*
 * Converts one input into one output, or many inputs into a folder. parseOptions fills one
 * ConvertOptions, and convertCommand picks the mode by whether a folder was given. Both modes run
 * convertFile, which opens the input, applies the requested changes to the project and writes the
 * kind of file the output's extension names. In a batch, plannedOutputs fixes the output names
 * first, then several threads call convertFile, each filling the outcome of the input it claimed,
 * while one mutex guards the printing. A single conversion lets its errors pass to the caller; a
 * batch turns them into lines of its report.
 */
#include "app/cli/convert_command.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "app/cli/cli.h"
#include "app/cli/open_input.h"
#include "app/i18n/translations.h"
#include "app/platform/sample_resources.h"
#include "base/error.h"
#include "base/text.h"
#include "edit/mark_operations.h"
#include "editor/state/derived_data.h"
#include "editor/workflows/file_access.h"
#include "export/musicxml_file.h"
#include "export/player_export.h"
#include "import/import_file.h"
#include "instrument/display_name.h"
#include "io/file_io.h"
#include "io/xml_document.h"
#include "project/project_file.h"
#include "render/pdf_export.h"

namespace plivora::cli {

namespace {

// Holds either input and output, or inputs with to and format, never both sets after a successful
// parse. The threads of a batch share one instance, so it must not change once the conversions
// start.
struct ConvertOptions {
    std::string input;
    std::string output;
    // Many inputs at once: each is written into the folder `to` in `format`.
    std::vector<std::string> inputs;
    // Set together with format or not at all once parseOptions has succeeded; the batch functions
    // dereference both without testing.
    std::optional<std::string> to;
    std::optional<std::string> format;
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
    // Empty when the option was not given, and also when its word stands for writing no left hand.
    std::optional<AccompanyStyle> accompaniment;
    int bits = 16;      // of a sound file
    bool room = false;  // a sound file plays in a small room
};

// The accepted word becomes the extension of the output, so each one must also be a kind that
// convertFile can write.
bool isBatchFormat(const std::string& format) {
    static const std::set<std::string> formats{"pdf", "musicxml", "accproj", "accplay", "wav", "flac"};
    return formats.count(format) != 0;
}

// Fills `options`, or returns the usage problem.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, ConvertOptions& options) {
    std::vector<std::string> files;
    // Index 0 is the command word itself.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--instrument" || arg == "--left-system" || arg == "--title" || arg == "--composer" ||
            arg == "--variant" || arg == "--layout" || arg == "--staff-size" || arg == "--accompany" ||
            arg == "--bits" || arg == "--to" || arg == "--format") {
            if (i + 1 >= args.size()) return arg + " needs a value";
            // The next argument is taken as the value whatever it looks like: "--title --room"
            // sets the title to "--room" and does not switch the room on.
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
                // A size out of range is refused rather than clamped, as is text that is not a
                // number.
                if (!mm || *mm < PrintSettings::kMinStaffSizeMm || *mm > PrintSettings::kMaxStaffSizeMm)
                    return "--staff-size takes millimetres from 3 to 12";
                options.staffSizeMm = *mm;
            } else if (arg == "--bits") {
                if (value != "16" && value != "24") return "--bits takes 16 or 24";
                // Only "16" and "24" get this far, so anything but "16" means 24.
                options.bits = value == "16" ? 16 : 24;
            } else if (arg == "--to") {
                options.to = value;
            } else if (arg == "--format") {
                if (!isBatchFormat(value)) return "--format takes pdf, musicxml, accproj, accplay, wav or flac";
                options.format = value;
            } else if (arg == "--instrument")
                options.instrumentId = value;
            else if (arg == "--title")
                options.title = value;
            else if (arg == "--composer")
                options.composer = value;
            else if (arg == "--variant")
                options.variants.push_back(value);
            else {
                // The last arm stands for --left-system. An option added to the list of those with
                // a value needs an arm of its own above, or its value would be read as a left
                // system. Manual has a name the lookup accepts, but it cannot be chosen here.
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
    // Either option alone selects the folder mode, so that a forgotten partner is reported instead
    // of the files being read as an input and output pair.
    if (options.to || options.format) {
        if (!options.to || !options.format) return "converting into a folder takes both --to DIR and --format FORMAT";
        if (files.empty()) return "convert --to takes one or more input files";
        options.inputs = std::move(files);
        return std::nullopt;
    }
    if (files.size() != 2) return "convert takes an input and an output file";
    options.input = files[0];
    options.output = files[1];
    return std::nullopt;
}

// The title and composer given on the command line replace the file's.
ProjectPtr withScoreInfo(const ProjectPtr& project, const ConvertOptions& options) {
    // Without changes the same shared project is returned; otherwise a copy is edited, so other
    // holders of the original do not see the new title or composer.
    if (!options.title && !options.composer) return project;
    auto changed = std::make_shared<Project>(*project);
    if (options.title) changed->meta.title = LocalizedName::both(std::string(trimText(*options.title)));
    if (options.composer) {
        std::string composer(trimText(*options.composer));
        // A composer of blanks only, such as "  ", is empty after trimming and removes the one the
        // file has.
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
        // Looked up again in each round, so an id given twice is found the second time. Toggling a
        // variant that is already listed would take it out again. The reference points into the
        // current result and must not be used once result is replaced.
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
    // The flags can switch fingers and button rows on but not off, while the layout and the staff
    // size replace what the project has.
    settings.fingers = settings.fingers || options.fingers;
    settings.buttonRows = settings.buttonRows || options.buttonRows;
    return settings;
}

// Builds one message for all that is missing. With no title and no composer it reads "the title is
// missing; give it with --title, and the composer is missing; give it with --composer", followed
// by the hint in brackets.
[[noreturn]] void incompleteInfo(const std::vector<MissingInfo>& missing, const Project& project) {
    bool title = std::find(missing.begin(), missing.end(), MissingInfo::Title) != missing.end();
    bool composer = std::find(missing.begin(), missing.end(), MissingInfo::Composer) != missing.end();
    std::string problem;
    const std::string* current = project.meta.title.find("en");
    // A title reported as missing although its English text is not empty is one that only names
    // the instrument, so the message quotes it.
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
    // Comes before the export, so that missing information is reported without doing the heavier
    // work.
    if (auto missing = missingScoreInfo(*project, "en"); !missing.empty()) incompleteInfo(missing, *project);
    Translator translator = app::loadTranslations();
    ProjectDerived derived = deriveFromProject(*project);
    std::map<std::string, InstrumentPtr> catalogue;
    for (const auto& instrument : builtInInstruments()) catalogue.emplace(instrument->id, instrument);
    PlayerExport exported = exportForPlayer(project, derived.player, catalogue);
    // Validation errors stop the export, whereas variants that fail only give a warning and the
    // player file is still returned.
    if (exported.validationErrors > 0)
        throw Error("export-errors",
                    translator.text("error.export", {{"count", std::to_string(exported.validationErrors)}}));
    if (!exported.failedVariants.empty()) {
        std::string names;
        // at() throws for an unknown id, so this relies on the failed variants coming from the
        // catalogue given to the export.
        for (const std::string& id : exported.failedVariants)
            names += (names.empty() ? "" : ", ") + displayName(catalogue.at(id)->name, "en");
        err << "plivora: warning: " << translator.text("variantsError", {{"names", names}}) << "\n";
    }
    // A member of a local is not moved by a plain return, so the move saves copying the whole
    // file.
    return std::move(exported.bytes);
}

// Converts `input` into `output`, the kind of file its extension names; a
// typed failure leaves `output` as it was.
void convertFile(const ConvertOptions& options, const std::string& input, const std::string& output,
                 std::ostream& err) {
    // The kind of output is checked before the input is opened: "song.txt" is refused at once,
    // with nothing read.
    std::string outputKind = extensionOf(fileNameOf(output));
    std::optional<AudioFileFormat> audio = audioFileFormat(outputKind);
    if (outputKind != "accproj" && outputKind != "accplay" && outputKind != "musicxml" && outputKind != "pdf" && !audio)
        throw Error("unsupported", output + ": cannot write \"." + outputKind + "\" files");

    OpenedDocument document = openInput(input, options.instrumentId, options.leftSystem, err);
    // What goes wrong from here on is about the piece, so the message names its file.
    ProjectPtr project = aboutFile(input, [&] {
        // The order matters: the left hand is written first, so that making the piece playable
        // also thins the new notes. Title, composer and variants follow on the thinned project.
        ProjectPtr p = document.project;
        if (options.accompaniment) p = accompaniedWithReport(p, *options.accompaniment, err);
        if (options.playable) p = playableWithReport(p, err);
        return withVariants(withScoreInfo(p, options), options.variants);
    });
    if (audio) {
        // Written as it is rendered; the piece's own faults come before the file is touched.
        PreparedAudio prepared = aboutFile(input, [&] { return prepareAudio(*project, app::sampleResourceFetch()); });
        err << audioWarnings(prepared);
        aboutFile(output, [&] { writeAudioFile(prepared, {*audio, options.bits, options.room}, output); });
        return;
    }
    // The whole file is built in memory before the output is touched. The last case can only be
    // accplay, since other kinds were refused at the top or handled as sound.
    Bytes bytes = aboutFile(input, [&] {
        return outputKind == "accproj" ? writeProject(*project)
               : outputKind == "musicxml"
                   ? musicXmlFile(*project, document.name, "en", printSettings(*project, options))
               : outputKind == "pdf" ? render::pdfFile(*project, document.name, "en", printSettings(*project, options))
                                     : playerFile(project, err);
    });
    // A failure from here on is about writing, so the message names the output instead of the
    // input.
    aboutFile(output, [&] { writeFileAtomically(output, bytes); });
}

// What became of one input of a batch.
struct BatchOutcome {
    // Fixed by plannedOutputs before any thread starts. A failure set there as well keeps the
    // input from being converted.
    std::string output;
    std::string failure;   // "code: detail", empty when written
    std::string warnings;  // the lines the conversion told, each "plivora: warning: ..."
};

// The outputs of a batch: the folder, the input's name and the format's
// extension. Two inputs of the same name would write one file: the later fail.
std::vector<BatchOutcome> plannedOutputs(const ConvertOptions& options) {
    std::vector<BatchOutcome> outcomes;
    std::map<std::string, std::string> taken;
    for (const std::string& input : options.inputs) {
        BatchOutcome outcome;
        // Only the last extension is dropped, and the new one is appended: with the folder "out"
        // and the format pdf, "in/song.v2.mid" becomes "out/song.v2.pdf".
        std::string stem = std::filesystem::path(input).stem().string();
        // A path that ends in a slash has no stem, and the dot names would not give a usable file
        // name.
        if (stem.empty() || stem == "." || stem == "..") stem = "converted";
        outcome.output = (std::filesystem::path(*options.to) / (stem + "." + *options.format)).string();
        // emplace keeps the first entry, so for "a/waltz.mid" and "b/waltz.mid" the second is
        // marked as failed and its message names the first. Without this, two threads could write
        // the same file at once.
        auto [it, fresh] = taken.emplace(outcome.output, input);
        if (!fresh) outcome.failure = "same-output: " + it->second + " is written to " + outcome.output + " already";
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

// Each warning line of a file's conversion, told with the file's name.
std::string namedWarnings(const std::string& input, const std::string& told) {
    std::istringstream lines(told);
    std::string out, line;
    const std::string prefix = "plivora: ";
    while (std::getline(lines, line)) {
        // The prefix moves in front of the file name: for "a.mid", "plivora: warning: x" becomes
        // "plivora: a.mid: warning: x". A line without the prefix is kept whole.
        if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
        out += prefix + input + ": " + line + "\n";
    }
    return out;
}

int convertBatch(const ConvertOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
    std::error_code ec;
    std::filesystem::create_directories(*options.to, ec);
    // The result of creating the folder is not looked at; this test decides, and it also passes
    // for a folder that was there before.
    if (!std::filesystem::is_directory(*options.to, ec))
        throw Error("bad-folder", *options.to + ": cannot write into this folder");
    // Fonts and the PDF writer want their application object made on this thread.
    if (*options.format == "pdf") render::ensureGuiApplication();

    // Filled completely before the threads start and not resized afterwards, so references into it
    // stay valid.
    std::vector<BatchOutcome> outcomes = plannedOutputs(options);
    const std::size_t total = outcomes.size();
    std::mutex lock;  // over the streams and `done`
    std::size_t done = 0;
    // Must be called with the lock held, since it writes both streams and changes done.
    auto told = [&](std::size_t i) {
        const BatchOutcome& o = outcomes[i];
        const std::string& input = options.inputs[i];
        // Goes back to the start of the line and erases it, so the report line replaces the
        // progress bar.
        if (terminal) out << "\r\033[K";
        if (o.failure.empty())
            out << "ok      " << input << " -> " << o.output << "\n";
        else
            out << "failed  " << input << ": " << o.failure << "\n";
        err << namedWarnings(input, o.warnings);
        ++done;
        // After the last file no bar is drawn, which leaves a clear line for the summary.
        if (terminal && done < total) out << progressBar(done, total, 30);
        out.flush();
    };
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic increment gives each index to one thread only, so an outcome can be filled
        // without the lock. With three files and two threads, the two take 0 and 1, the first to
        // finish takes 2, and the other gets 3 and stops.
        for (std::size_t i = next++; i < total; i = next++) {
            BatchOutcome& o = outcomes[i];
            if (o.failure.empty()) {
                // Each conversion collects its warnings apart, so lines of files converted at the
                // same time do not mix.
                std::ostringstream warnings;
                // An exception leaving a thread would end the whole program; caught here, it fails
                // one file and the others go on.
                try {
                    convertFile(options, options.inputs[i], o.output, warnings);
                } catch (const Error& e) {
                    o.failure = e.code() + ": " + e.detail();
                } catch (const std::exception& e) {
                    o.failure = std::string("failed: ") + e.what();
                }
                // Stored after the handlers, so warnings given before a failure are still shown.
                o.warnings = warnings.str();
            }
            // Taken only for the report, so the conversions themselves run side by side.
            std::lock_guard<std::mutex> guard(lock);
            told(i);
        }
    };
    if (terminal) out << progressBar(0, total, 30) << std::flush;
    // hardware_concurrency may return 0, hence the lower bound of 1. Three files on eight cores
    // use three threads.
    const std::size_t threads = std::min<std::size_t>(total, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    // Counts from 1 because this thread does a share of the work itself.
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The threads use locals of this function by reference, and the count below reads their
    // outcomes, so all must have ended first.
    for (std::thread& thread : pool) thread.join();

    // Inputs refused for a shared output name count as failed too. With two failures in seven the
    // summary reads "converted 5 of 7 files; 2 failed" and the exit code is 1.
    const auto failed = static_cast<std::size_t>(
        std::count_if(outcomes.begin(), outcomes.end(), [](const BatchOutcome& o) { return !o.failure.empty(); }));
    out << "converted " << total - failed << " of " << total << (total == 1 ? " file" : " files");
    if (failed > 0) out << "; " << failed << " failed";
    out << "\n";
    return failed > 0 ? kExitFailure : kExitOk;
}

}  // namespace

std::string audioWarnings(const PreparedAudio& audio) {
    std::string told;
    if (audio.unheardNotes > 0)
        told += "plivora: warning: " + std::to_string(audio.unheardNotes) + " notes have no button and are not heard\n";
    if (!audio.samplesProblem.empty())
        told += "plivora: warning: the accordion samples could not be loaded (" + audio.samplesProblem +
                "); the export uses the synthesised sound instead\n";
    return told;
}

std::string progressBar(std::size_t done, std::size_t total, int width) {
    // Rounds down: 3 of 7 in a width of 30 gives 90 / 7 = 12 filled and 18 empty places. A total
    // of 0 shows a full bar and avoids the division. done must not exceed total, or the unsigned
    // count of empty places would wrap round.
    const std::size_t filled =
        total == 0 ? static_cast<std::size_t>(width) : done * static_cast<std::size_t>(width) / total;
    return "[" + std::string(filled, '#') + std::string(static_cast<std::size_t>(width) - filled, '.') + "] " +
           std::to_string(done) + "/" + std::to_string(total);
}

int convertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ConvertOptions options;
    if (std::optional<std::string> problem = parseOptions(args, options)) {
        err << "plivora: " << *problem << "\n" << usage();
        return kExitUsage;
    }
    // The bar uses control sequences, so it is shown only when out is the real standard output and
    // that is a terminal, not a pipe, a file or another stream.
    if (options.to) return convertBatch(options, out, err, &out == &std::cout && ::isatty(STDOUT_FILENO) == 1);
    // Errors are not caught here; they pass up to run, which prints them and gives exit code 1.
    convertFile(options, options.input, options.output, err);
    return kExitOk;
}

}  // namespace plivora::cli
