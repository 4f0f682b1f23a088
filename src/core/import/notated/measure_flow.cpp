/*
 * Works out the order in which measures are played by walking them as a player would, with a
 * current section, a pass number and a flag for the one jump taken. The two other steps tidy what
 * is shown along that order: a metre that matches a measure's real length, and a key list with
 * only the changes.
 */
#include "import/notated/measure_flow.h"

#include <algorithm>
#include <cmath>

namespace plivora {

void addEndings(MeasureFlow& measure, const std::vector<int>& endings) {
    for (int e : endings) {
        if (measure.endings.size() >= kMaxEndingsPerMeasure) return;
        if (std::find(measure.endings.begin(), measure.endings.end(), e) == measure.endings.end())
            measure.endings.push_back(e);
    }
}

std::vector<std::size_t> playOrder(const std::vector<MeasureFlow>& measures) {
    std::optional<std::size_t> segno, coda;
    // The highest ending number in the whole score, used to choose voltas after a jump.
    int lastEnding = 1;
    for (std::size_t i = 0; i < measures.size(); ++i) {
        if (measures[i].segno && !segno) segno = i;
        if (measures[i].coda && !coda) coda = i;
        for (int e : measures[i].endings) lastEnding = std::max(lastEnding, e);
    }

    std::vector<std::size_t> order;
    std::size_t sectionStart = 0;
    int pass = 1;
    bool jumped = false;
    std::size_t a = 0;
    std::optional<std::size_t> previous;  // the measure looked at in the step before
    for (int step = 0; step < kMaxPlayOrderSteps && a < measures.size(); ++step) {
        const MeasureFlow& m = measures[a];
        // Coming back to the start of the current section must not reset the pass, or the repeat
        // would never end.
        if (m.repeatStart && a != sectionStart) {
            sectionStart = a;
            pass = 1;
        }
        // Walking on out of a volta closes its section, as a forward repeat
        // would: the next repeat starts here, from its first pass.
        if (!jumped && previous && *previous + 1 == a && !measures[*previous].endings.empty() && m.endings.empty()) {
            sectionStart = a;
            pass = 1;
        }
        previous = a;
        int selecting = jumped ? lastEnding : pass;
        // A measure outside the current pass is stepped over, but still becomes the previous one
        // and still uses up a step.
        if (!m.endings.empty() && std::find(m.endings.begin(), m.endings.end(), selecting) == m.endings.end()) {
            ++a;
            continue;
        }
        order.push_back(a);
        if (jumped && m.fine) break;
        // Only a coda further on is taken, so this jump always moves forward.
        if (jumped && m.toCoda && coda && *coda > a) {
            a = *coda;
            continue;
        }
        // With measure 2 as ending 1 closing a repeat and measure 3 as ending 2, the order is 0 1
        // 2 0 1 3.
        if (m.repeatEnd > 0 && !jumped) {
            if (pass < m.repeatEnd) {
                ++pass;
                a = sectionStart;
                continue;
            }
            // After the last pass, a later backward repeat without a start of its own returns to
            // the measure after this one.
            pass = 1;
            sectionStart = a + 1;
        }
        // Reached only once the repeats of this measure are used up. A D.S. without a segno is
        // ignored, and a D.C. wins over a D.S.
        if (!jumped && (m.daCapo || (m.dalSegno && segno))) {
            jumped = true;
            a = m.daCapo ? 0 : *segno;
            continue;
        }
        ++a;
    }
    return order;
}

Metre fitTimeSignature(Metre written, Tick length) {
    if (written.den > 0 && std::llround(written.num * (3840.0 / written.den)) == length) return written;
    for (int den : {written.den, 8, 16}) {
        if (den <= 0) continue;
        // A pickup of 960 ticks in 4/4 becomes 1/4. One of 1440 is 1.5 quarters, so the eighths
        // are tried and give 3/8.
        double n = static_cast<double>(length) / (3840.0 / den);
        if (n > 0 && n <= 255 && n == std::floor(n)) return {static_cast<int>(n), den};
    }
    return written;
}

std::vector<KeySignature> collapseKeys(const std::vector<KeySignature>& keys) {
    std::vector<KeySignature> out;
    for (const KeySignature& k : keys) {
        std::optional<int> fifths = writtenFifths(k.fifths);
        // Compared after conversion, so a key and its enharmonic twin do not count as a change.
        if (!fifths || (!out.empty() && out.back().fifths == *fifths)) continue;
        out.push_back({out.empty() ? 0 : k.tick, *fifths});
    }
    return out;
}

}  // namespace plivora
