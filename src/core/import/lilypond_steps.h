#pragma once

// Local copies of the steps that every notated reader shares (graces,
// legato, articulations, arpeggios, ornaments, fitted metres, collapsed keys,
// fermatas), kept in their own namespace until the LilyPond reader can use
// the shared ones. Same names, fields and behaviour; nothing else uses them.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ticks.h"
#include "import/imported_score.h"
#include "project/create_project.h"

namespace plivora::lilypond_steps {

// A written note before finishNotes turns it into the notes that are played.
struct NoteEntry {
    ImportedNote note;
    std::shared_ptr<Origin> origin;  // shared by every note played for it
    std::string key;                 // the voice: equal keys, one voice
    bool tied = false;
    std::optional<double> articulation;  // the smallest length factor written
    bool accent = false;
    bool slurStart = false;
    bool slurEnd = false;
    bool legato = false;
    bool arpeggio = false;
    std::optional<Ornament> ornament;
    int fifths = 0;
};

struct WaitingGrace {
    int pitch = 60;
    bool slash = false;
    std::optional<int> fingering;
};

inline constexpr double kArpeggioStepTicks = 60;  // a 64th note
inline constexpr double kStaccatoThreshold = 0.5;
inline constexpr std::size_t kMaxImportedNotes = kMaxProjectNotes;

void attachGraces(NoteEntry& entry, const std::vector<WaitingGrace>& graces, std::vector<NoteEntry>& out);
// Throws ImportError("too-large") beyond `limit` notes.
std::vector<ImportedNote> finishNotes(std::vector<NoteEntry> entries, std::size_t limit = kMaxImportedNotes);
std::string originGroup(double tick, int pitch, const SourceRef& source);

// The length factor of an articulation by its MusicXML name; none for others.
std::optional<double> articulationFactor(std::string_view name);
inline bool isAccentName(std::string_view name) { return name == "accent" || name == "strong-accent"; }

struct Metre {
    int num = 4;
    int den = 4;
    friend bool operator==(const Metre&, const Metre&) = default;
};
Metre fitTimeSignature(Metre written, Tick length);
std::vector<KeySignature> collapseKeys(const std::vector<KeySignature>& keys);

struct Fermata {
    Tick tick = 0;
    Tick dur = 0;
    friend bool operator==(const Fermata&, const Fermata&) = default;
};
inline constexpr double kFermataSlowing = 2;
inline constexpr double kDefaultFermataBpm = 120;
inline constexpr double kMinFermataBpm = 1e-3;
std::vector<TempoPoint> tempoWithFermatas(std::vector<TempoPoint> events, std::vector<Fermata> fermatas);

}  // namespace plivora::lilypond_steps
