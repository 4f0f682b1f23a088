/*
 * Builds the source key: a track wins over part and staff, and with none of them the result is
 * "part:|staff:1".
 */
#include "project/note.h"

namespace plivora {

std::string sourceKey(const SourceRef& ref) {
    if (ref.track) return "track:" + std::to_string(*ref.track);
    return "part:" + ref.part.value_or("") + "|staff:" + std::to_string(ref.staff.value_or(1));
}

}  // namespace plivora
