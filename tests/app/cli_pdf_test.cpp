// plivora convert INPUT OUT.pdf and the PDF export behind it: vector pages
// that PDF readers open, with the header texts searchable and no images.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "app/cli/cli.h"
#include "core/notation/notation_fixture.h"
#include "io/file_io.h"
#include "notation/notation_for_project.h"
#include "project/project_file.h"
#include "render/pdf_export.h"
#include "support/cli_fixture.h"
#include "support/midi_builder.h"
#include "support/real_music.h"

namespace plivora::cli {
namespace {

namespace fs = std::filesystem;
using namespace plivora::testing;

// The exit code and output of one command; code stays -1 when the command could not be started.
struct Shell {
    int code;
    std::string out;
};

Shell shell(const std::string& command) {
    Shell result{-1, {}};
    // Error output is merged into the normal output, so a failing tool's message shows up in the
    // test's failure text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
    // pclose waits for the command and returns a wait status, from which the exit code still has
    // to be taken.
    result.code = WEXITSTATUS(pclose(pipe));
    return result;
}

// What the PDF readers see in a file: its info, its text and its images.
struct PdfView {
    Shell info, text, images;
};

// Runs the three tools on one file. The single quotes keep a path with blanks whole in the shell,
// the final "-" sends the text to standard output, and -layout keeps the lines as they stand on
// the page, which lastLine and lineWith depend on.
PdfView view(const std::string& pdf) {
    return {shell("pdfinfo '" + pdf + "'"), shell("pdftotext -layout '" + pdf + "' -"),
            shell("pdfimages -list '" + pdf + "'")};
}

int pagesOf(const PdfView& v) {
    auto at = v.info.out.find("Pages:");
    // Skips the six characters of "Pages:"; stoi passes over the blanks before the number and
    // stops at the line's end. With no such line the result is -1, which matches no expected
    // count.
    return at == std::string::npos ? -1 : std::stoi(v.info.out.substr(at + 6));
}

// The exit code is checked as well, because an error message merged into the output could also be
// two lines long.
bool noImages(const PdfView& v) {
    // pdfimages -list prints a two-line heading, then one line per image.
    return v.images.code == 0 && std::count(v.images.out.begin(), v.images.out.end(), '\n') == 2;
}

// Builds 24 bars of 3/4 at 100 beats a minute, 1440 ticks each in both tracks. The melody's first
// note moves through 72 to 76 by bar; the bass repeats 36, 41, 46, since bar % 3 is taken before
// the multiplication by 5.
Bytes threeFourTune() {
    MidiTrackBuilder conductor, melody, bass;
    conductor.name("Tune").timeSignature(0, 3, 2).tempo(0, 600000).endOfTrack();
    for (int bar = 0; bar < 24; ++bar)
        melody.noteOn(0, 0, 72 + bar % 5).noteOff(480, 0, 72 + bar % 5).noteOn(0, 0, 76).noteOff(960, 0, 76);
    melody.endOfTrack();
    for (int bar = 0; bar < 24; ++bar) bass.noteOn(0, 1, 36 + bar % 3 * 5).noteOff(1440, 1, 36 + bar % 3 * 5);
    bass.endOfTrack();
    return midiFile(1, 480, {conductor, melody, bass});
}

// The last line of a page's text that is not blank, trimmed.
std::string lastLine(const std::string& text) {
    // For "a\n  7 \n" the last character that counts is the 7 at index 4, and the line break
    // before it is at index 1. The cut is then "  7", trimmed to "7". A form feed is not skipped
    // here, so callers pass a page's text without the one that ends it.
    std::size_t end = text.find_last_not_of(" \n");
    if (end == std::string::npos) return {};
    std::size_t start = text.rfind('\n', end);
    std::string line =
        text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
    // The line ends in a character that is not blank, so the search for the first one cannot fail.
    return line.substr(line.find_first_not_of(' '));
}

class ConvertToPdf : public CliTest {};

TEST_F(ConvertToPdf, WritesASearchableVectorScoreForEveryInstrument) {
    std::string input = write("tune.mid", threeFourTune());
    for (const char* instrument : {"button-accordion-b", "button-accordion-c", "piano-accordion"}) {
        std::string output = path(std::string(instrument) + ".pdf");
        auto r = runCli({"convert", input, output, "--instrument", instrument, "--title", "Вальс на трьох",
                         "--composer", "Anon Composer"});
        ASSERT_EQ(r.code, 0) << r.err;
        PdfView v = view(output);
        ASSERT_EQ(v.info.code, 0) << v.info.out;
        EXPECT_NE(v.info.out.find("Title:           Вальс на трьох"), std::string::npos) << v.info.out;
        EXPECT_NE(v.info.out.find("Author:          Anon Composer"), std::string::npos) << v.info.out;
        EXPECT_NE(v.info.out.find("Creator:         Plivora 0.2.0"), std::string::npos) << v.info.out;
        EXPECT_NE(v.info.out.find("(A4)"), std::string::npos) << v.info.out;
        EXPECT_EQ(pagesOf(v), 1) << instrument;
        EXPECT_NE(v.text.out.find("Вальс на трьох"), std::string::npos) << v.text.out;
        EXPECT_NE(v.text.out.find("Anon Composer"), std::string::npos);
        // 100 beats a minute follow from the 600,000 microseconds a quarter in the tune's tempo.
        EXPECT_NE(v.text.out.find("= 100"), std::string::npos) << v.text.out;
        EXPECT_TRUE(noImages(v)) << v.images.out;
    }
}

TEST_F(ConvertToPdf, PrintsTheTempoWordsCopyrightAndEveryPageNumber) {
    auto songs = bandSongs();
    // The songs come from outside the test data, so a machine without them skips this test instead
    // of failing it.
    if (songs.empty()) GTEST_SKIP() << "no band songs installed";
    std::string project = path("song.accproj");
    ASSERT_EQ(runCli({"convert", songs.front().string(), project, "--title", "Band song"}).code, 0);
    Notation n = notationForProject(readProject(readWholeFile(project)));
    ScoreHeader header;
    header.title = "Band song";
    header.composer = "The Band";
    header.copyright = "© 2026 The Band";
    header.tempo = {"Moderato", 96.4};
    std::string pdf = write("song.pdf", render::exportPdf(n, header));
    PdfView v = view(pdf);
    ASSERT_EQ(v.info.code, 0);
    int pages = pagesOf(v);
    EXPECT_GT(pages, 1);
    EXPECT_NE(v.text.out.find("Moderato"), std::string::npos);
    EXPECT_NE(v.text.out.find("= 96"), std::string::npos);
    // pdftotext ends each page with a form feed, the last one included, so their count must equal
    // the page count. The page loop below relies on this to find an end for each page.
    EXPECT_EQ(std::count(v.text.out.begin(), v.text.out.end(), '\f'), pages);
    // The copyright stands on the first page only; every page carries its number.
    std::string firstPage = v.text.out.substr(0, v.text.out.find('\f'));
    EXPECT_NE(firstPage.find("© 2026 The Band"), std::string::npos);
    // The search starts at the form feed that ends the first page, so it covers the later pages
    // only.
    EXPECT_EQ(v.text.out.find("© 2026 The Band", firstPage.size()), std::string::npos);
    std::size_t pageStart = 0;
    for (int page = 1; page <= pages; ++page) {
        std::size_t pageEnd = v.text.out.find('\f', pageStart);
        std::string text = v.text.out.substr(pageStart, pageEnd - pageStart);
        EXPECT_EQ(lastLine(text), std::to_string(page)) << "page " << page;
        // Steps over the form feed to the first character of the next page.
        pageStart = pageEnd + 1;
    }
    EXPECT_TRUE(noImages(v));
}

// The whole line of the text that holds `needle`, trimmed; empty when none does.
std::string lineWith(const std::string& text, const std::string& needle) {
    // Only the first place where the needle occurs counts. The needle must hold something other
    // than blanks, or the trimming at the end could find nothing to keep.
    std::size_t at = text.find(needle);
    if (at == std::string::npos) return {};
    std::size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    // On a last line without a line break, find gives npos and substr stops at the end of the
    // text.
    std::string line = text.substr(start, text.find('\n', at) - start);
    return line.substr(line.find_first_not_of(' '), line.find_last_not_of(' ') - line.find_first_not_of(' ') + 1);
}

TEST_F(ConvertToPdf, PrintsLineBreaksOfTheHeaderAsLinesOrBlanks) {
    ScoreHeader header;
    header.title = "Fugue\n#1";
    header.composer = "J. S. Bach\narr. A. Player";
    header.copyright = "Copyright © 2012 Marc Sabatella\nLicensed under the Creative Commons Attribution 3.0 License";
    std::string pdf = write("lines.pdf", render::exportPdf(notate(rightHand({{0, kQ, 72}})), header));
    std::string text = view(pdf).text.out;
    EXPECT_EQ(lineWith(text, "Fugue"), "Fugue #1") << text;
    EXPECT_EQ(lineWith(text, "Bach"), "J. S. Bach") << text;
    EXPECT_EQ(lineWith(text, "arr."), "arr. A. Player") << text;
    EXPECT_EQ(lineWith(text, "Copyright"), "Copyright © 2012 Marc Sabatella") << text;
    EXPECT_EQ(lineWith(text, "Licensed"), "Licensed under the Creative Commons Attribution 3.0 License") << text;
}

// The header texts are full of letter groups such as ffi, fl and ft, which fonts often draw as one
// joined glyph. Each text must still be found letter by letter, accented letters included.
TEST_F(ConvertToPdf, EveryWordOfTheHeaderCopiesWithAllItsLetters) {
    ScoreHeader header;
    header.title = "The Unclaimed Gift";
    header.subtitle = "Efficient fluffy affliction";
    header.composer = "Staff Officer Fjørd";
    header.copyright = "Crafted offline: ffi fl ff ft fi, résumé à Žižkov";
    header.tempo = {"Swiftly afloat", 96};
    std::string pdf = write("words.pdf", render::exportPdf(notate(rightHand({{0, kQ, 72}})), header));
    std::string text = view(pdf).text.out;
    for (const char* words : {"The Unclaimed Gift", "Efficient fluffy affliction", "Staff Officer Fjørd",
                              "Crafted offline: ffi fl ff ft fi, résumé à Žižkov", "Swiftly afloat"})
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
}

TEST_F(ConvertToPdf, GivesAValidPdfForHostileScores) {
    std::vector<Played> wide{{0, 4 * kQ, 60}};
    // Fills the 32/4 bar that starts at tick 3840 with notes of 120 ticks, their pitches running
    // through 61 to 67.
    for (Tick t = 3840; t < 3840 + 32 * kQ; t += 120) wide.push_back({t, 120, 61 + static_cast<int>(t / 120 % 7)});
    std::vector<Played> thousand;
    // The ticks advance by two quarters at a time, so t / kQ is even and the pitches are 55, 57
    // and so on up to 73, then start over.
    for (Tick t = 0; t < 1000 * 3840; t += 2 * kQ) thousand.push_back({t, 2 * kQ, 55 + static_cast<int>(t / kQ % 20)});
    struct Case {
        const char* name;
        Notation notation;
        std::string title;
        int pages;  // 0: more than one
        std::string text;
    };
    // For the huge title only four letters in a row are looked for, so it may be wrapped or
    // shortened, but it must not push the score onto a second page.
    std::vector<Case> cases = {
        {"no notes", notate({}), "Silence", 1, "Silence"},
        {"a bar wider than the page", notate(rightHand(wide), {{0, 4, 4}, {3840, 32, 4}}), "Wide", 1, "Wide"},
        {"a thousand bars", notate(rightHand(thousand)), "Long", 0, "Long"},
        {"a title of 10,000 characters", notate(rightHand({{0, kQ, 60}})), std::string(10000, 'W'), 1, "WWWW"},
        {"a Cyrillic title", notate(rightHand({{0, kQ, 60}})), "Щедрик", 1, "Щедрик"},
    };
    for (const Case& c : cases) {
        ScoreHeader header;
        header.title = c.title;
        // Each case overwrites the same file, so view has to read it before the next round.
        std::string pdf = write("hostile.pdf", render::exportPdf(c.notation, header));
        PdfView v = view(pdf);
        ASSERT_EQ(v.info.code, 0) << c.name << ": " << v.info.out;
        // A page count of 0 asks for more than ten pages; any other value must match exactly.
        if (c.pages)
            EXPECT_EQ(pagesOf(v), c.pages) << c.name;
        else
            EXPECT_GT(pagesOf(v), 10) << c.name;
        EXPECT_NE(v.text.out.find(c.text), std::string::npos) << c.name;
        EXPECT_TRUE(noImages(v)) << c.name;
    }
}

TEST_F(ConvertToPdf, LeavesAnExistingFileAloneWhenTheInputIsBad) {
    std::string output = write("keep.pdf", toBytes("mine"));
    // The input begins with the tag of a real MIDI header but has no valid header after it.
    auto r = runCli({"convert", write("bad.mid", toBytes("MThd nonsense")), output});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(asText(readWholeFile(output)), "mine");
}

}  // namespace
}  // namespace plivora::cli
