#pragma once

// The body of the LilyPond events fuzz target, shared with its regression
// test. The events text is written by another program (LilyPond running the
// user's file): any bytes may arrive.

#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "import/lilypond/lilypond_events.h"
#include "instrument/instrument.h"
#include "io/bytes.h"
#include "open/create_project.h"

namespace plivora::fuzz {

// Sorted playable notes whose sources are listed, and a score that becomes a
// project; or a typed error.
inline bool checkLilyPondEvents(ByteView input) {
    std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    try {
        ImportedScore score = readLilyPondEvents(text);
        std::set<std::string> keys;
        for (const Source& s : score.sources)
            if (!keys.insert(s.key).second) return false;
        for (std::size_t i = 0; i < score.notes.size(); ++i) {
            const ImportedNote& n = score.notes[i];
            if (n.dur < 1 || n.tick < 0 || n.pitch < 0 || n.pitch > 127) return false;
            if (n.fingering && (*n.fingering < 1 || *n.fingering > 5)) return false;
            if (!n.ghost && !keys.count(sourceKey(n.source))) return false;
            if (i > 0) {
                const ImportedNote& p = score.notes[i - 1];
                if (p.tick > n.tick || (p.tick == n.tick && p.pitch > n.pitch)) return false;
            }
        }
        for (std::size_t i = 1; i < score.timeSignatures.size(); ++i)
            if (score.timeSignatures[i - 1].tick >= score.timeSignatures[i].tick) return false;
        createProject(score, builtInInstrument(kPianoAccordion), "fuzz");
    } catch (const Error&) {}
    return true;
}

}  // namespace plivora::fuzz
