#pragma once

// The bodies of the fuzz targets, shared with the regression test that
// replays every input a fuzzer once crashed on (tests/data/fuzz/). Each
// accepts any bytes; it returns false when a reader broke a promise and lets
// a sanitizer or a crash speak for itself otherwise.

#include <cmath>
#include <cstdint>
#include <ctime>
#include <set>
#include <string>

#include "base/error.h"
#include "edit/accompany.h"
#include "engrave/page_layout.h"
#include "import/midi/midi_reader.h"
#include "import/musescore/musescore_reader.h"
#include "import/musicxml/musicxml_reader.h"
#include "instrument/instrument.h"
#include "instrument/instrument_file.h"
#include "io/bytes.h"
#include "io/utf8.h"
#include "io/xml_document.h"
#include "io/zip_archive.h"
#include "notation/build_notation.h"
#include "notation/musicxml_export.h"
#include "notation/notation_for_project.h"
#include "notation/score_header.h"
#include "project/project_file.h"
#include "project/project_json.h"
#include "written_notes.h"

namespace plivora::fuzz {

// Sorted notes of sound pitches and lengths, no percussion.
inline bool checkMidi(ByteView input) {
    try {
        ImportedScore score = midiToScore(readMidi(input));
        for (std::size_t i = 1; i < score.notes.size(); ++i) {
            const ImportedNote& a = score.notes[i - 1];
            const ImportedNote& b = score.notes[i];
            if (a.tick > b.tick || (a.tick == b.tick && a.pitch > b.pitch)) return false;
        }
        for (const ImportedNote& n : score.notes)
            if (n.dur < 1 || n.tick < 0 || n.pitch < 0 || n.pitch > 127 || n.source.channel == 9) return false;
    } catch (const Error&) {}
    return true;
}

inline bool checkZip(ByteView input) {
    try {
        ZipArchive archive(input);
        for (const std::string& name : archive.names()) {
            try {
                archive.read(name);
            } catch (const Error&) {}
        }
    } catch (const Error&) {}
    return true;
}

// An input that looks like an archive is the whole project file; any other
// becomes the "project.json" of an otherwise sound archive, so that the JSON
// side is reached past the CRCs. `wrapped` holds the archive made.
inline ByteView projectFileOf(ByteView input, Bytes& wrapped) {
    if (input.size() >= 2 && input[0] == 'P' && input[1] == 'K') return input;
    static const std::string manifest = R"({"format":"accproj","formatVersion":1})";
    static const std::string instrument = writeInstrument(*builtInInstrument(kButtonAccordionB));
    const ZipEntryData entries[] = {
        {"manifest.json", asBytes(manifest)},
        {"instrument.json", asBytes(instrument)},
        {"project.json", input},
    };
    wrapped = writeZip(entries, 0);
    return wrapped;
}

// What was read must save and read back the same.
inline bool checkProjectFile(ByteView input) {
    Bytes wrapped;
    try {
        Project project = readProject(projectFileOf(input, wrapped));
        Project again = readProject(writeProject(project, 0));
        if (!(again == project)) return false;
    } catch (const Error&) {}
    return true;
}

// What every notation promises, as the first broken promise ("" when none):
// contiguous bars from tick 0; per voice of a hand, segments of at least a tick that
// follow each other inside their bars with heads sorted by step and pointing
// at events; keys within seven signs; finite extents.
inline std::string notationProblem(const Notation& n) {
    if (n.bars.empty() || n.bars.front().tick != 0) return "no bars from tick 0";
    for (std::size_t i = 0; i < n.bars.size(); ++i) {
        const Bar& b = n.bars[i];
        if (b.end <= b.tick || b.num < 1 || b.den < 1) return "bad bar";
        if (i > 0 && n.bars[i - 1].end != b.tick) return "bars not contiguous";
    }
    if (n.keys.empty() || n.fifths != n.keys.front().fifths) return "no key";
    for (const KeySignature& k : n.keys)
        if (k.fifths < -7 || k.fifths > 7) return "bad key";
    std::vector<const std::vector<NoteSegment>*> voices;
    for (Hand hand : kHands)
        for (const std::vector<NoteSegment>* voice : n.voicesOf(hand)) voices.push_back(voice);
    if (n.moreVoices[0].size() > 3 || n.moreVoices[1].size() > 3) return "more than four voices on a staff";
    for (const std::vector<NoteSegment>* voice : voices) {
        Tick end = 0;
        for (const NoteSegment& s : *voice) {
            const Bar& bar = n.bars[barIndexAt(n.bars, s.tick)];
            if (s.len < 1 || s.tick < end || s.tick + s.len > bar.end || s.len > n.maxLen) return "bad segment";
            if (s.rest != s.heads.empty()) return "rest with heads or note without";
            for (std::size_t k = 0; k < s.heads.size(); ++k) {
                if (s.heads[k].event >= n.events.size()) return "head of no event";
                if (k > 0 && s.heads[k - 1].step > s.heads[k].step) return "heads out of order";
            }
            end = s.tick + s.len;
        }
    }
    for (std::size_t h = 0; h < 2; ++h)
        for (const GraceGroup& g : n.graces[h])
            if (g.voice < 0 || static_cast<std::size_t>(g.voice) > n.moreVoices[h].size())
                return "grace in a voice the staff does not have";
    const VerticalExtents& e = n.extents;
    for (double v : {e.above, e.gap, e.below, e.dynamics})
        if (!std::isfinite(v)) return "extents not finite";
    return "";
}

// Every project the reader accepts becomes a sound notation and a
// well-formed MusicXML document of one measure per bar.
inline bool checkNotation(ByteView input) {
    Bytes wrapped;
    Project project;
    try {
        project = readProject(projectFileOf(input, wrapped));
    } catch (const Error&) {
        return true;
    }
    Notation notation = notationForProject(project);
    if (!notationProblem(notation).empty()) return false;
    std::string xml = toMusicXml(notation, scoreHeaderFor(project, "en", "score"));
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype)) return false;
    std::size_t measures = 0;
    for (pugi::xml_node m : document.child("score-partwise").child("part").children("measure")) {
        (void)m;
        ++measures;
    }
    return measures == notation.bars.size();
}

