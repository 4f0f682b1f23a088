#pragma once

// Short views of an imported score for comparing readers' results.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "import/import_error.h"
#include "import/imported_score.h"

namespace plivora::testing {

struct N {
    double tick, dur;
    int pitch;
    friend bool operator==(const N&, const N&) = default;
    friend std::ostream& operator<<(std::ostream& o, const N& n) {
        return o << "{" << n.tick << ", " << n.dur << ", " << n.pitch << "}";
    }
};

inline std::vector<N> notesOf(const ImportedScore& score) {
    std::vector<N> out;
    for (const ImportedNote& n : score.notes) out.push_back({n.tick, n.dur, n.pitch});
    return out;
}

inline std::vector<int> pitchesOf(const ImportedScore& score) {
    std::vector<int> out;
    for (const ImportedNote& n : score.notes) out.push_back(n.pitch);
    return out;
}

// "code: detail" of the ImportError that `read` throws; empty when it succeeds.
inline std::string failure(const std::function<void()>& read) {
    try {
        read();
        return "";
    } catch (const ImportError& e) {
        return e.code() + ": " + e.detail();
    }
}

}  // namespace plivora::testing
