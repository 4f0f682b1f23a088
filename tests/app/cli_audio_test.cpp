/*
 * Runs audio exports end to end and checks the sound that comes out: its rate, length, loudness
 * and sample size, along with the warnings printed and the memory used. Some tests go through the
 * command line and decode the written file. Others build a Project in memory and call prepareAudio
 * first, since its result feeds audioWarnings, renderAudioFile and writeAudioFile alike. Expected
 * lengths follow from ticks: a note of 480 in the MIDI input, or of 960 in a Project, lasts half a
 * second.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <thread>

#include "app/cli/convert_command.h"
#include "app/platform/sample_resources.h"
#include "base/error.h"
#include "io/file_io.h"
#include "playback/memory_sound_file.h"
#include "playback/sample_decoder.h"
#include "project/project_file.h"
#include "support/cli_fixture.h"
#include "support/midi_builder.h"

namespace plivora::cli {
namespace {

using plivora::testing::midiFile;
using plivora::testing::MidiTrackBuilder;

class AudioExport : public plivora::testing::CliTest {};

// Two bars of a melody at 120 bpm: four seconds.
Bytes melodyMidi() {
    MidiTrackBuilder melody;
    melody.name("Tune");
    // No tempo event is written, so the MIDI default of 120 bpm holds: eight notes of 480 ticks,
    // at 480 per quarter, take half a second each.
    for (int pitch : {72, 74, 76, 77, 79, 77, 76, 74}) melody.noteOn(0, 0, pitch).noteOff(480, 0, pitch);
    melody.endOfTrack();
    return midiFile(1, 480, {melody});
}

TEST_F(AudioExport, WavAndFlacAre48kHzStereo) {
    std::string input = write("tune.mid", melodyMidi());
    for (const char* name : {"tune.wav", "tune.flac"}) {
        plivora::testing::CliResult r = plivora::testing::runCli({"convert", input, path(name)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        DecodedAudio audio = decodeAudio(readWholeFile(path(name)));
        EXPECT_EQ(audio.sampleRate, 48000) << name;
        EXPECT_EQ(audio.channels, 2) << name;
        // The piece, plus the end grace in which the last release dies away.
        EXPECT_NEAR(double(audio.frames.size()) / 48000, 4.2, 0.03) << name;
        // The peak shows that there is sound (above 0.1) and that no sample reaches full scale
        // (below 1.0). Samples are signed, hence the absolute value.
        float peak = 0;
        for (float v : audio.frames) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LT(peak, 1.0f) << name;
    }
}

// --bits 24 writes 24-bit files; 16 is the default; nothing else is taken.
TEST_F(AudioExport, BitsChooseTheResolution) {
    std::string input = write("tune.mid", melodyMidi());
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        int code, subtype;
    };
    const Case cases[] = {
        {"tune.wav", {}, 0, SF_FORMAT_PCM_16},
        {"tune.flac", {"--bits", "16"}, 0, SF_FORMAT_PCM_16},
        {"tune.wav", {"--bits", "24"}, 0, SF_FORMAT_PCM_24},
        {"tune.flac", {"--bits", "24"}, 0, SF_FORMAT_PCM_24},
        {"tune.wav", {"--bits", "32"}, 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"convert", input, path(c.name)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        // Several cases share a file name, so the output of an earlier case is removed; otherwise
        // a run that wrote nothing could be judged by the old file.
        std::filesystem::remove(path(c.name));
        plivora::testing::CliResult r = plivora::testing::runCli(args);
        ASSERT_EQ(r.code, c.code) << c.name << ": " << r.err;
        // A refused value, such as 32 bits with exit code 2, has no output to look at.
        if (c.code != 0) continue;
        Bytes file = readWholeFile(path(c.name));
        MemorySoundFile memory{ByteView(file)};
        SF_INFO info{};
        SNDFILE* f = memory.open(SFM_READ, info);
        ASSERT_NE(f, nullptr) << c.name;
        sf_close(f);
        // The format word holds the container type as well as the sample size; the mask keeps the
        // latter, so WAV and FLAC compare with the same constants.
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.subtype) << c.name;
    }
}

TEST_F(AudioExport, MissingRecordingsFallBackToTheSynthesisedSound) {
    Project project;
    project.instrument = builtInInstrument(kPianoAccordion);
    Note note;
    note.id = 1;
    note.dur = 960;
    note.hand = Hand::R;
    note.assignment = Assignment{"R-k 60", 1, false};
    project.notes = NoteList(std::vector<Note>{note});
    // Takes the place of the resource lookup and fails for every asset; its path and reason come
    // back word for word in the warning below.
    auto missing = [](const std::string& asset) {
        return SampleFetchResult{":/samples/" + asset + ".flac", false, {}, "No such file"};
    };
    PreparedAudio prepared = prepareAudio(project, missing);
    Bytes wav = renderAudioFile(prepared, {AudioFileFormat::Wav, 16});
    EXPECT_EQ(audioWarnings(prepared),
              "plivora: warning: the accordion samples could not be loaded (sample :/samples/accordion-54.flac: "
              "No such file); the export uses the synthesised sound instead\n");
    DecodedAudio audio = decodeAudio(wav);
    float peak = 0;
    for (float v : audio.frames) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.01f);
}

TEST_F(AudioExport, AFailedExportLeavesTheOutputAlone) {
    std::string output = write("old.wav", toBytes("old"));
    // missing.mid was never written, so the conversion fails on its input while a file already
    // stands at the output path.
    plivora::testing::CliResult r = plivora::testing::runCli({"convert", path("missing.mid"), output});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(asText(readWholeFile(output)), "old");
}

// A right-hand melody of `count` half-second notes on the piano accordion.
Project melodyProject(int count) {
    Project project;
    project.instrument = builtInInstrument(kPianoAccordion);
    std::vector<Note> notes;
    for (int k = 0; k < count; ++k) {
        Note note;
        note.id = k + 1;
        // Notes follow one another without a gap: note k starts where note k - 1 ends, so 1200
        // notes last 600 seconds.
        note.tick = Tick{k} * 960;
        note.dur = 960;
        // Pitches run through one octave and start again: k = 13 gives 61.
        note.pitch = 60 + k % 12;
        note.hand = Hand::R;
        note.assignment = Assignment{"R-k " + std::to_string(note.pitch), 1, false};
        notes.push_back(note);
    }
    project.notes = NoteList(std::move(notes));
    return project;
}

// Notes that no button sounds are not heard: the export says how many; a
// piece with nothing to play is refused, and the output is left alone.
TEST_F(AudioExport, NotesWithoutAButtonAreReportedAndSilenceIsRefused) {
    struct Case {
        const char* name;
        int withButton, withoutButton;
        std::string err;  // the warning, or the code of the failure
    };
    const Case cases[] = {
        {"all with a button", 3, 0, ""},
        {"two without", 3, 2, "plivora: warning: 2 notes have no button and are not heard\n"},
        {"none with a button", 0, 2, "nothing-to-play"},
        {"no notes at all", 0, 0, "nothing-to-play"},
    };
    for (const Case& c : cases) {
        Project project = melodyProject(c.withButton + c.withoutButton);
        std::vector<Note> notes(project.notes.begin(), project.notes.end());
        // Takes the button from the notes at the end: with 3 and 2, notes 0 to 2 keep theirs while
        // notes 3 and 4 lose it.
        for (int k = c.withButton; k < int(notes.size()); ++k) notes[std::size_t(k)].assignment.reset();
        project.notes = NoteList(std::move(notes));
        // Both outcomes are checked against the same err field. A case that ought to throw but
        // does not still fails, because audioWarnings would then have to equal "nothing-to-play".
        try {
            PreparedAudio prepared = prepareAudio(project, app::sampleResourceFetch());
            EXPECT_EQ(audioWarnings(prepared), c.err) << c.name;
            EXPECT_EQ(prepared.timeline.presses.size(), std::size_t(c.withButton)) << c.name;
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), c.err) << c.name;
        }
    }
    // On the command line: an empty project is refused before the file is touched.
    Project empty;
    empty.instrument = builtInInstrument(kPianoAccordion);
    std::string input = write("empty.accproj", writeProject(empty));
    std::string output = write("empty.wav", toBytes("old"));
    plivora::testing::CliResult r = plivora::testing::runCli({"convert", input, output});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.starts_with("plivora: nothing-to-play: ")) << r.err;
    EXPECT_TRUE(asText(readWholeFile(output)) == "old");
}

// Ten minutes of sound (110 MB as 16-bit stereo) go to the file as they are
// rendered: the memory in use never grows by more than a few megabytes.
TEST_F(AudioExport, ALongExportIsWrittenAsItIsRendered) {
    // Prepared before the baseline is taken, so what prepareAudio holds does not count as growth.
    PreparedAudio prepared = prepareAudio(melodyProject(1200), app::sampleResourceFetch());
    ASSERT_NEAR(prepared.timeline.duration, 600, 1);
    // Adds the blocks mapped directly with mmap to those in use on the heap: glibc serves large
    // requests that way, so uordblks alone would miss a buffer for the whole file.
    auto inUse = [] {
        struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const std::size_t before = inUse();
    std::atomic<std::size_t> most{before};
    std::atomic<bool> done{false};
    // Samples the memory every 5 ms while this thread writes the file. Only the watcher changes
    // most, and it starts at before and never falls, so the difference below cannot go negative.
    std::thread watch([&] {
        while (!done) {
            most = std::max(most.load(), inUse());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    writeAudioFile(prepared, {AudioFileFormat::Wav, 16}, path("long.wav"));
    // Must come before join, or the watcher would loop for ever.
    done = true;
    watch.join();
    EXPECT_LT(most - before, std::size_t{16} << 20);
    // 600 seconds and 0.2 of end grace, at 48000 frames of 4 bytes (two channels of 16 bits), are
    // 115238400 bytes. One second either way is allowed, which also covers the header.
    EXPECT_NEAR(double(std::filesystem::file_size(path("long.wav"))), 600.2 * 48000 * 4, 48000 * 4);
}

}  // namespace
}  // namespace plivora::cli