// What every notated import promises, as the first broken promise ("" when
// none): sorted notes of MIDI pitches and positive lengths at non-negative
// ticks, each of a listed source; sorted maps of values a project file keeps.
inline std::string scoreProblem(const ImportedScore& score) {
    std::set<std::string> keys;
    for (const Source& s : score.sources)
        if (!keys.insert(s.key).second) return "source listed twice: " + s.key;
    for (std::size_t i = 0; i < score.notes.size(); ++i) {
        const ImportedNote& n = score.notes[i];
        if (i > 0) {
            const ImportedNote& p = score.notes[i - 1];
            if (p.tick > n.tick || (p.tick == n.tick && p.pitch > n.pitch)) return "notes out of order";
        }
        if (!(n.tick >= 0) || !(n.dur >= 1) || n.pitch < 0 || n.pitch > 127) return "bad note";
        if (n.alter && (*n.alter < -2 || *n.alter > 2)) return "bad alteration";
        if (n.fingering && (*n.fingering < 1 || *n.fingering > 5)) return "bad fingering";
        if (!keys.count(sourceKey(n.source))) return "note of an unlisted source " + sourceKey(n.source);
        if (n.origin) {
            if (n.origin->written.pitch < 0 || n.origin->written.pitch > 127 || n.origin->written.dur < 1 ||
                n.origin->written.tick < 0)
                return "bad origin";
            if (n.origin->graces)
                for (int p : n.origin->graces->pitches)
                    if (p < 0 || p > 127) return "bad grace";
        }
    }
    for (std::size_t i = 0; i < score.tempo.size(); ++i) {
        if (!(score.tempo[i].bpm > 0) || score.tempo[i].tick < 0) return "bad tempo";
        if (i > 0 && score.tempo[i - 1].tick >= score.tempo[i].tick) return "tempo out of order";
    }
    for (std::size_t i = 0; i < score.timeSignatures.size(); ++i) {
        const TimeSignature& t = score.timeSignatures[i];
        if (t.num < 1 || t.num > 255 || t.den < 1 || t.tick < 0) return "bad time signature";
        if (i > 0 && score.timeSignatures[i - 1].tick >= t.tick) return "time signatures out of order";
    }
    if (score.keySignatures)
        for (const KeySignature& k : *score.keySignatures)
            if (k.fifths < -127 || k.fifths > 127 || k.tick < 0) return "bad key";
    if (score.labels)
        for (const Label& l : *score.labels)
            if (l.tick < 0 || l.text.empty()) return "bad label";
    if (score.registrations)
        for (const Registration& r : *score.registrations)
            if (r.tick < 0 || r.middle < 0 || r.middle > 3) return "bad registration";
    if (score.bellows)
        for (const BellowsMark& b : *score.bellows)
            if (b.tick < 0) return "bad bellows mark";
    for (const std::optional<std::string>* text :
         {&score.title, &score.subtitle, &score.composer, &score.copyright, &score.tempoText})
        if (*text && (text->value().empty() || !isValidUtf8(**text))) return "bad text";
    return "";
}

// Readers of notated files: typed errors only, and a sound score otherwise.
inline bool checkNotated(ImportedScore (*read)(std::string), ByteView input) {
    try {
        return scoreProblem(read(decodeXmlText(input))).empty();
    } catch (const Error&) {
        return true;
    }
}

inline bool checkMusicXml(ByteView input) { return checkNotated(readMusicXml, input); }
inline bool checkMuseScore(ByteView input) { return checkNotated(readMuseScore, input); }

// A project the reader accepts goes out as MusicXML and comes back with as
// many notes as it wrote, none twice; or the reader gives a typed error. (Not
// each in its place: MusicXML has no octave below 0, so a note under C0 comes
// back an octave higher.)
inline bool checkMusicXmlRoundTrip(ByteView input) {
    Bytes wrapped;
    Project project;
    try {
        project = readProject(projectFileOf(input, wrapped));
    } catch (const Error&) {
        return true;
    }
    Notation notation = notationForProject(project);
    std::string xml = toMusicXml(notation, scoreHeaderFor(project, "en", "score"));
    try {
        int duplicates = 0;
        std::set<NoteKey> read = readBackNotes(xml, &duplicates);
        return duplicates == 0 && read.size() == writtenNotes(notation).size();
    } catch (const Error&) {
        return true;
    }
}

