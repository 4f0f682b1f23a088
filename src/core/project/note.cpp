#include "project/note.h"

namespace plivora {

std::string sourceKey(const SourceRef& ref) {
    if (ref.track) return "track:" + std::to_string(*ref.track);
    return "part:" + ref.part.value_or("") + "|staff:" + std::to_string(ref.staff.value_or(1));
}

std::string_view toString(Articulation a) { return a == Articulation::Staccato ? "staccato" : "accent"; }

std::optional<Articulation> parseArticulation(std::string_view s) {
    if (s == "staccato") return Articulation::Staccato;
    if (s == "accent") return Articulation::Accent;
    return std::nullopt;
}

std::string_view toString(OrnamentKind k) {
    switch (k) {
        case OrnamentKind::Mordent:
            return "mordent";
        case OrnamentKind::Turn:
            return "turn";
        case OrnamentKind::Tremolo:
            return "tremolo";
        case OrnamentKind::Trill:
            break;
    }
    return "trill";
}

std::optional<OrnamentKind> parseOrnamentKind(std::string_view s) {
    if (s == "trill") return OrnamentKind::Trill;
    if (s == "mordent") return OrnamentKind::Mordent;
    if (s == "turn") return OrnamentKind::Turn;
    if (s == "tremolo") return OrnamentKind::Tremolo;
    return std::nullopt;
}

}  // namespace plivora
