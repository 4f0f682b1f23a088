/*
 * Builds the header from the project's metadata and, for an untitled project, the document's name.
 * The title can still come out empty, but there is a tempo in every case.
 */
#include "notation/score_header.h"

#include <cmath>

#include "base/text.h"

namespace plivora {

namespace {

// A translation that exists but is blank still wins here, so the caller falls back to the
// document's name and not to another language.
std::string titleIn(const LocalizedName& title, std::string_view language) {
    if (const std::string* own = title.find(language)) return *own;
    if (const std::string* en = title.find("en")) return *en;
    return title.empty() ? std::string() : title.entries().front().second;
}

TempoMark tempoOf(const Project& project) {
    if (project.meta.tempoMark && !trimText(*project.meta.tempoMark).empty())
        return parseTempoMark(*project.meta.tempoMark);
    double bpm = 120;
    // Of several points at tick 0 the last counts.
    for (const TempoPoint& t : project.tempo)
        if (t.tick == 0) bpm = t.bpm;
    return {"", std::round(bpm)};
}

}  // namespace

ScoreHeader scoreHeaderFor(const Project& project, std::string_view language, std::string_view documentName) {
    ScoreHeader header;
    header.title = std::string(trimText(titleIn(project.meta.title, language)));
    if (header.title.empty()) header.title = std::string(trimText(documentName));
    header.subtitle = project.meta.subtitle;
    header.composer = project.meta.composer;
    header.copyright = project.meta.copyright;
    header.tempo = tempoOf(project);
    return header;
}

}  // namespace plivora