// The "print" object of a project file. Settings the reader accepts save and
// read back the same and lay the piece out on a finite number of pages,
// every system on one of them at finite places.
inline bool checkPrintSettings(ByteView input) {
    static const std::string head = [] {
        Project p;
        p.instrument = builtInInstrument(kButtonAccordionB);
        std::vector<Note> notes;
        for (int i = 0; i < 48; ++i) {
            Note n;
            n.id = i + 1;
            n.tick = i * 480;
            n.dur = 480;
            n.pitch = i % 2 ? 48 + i % 12 : 67 + i % 14;
            n.hand = i % 2 ? Hand::L : Hand::R;
            notes.push_back(n);
        }
        p.notes = NoteList(std::move(notes));
        std::string text = projectJsonText(p);
        text.pop_back();  // the closing brace
        return text;
    }();
    std::string json = head + ",\"print\":" + std::string(asText(input)) + "}";
    Bytes wrapped;
    Project project;
    try {
        project = readProject(projectFileOf(asBytes(json), wrapped));
        if (!(readProject(writeProject(project, 0)) == project)) return false;
    } catch (const Error&) {
        return true;
    }
    PrintSettings settings = project.print.value_or(PrintSettings{});
    if (!(settings.staffSizeMm > 0) || !std::isfinite(settings.staffSizeMm)) return false;
    Notation notation = notationForProject(project);
    PagePlan plan = planPages(notation, scoreHeaderFor(project, "en", "score"), settings);
    if (plan.pages < 1 || !std::isfinite(plan.space) || !(plan.space > 0)) return false;
    for (const PlacedSystem& placed : plan.systems) {
        if (placed.page < 0 || placed.page >= plan.pages) return false;
        if (!std::isfinite(placed.top) || !std::isfinite(placed.height) || !std::isfinite(placed.stretch)) return false;
        for (std::size_t i = 0; i < placed.xs.size(); ++i)
            if (!std::isfinite(placed.xs[i]) || (i > 0 && placed.xs[i] < placed.xs[i - 1])) return false;
    }
    return true;
}

// Chord symbols and the choices of the accompany dialog. The first byte picks
// the style, the second the metre, the symbols' spacing, alternating basses
// and legato; each further line is a chord label over a melody as long.
// Whatever the labels say, the accompaniment stays a left hand of real
// notes inside the piece, a few to a beat.
inline bool checkAccompaniment(ByteView input) {
    if (input.size() < 2) return true;
    static constexpr TimeSignature kMetres[] = {{0, 4, 4}, {0, 3, 4}, {0, 2, 4},  {0, 6, 8},
                                                {0, 9, 8}, {0, 5, 4}, {0, 12, 8}, {0, 7, 8}};
    Project p;
    p.instrument = builtInInstrument(input[1] & 0x80 ? kPianoAccordion : kButtonAccordionB);
    p.timeSignatures = std::vector<TimeSignature>{kMetres[input[1] & 7]};
    const Tick step = p.ppq / 2 * (1 + ((input[1] >> 3) & 3));
    std::vector<Label> labels;
    std::string_view rest = asText(input.subspan(2));
    while (!rest.empty() && labels.size() < 512) {
        std::size_t end = std::min(rest.find('\n'), rest.size());
        if (end > 0)
            labels.push_back({static_cast<Tick>(labels.size()) * step, Hand::R, std::string(rest.substr(0, end))});
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    std::vector<Note> melody;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Note n;
        n.id = static_cast<int>(i) + 1;
        n.tick = static_cast<Tick>(i) * step;
        n.dur = step;
        n.pitch = 72;
        melody.push_back(n);
    }
    p.notes = NoteList(std::move(melody));
    p.labels = std::move(labels);
    AccompanyOptions options;
    options.style = static_cast<AccompanyStyle>(input[0] % 6);
    options.alternate = (input[1] >> 5) & 1;
    options.legato = (input[1] >> 6) & 1;
    Accompaniment a;
    try {
        a = accompany(std::make_shared<const Project>(std::move(p)), options);
    } catch (const Error&) {
        return true;
    }
    if (!a.project) return false;
    const Tick pieceEnd = static_cast<Tick>(a.project->labels.get().size()) * step;
    std::size_t written = 0;
    for (const Note& n : a.project->notes) {
        if (!isAccompaniment(n)) continue;
        ++written;
        if (n.hand != Hand::L || n.tick < 0 || n.dur < 1 || n.end() > pieceEnd || n.pitch < 0 || n.pitch > 127)
            return false;
    }
    // A bass and a chord of three at most on every eighth and every symbol.
    const std::size_t most =
        4 * (static_cast<std::size_t>(pieceEnd / (a.project->ppq / 2)) + a.project->labels.get().size() + 1);
    return written == static_cast<std::size_t>(a.notes) && written <= most;
}

}  // namespace plivora::fuzz
