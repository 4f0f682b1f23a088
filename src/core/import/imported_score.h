#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instrument/instrument.h"
#include "project/note.h"
#include "project/project.h"

namespace plivora {

// A note as a reader delivers it, at 960 ticks per quarter. Notes read from a
// file start on whole ticks; notes played for graces and ornaments may start
// on fractional ticks, which createProject rounds.
struct ImportedNote {
    double tick = 0;
    double dur = 1;
    int pitch = 60;  // sounding, transpositions applied
    SourceRef source;
    std::optional<int> fingering;
    std::optional<int> alter;
    std::vector<Articulation> articulations;  // empty means absent
    bool ghost = false;
    bool slurStart = false;
    bool slurEnd = false;
    std::optional<WrittenTuplet> tuplet;
    std::shared_ptr<const Origin> origin;

    friend bool operator==(const ImportedNote& a, const ImportedNote& b) {
        bool sameOrigin = a.origin == b.origin || (a.origin && b.origin && *a.origin == *b.origin);
        return sameOrigin && a.tick == b.tick && a.dur == b.dur && a.pitch == b.pitch && a.source == b.source &&
               a.fingering == b.fingering && a.alter == b.alter && a.articulations == b.articulations &&
               a.ghost == b.ghost && a.slurStart == b.slurStart && a.slurEnd == b.slurEnd && a.tuplet == b.tuplet;
    }
};

// An accordion register mark of the score, by the reeds it names.
struct Registration {
    Tick tick = 0;
    Hand hand = Hand::R;
    bool low = false;   // the 16' rank sounds
    int middle = 0;     // how many 8' ranks sound, 0-3
    bool high = false;  // the 4' rank sounds
    friend bool operator==(const Registration&, const Registration&) = default;
};

// What every reader returns: the notes of every track or staff with their
// sources, the tempo, metre and key maps, dynamics and accordion marks.
struct ImportedScore {
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> composer;
    std::optional<std::string> copyright;
    std::optional<std::string> tempoText;
    int ppq = kPpq;
    std::vector<TempoPoint> tempo;  // by tick, at most one per tick
    std::vector<TimeSignature> timeSignatures;
    std::optional<std::vector<KeySignature>> keySignatures;
    std::vector<ExpressionPoint> expression;
    std::optional<std::vector<DynamicMark>> dynamics;
    std::optional<std::vector<BellowsMark>> bellows;
    std::optional<std::vector<Label>> labels;
    std::optional<std::vector<Registration>> registrations;
    std::vector<ImportedNote> notes;  // by tick, then pitch
    std::vector<Source> sources;      // one per track or staff with notes

    friend bool operator==(const ImportedScore&, const ImportedScore&) = default;
};

}  // namespace plivora
