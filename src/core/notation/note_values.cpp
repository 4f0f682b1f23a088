#include "notation/note_values.h"

#include <algorithm>
#include <cmath>

namespace plivora {

namespace {

bool wholeMultiple(double x, double unit) {
    double q = x / unit;
    return std::abs(q - std::round(q)) < 1e-6;
}

// Whether a value may start `offset` quarters into its bar.
bool aligned(const NoteValue& v, double offset, bool rest, double ticksToBarEnd, int ppq, double tolerance) {
    if (v.dots == 0) {
        if (wholeMultiple(offset, v.quarters)) return true;
        // The last two beats of a 3/4 or 5/4 bar take one half note.
        return v.value == 2 && wholeMultiple(offset, 1) && std::abs(ticksToBarEnd - 2.0 * ppq) <= tolerance;
    }
    if (rest) return false;
    // A dotted quarter on a half-note boundary, or at 0 and 1.5 as in 6/8.
    return wholeMultiple(offset, 2 * v.value) || wholeMultiple(offset, v.quarters);
}

const NoteValue& valueAt(double remaining, double offset, bool rest, double ticksToBarEnd, int ppq, double tolerance) {
    for (const NoteValue& v : kValueTable)
        if (v.quarters * ppq <= remaining + tolerance && aligned(v, offset, rest, ticksToBarEnd, ppq, tolerance))
            return v;
    return kValueTable.back();
}

}  // namespace

void splitIntoValues(Tick start, Tick end, Tick barStart, Tick barEnd, bool rest, int ppq,
                     std::vector<ValuePiece>& out) {
    const double tolerance = ppq / 16.0;  // half a grid step, always above 0
    Tick pos = start;
    while (static_cast<double>(end - pos) >= tolerance) {
        double remaining = static_cast<double>(end - pos);
        double offset = static_cast<double>(pos - barStart) / ppq;
        const NoteValue& v = valueAt(remaining, offset, rest, static_cast<double>(barEnd - pos), ppq, tolerance);
        // Every piece advances by at least a tick, whatever the ppq.
        Tick len = std::min<Tick>(std::max<Tick>(1, std::llround(v.quarters * ppq)), end - pos);
        out.push_back({pos, len, v.value, v.dots});
        pos += len;
    }
}

void splitTupletValues(Tick start, Tick end, Tick spanStart, int actual, int normal, bool rest, int ppq,
                       std::vector<ValuePiece>& out) {
    actual = std::max(1, actual);
    normal = std::max(1, normal);
    // Ticks in a tuplet whose grid does not divide a quarter (sevenths) are
    // rounded: their written place is the nearest sixty-fourth.
    const Tick finest = std::max<Tick>(1, ppq / 16);
    auto written = [&](Tick tick) {
        return roundToMultiple(static_cast<Tick>(std::llround(static_cast<double>(tick - spanStart) * actual / normal)),
                               finest);
    };
    auto played = [&](Tick w) {
        return spanStart + static_cast<Tick>(std::llround(static_cast<double>(w) * normal / actual));
    };
    const Tick to = written(end);
    Tick pos = written(start);
    Tick tick = start;
    while (tick < end) {
        const NoteValue* chosen = &kValueTable.back();
        for (const NoteValue& v : kValueTable) {
            const Tick len = std::llround(v.quarters * ppq);
            const Tick half = std::max<Tick>(1, std::llround(v.value * ppq / 2));
            if (len <= to - pos && (v.dots == 0 || !rest) && pos % half == 0) {
                chosen = &v;
                break;
            }
        }
        pos += std::max<Tick>(1, std::llround(chosen->quarters * ppq));
        // What is left under the shortest value joins the last piece.
        Tick next = pos + std::llround(kValueTable.back().quarters * ppq) > to ? end : std::min(end, played(pos));
        next = std::max(next, tick + 1);
        out.push_back({tick, next - tick, chosen->value, chosen->dots, actual, normal});
        tick = next;
    }
}

}  // namespace plivora
