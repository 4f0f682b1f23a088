#pragma once

#include <optional>
#include <vector>

#include "base/ticks.h"
#include "project/project.h"

namespace plivora {

// How the player moves through one measure of the file.
struct MeasureFlow {
    bool repeatStart = false;
    int repeatEnd = 0;         // times the section is played; 0: no repeat ends here
    std::vector<int> endings;  // the passes of a volta that play this measure
    bool segno = false;
    bool coda = false;    // the coda sign, where a jump to the coda lands
    bool toCoda = false;  // after a D.C. or D.S., jump to the coda from here
    bool fine = false;
    bool daCapo = false;
    bool dalSegno = false;
};

// Ending numbers one measure keeps: a volta names a few passes, never more.
inline constexpr std::size_t kMaxEndingsPerMeasure = 32;
// Adds the passes of a volta to a measure, each once, at most the cap.
void addEndings(MeasureFlow& measure, const std::vector<int>& endings);

// Loop steps before the play order is cut short, skipped measures counted:
// a jump that would loop for ever ends here.
inline constexpr int kMaxPlayOrderSteps = 10000;

// The measure indices in the order a musician plays them: repeats, voltas,
// D.C., D.S., To Coda and Fine. After a jump no repeat is taken again and
// every volta plays its last ending.
std::vector<std::size_t> playOrder(const std::vector<MeasureFlow>& measures);

// The signature to show for a measure of this length: the written one when
// it fits, else n/den, n/8 or n/16 (n at most 255), else the written one.
struct Metre {
    int num = 4;
    int den = 4;
    friend bool operator==(const Metre&, const Metre&) = default;
};
Metre fitTimeSignature(Metre written, Tick length);

// Keys from {measure start, fifths}: an entry only where the key changes, the
// first at tick 0. Keys beyond seven sharps or flats become their enharmonic
// twin, or are dropped when they name no key (writtenFifths).
std::vector<KeySignature> collapseKeys(const std::vector<KeySignature>& keys);

}  // namespace plivora
