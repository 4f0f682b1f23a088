/*
 * Times MusicXML import at three depths over one generated score: the XML parse alone,
 * readMusicXml on the text, and importFile on the bytes. Because the input is the same, their
 * times and byte rates can be compared directly. The score is put together measure by measure on
 * first use, before the timed loops, and then shared by reference. A fixed seed makes the text
 * repeatable.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "import/import_file.h"
#include "import/musescore/musescore_reader.h"
#include "import/musicxml/musicxml_reader.h"
#include "io/xml_document.h"

namespace plivora {
namespace {

// Spells a MIDI key number as a MusicXML pitch, with each black key as the sharp of the step below
// it. For 66 the pitch class is 6, which gives step F with alter 1, and the octave is 66 / 12 - 1
// = 4. The number must not be negative, since its remainder indexes the tables.
std::string pitchXml(int midi) {
    static const char* kSteps[] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
    static const int kAlters[] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    int pc = midi % 12;
    std::string xml = "<pitch><step>" + std::string(kSteps[pc]) + "</step>";
    if (kAlters[pc]) xml += "<alter>1</alter>";
    return xml + "<octave>" + std::to_string(midi / 12 - 1) + "</octave></pitch>";
}

// About 5 MB of partwise MusicXML as an engraver writes it: a piano part of
// two staves, eighths under slurs with ties over the barline in the right
// hand, chords in the left, dynamics, hairpins, a tempo, and every eight
// measures a repeated section with two endings.
const std::string& fiveMegabyteScore() {
    static const std::string text = [] {
        std::mt19937 random(5);
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML "
            "4.0 Partwise//EN\" "
            "\"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise version=\"4.0\">\n  "
            "<work><work-title>Benchmark</work-title></work>\n"
            "  <part-list><score-part id=\"P1\"><part-name>Piano</part-name></score-part></part-list>\n  <part "
            "id=\"P1\">\n";
        // Carries a tie across the barline: set by the last eighth of one measure and cleared by
        // the first eighth of the next.
        bool tieOpen = false;
        // The size is tested only between measures, so the last measure is complete and the text
        // ends slightly above five million bytes.
        for (int m = 1; xml.size() < 5'000'000; ++m) {
            xml += "    <measure number=\"" + std::to_string(m) + "\">\n";
            // The attributes stand in the first measure and hold for the rest. With 2 divisions to
            // a quarter, an eighth lasts 1, a half 4 and a whole measure 8; the durations below
            // depend on this.
            if (m == 1)
                xml +=
                    "      "
                    "<attributes><divisions>2</divisions><key><fifths>1</fifths></key><time><beats>4</"
                    "beats><beat-type>4</beat-type></time>"
                    "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef "
                    "number=\"2\"><sign>F</sign><line>4</line></clef></attributes>\n"
                    "      <direction "
                    "placement=\"above\"><direction-type><words>Allegro</words></"
                    "direction-type><direction-type><metronome>"
                    "<beat-unit>quarter</beat-unit><per-minute>132</per-minute></metronome></direction-type><sound "
                    "tempo=\"132\"/></direction>\n";
            // Position in the eight-measure section. The repeat opens at 0, the first ending fills
            // 6 and jumps back, and the second ending fills 7. Measure 7 therefore has position 6.
            int section = (m - 1) % 8;
            if (section == 0) xml += "      <barline location=\"left\"><repeat direction=\"forward\"/></barline>\n";
            if (section == 6)
                xml += "      <barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>\n";
            if (section == 7)
                xml += "      <barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>\n";
            if (section == 0)
                xml +=
                    "      <direction "
                    "placement=\"below\"><direction-type><dynamics><mf/></dynamics></direction-type><staff>1</staff></"
                    "direction>\n";
            if (section == 2)
                xml +=
                    "      <direction placement=\"below\"><direction-type><wedge "
                    "type=\"crescendo\"/></direction-type><staff>1</staff></direction>\n";
            for (int i = 0; i < 8; ++i) {
                // Drawn even when a tie overrides it below, so ties do not shift the random
                // sequence.
                int pitch = 67 + static_cast<int>(random() % 14);
                std::string notations;
                std::string ties;
                // The flag must be cleared here, before the last eighth is reached: from then on
                // an open tie can only mean one that starts in this measure.
                if (i == 0 && tieOpen) {
                    ties = "<tie type=\"stop\"/>";
                    notations += "<tied type=\"stop\"/>";
                    tieOpen = false;
                }
                // Slurs cover eighths 0 to 3 and 4 to 7, the same groups as the beams.
                if (i % 4 == 0) notations += "<slur type=\"start\" number=\"1\"/>";
                if (i % 4 == 3) notations += "<slur type=\"stop\" number=\"1\"/>";
                // Every third measure ties its last eighth into the next measure.
                if (i == 7 && m % 3 == 0) {
                    ties += "<tie type=\"start\"/>";
                    notations += "<tied type=\"start\"/>";
                    tieOpen = true;
                }
                if (i == 2) notations += "<articulations><staccato/></articulations>";
                // Both ends of a tie must have the same pitch, so they take 79 (G5) in place of
                // the random one. The first eighth is recognised by its tie text, as the flag is
                // already cleared by then. The child elements follow the order the MusicXML schema
                // demands, with ties after the duration and notations after the beam.
                xml += "      <note>" +
                       pitchXml(i == 0 && !ties.empty() ? 79
                                : i == 7 && tieOpen     ? 79
                                                        : pitch) +
                       "<duration>1</duration>" + ties +
                       "<voice>1</voice><type>eighth</type><stem>up</stem><staff>1</staff><beam number=\"1\">" +
                       (i % 4 == 0   ? "begin"
                        : i % 4 == 3 ? "end"
                                     : "continue") +
                       "</beam>" + (notations.empty() ? "" : "<notations>" + notations + "</notations>") + "</note>\n";
            }
            // Moves back 8 divisions, the full measure, so that the left hand starts together with
            // the right.
            xml += "      <backup><duration>8</duration></backup>\n";
            for (int half = 0; half < 2; ++half) {
                int root = 43 + static_cast<int>(random() % 7);
                // A major triad at 0, 4 and 7 semitones above the root. The chord element on the
                // second and third notes makes them sound with the first; without it they would
                // follow one after another and overrun the measure.
                for (int k = 0; k < 3; ++k)
                    xml += std::string("      <note>") + (k > 0 ? "<chord/>" : "") +
                           pitchXml(root + (k == 0   ? 0
                                            : k == 1 ? 4
                                                     : 7)) +
                           "<duration>4</duration><voice>5</voice><type>half</type><stem>down</stem><staff>2</staff></"
                           "note>\n";
            }
            // Written after the second half note, when the position is at the measure's end, so
            // the hairpin begun at position 2 spans two full measures.
            if (section == 3)
                xml +=
                    "      <direction placement=\"below\"><direction-type><wedge "
                    "type=\"stop\"/></direction-type><staff>1</staff></direction>\n";
            if (section == 6)
                xml +=
                    "      <barline location=\"right\"><ending number=\"1\" type=\"stop\"/><repeat "
                    "direction=\"backward\"/></barline>\n";
            if (section == 7)
                xml += "      <barline location=\"right\"><ending number=\"2\" type=\"discontinue\"/></barline>\n";
            xml += "    </measure>\n";
        }
        return xml + "  </part>\n</score-partwise>\n";
    }();
    return text;
}

void BM_ReadMusicXml(benchmark::State& state) {
    const std::string& text = fiveMegabyteScore();
    std::size_t notes = 0;
    for (auto _ : state) {
        ImportedScore score = readMusicXml(text);
        notes = score.notes.size();
        benchmark::DoNotOptimize(score);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_ReadMusicXml)->Unit(benchmark::kMillisecond);

// The share of the XML parse alone.
void BM_ParseMusicXmlDocument(benchmark::State& state) {
    const std::string& text = fiveMegabyteScore();
    for (auto _ : state) {
        // Built and destroyed within each pass, so the timing includes releasing the document.
        XmlDocument document(text, "not-musicxml");
        benchmark::DoNotOptimize(document.root());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseMusicXmlDocument)->Unit(benchmark::kMillisecond);

// The whole import from the file's bytes, decoding included.
void BM_ImportMusicXml(benchmark::State& state) {
    const std::string& text = fiveMegabyteScore();
    for (auto _ : state) {
        ImportedScore score = importFile("bench.musicxml", asBytes(text));
        benchmark::DoNotOptimize(score);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ImportMusicXml)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivora
