/*
 * Turns MIDI-style pitches into written notes and back, and guesses a piece's key. Everything
 * rests on the letter tables below: a key signature becomes one alteration per letter, spelling
 * looks for a letter whose altered pitch class matches, and the octave is worked out last. Key
 * detection compares the time spent on each pitch class with rotated profiles. No state is kept
 * between calls.
 */
#include "notation/key_spelling.h"

#include <algorithm>
#include <cmath>

namespace plivora {

namespace {

// Semitones above C of the letters C to B; the order tables below hold indices into it, so 3 is F.
constexpr int kNatural[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
constexpr int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};
// Expected weight of each semitone above the tonic, index 0 being the tonic itself; correlation()
// rotates them to other tonics.
constexpr double kMajorProfile[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr double kMinorProfile[12] = {6.33, 2.68, 3.52, 5.38, 2.6, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

// Rounds towards minus infinity for a positive divisor, where plain division would round -1 / 12
// to 0 and put notes below zero an octave too high.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::optional<int> whiteKeyLetter(int pc) {
    for (int letter = 0; letter < 7; ++letter)
        if (kNatural[letter] == pc) return letter;
    return std::nullopt;
}

Spelling withOctave(int pitch, int letter, int alteration) {
    // The alteration comes off before the octave is taken, since the octave belongs to the letter:
    // pitch 60 as B sharp gives 60 - 1 - 11 = 48, octave 3, step 27, one below middle C.
    int octave = floorDiv(pitch - alteration - kNatural[letter], 12) - 1;
    return {letter, alteration, octave * 7 + letter};
}

double correlation(const double (&weights)[12], const double (&profile)[12], int tonic) {
    double rotated[12];
    for (int c = 0; c < 12; ++c) rotated[c] = profile[pitchClass(c - tonic)];
    double meanW = 0, meanP = 0;
    for (int c = 0; c < 12; ++c) {
        meanW += weights[c];
        meanP += rotated[c];
    }
    meanW /= 12;
    meanP /= 12;
    double cov = 0, varW = 0, varP = 0;
    for (int c = 0; c < 12; ++c) {
        cov += (weights[c] - meanW) * (rotated[c] - meanP);
        varW += (weights[c] - meanW) * (weights[c] - meanW);
        varP += (rotated[c] - meanP) * (rotated[c] - meanP);
    }
    // Weights that are all equal have no variance; 0 stands in for the division by zero.
    if (varW == 0 || varP == 0) return 0;
    return cov / std::sqrt(varW * varP);
}

int fifthsOfPitchClass(int pc) {
    // A fifth is 7 semitones and 7 * 7 = 49 leaves 1, so this also inverts itself: G (7) gives 1,
    // F (5) gives 11, folded to -1. The result runs from -5 to 6.
    int f = pitchClass(7 * pc);
    return f > 6 ? f - 12 : f;
}

}  // namespace

int naturalPitchClass(int letter) { return kNatural[((letter % 7) + 7) % 7]; }

std::array<int, 7> keyAlterations(int fifths) {
    std::array<int, 7> a{};
    int count = std::min(7, std::abs(fifths));
    for (int i = 0; i < count; ++i) {
        if (fifths > 0)
            a[static_cast<std::size_t>(kSharpOrder[i])] = 1;
        else
            a[static_cast<std::size_t>(kFlatOrder[i])] = -1;
    }
    return a;
}

int fifthsAt(const std::vector<KeySignature>& keys, int defaultFifths, Tick tick) {
    std::ptrdiff_t i = lastAtOrBefore(keys, tick);
    return i < 0 ? defaultFifths : keys[static_cast<std::size_t>(i)].fifths;
}

int detectKey(const std::vector<WeightedPitches>& items) {
    double weights[12] = {};
    bool any = false;
    for (const auto& item : items)
        for (int p : item.pitches) weights[pitchClass(p)] += static_cast<double>(item.dur);
    for (double w : weights) any = any || w > 0;
    if (!any) return 0;
    // Below any correlation, so the first candidate is taken; on a tie the earlier one stays.
    double best = -2;
    int result = 0;
    for (int tonic = 0; tonic < 12; ++tonic) {
        double major = correlation(weights, kMajorProfile, tonic);
        if (major > best) {
            best = major;
            result = fifthsOfPitchClass(tonic);
        }
        double minor = correlation(weights, kMinorProfile, tonic);
        if (minor > best) {
            best = minor;
            // A minor key is reported as its relative major, three semitones up: A minor (9)
            // becomes C, 0 fifths.
            result = fifthsOfPitchClass(tonic + 3);
        }
    }
    return result;
}

Spelling spellInKey(int pitch, int fifths) {
    std::array<int, 7> a = keyAlterations(fifths);
    int pc = pitchClass(pitch);
    // Letters of the key come before plain white keys, so with seven sharps pitch class 0 is B
    // sharp and not C natural.
    for (int letter = 0; letter < 7; ++letter)
        if (pitchClass(kNatural[letter] + a[static_cast<std::size_t>(letter)]) == pc)
            return withOctave(pitch, letter, a[static_cast<std::size_t>(letter)]);
    if (auto white = whiteKeyLetter(pc)) return withOctave(pitch, *white, 0);
    // A black key has a white key on both sides, so these lookups find a letter. Pitch 61 is D
    // flat with one flat and C sharp in C major.
    if (fifths < 0) return withOctave(pitch, *whiteKeyLetter(pitchClass(pc + 1)), -1);
    return withOctave(pitch, *whiteKeyLetter(pitchClass(pc - 1)), 1);
}

Spelling spellPitch(int pitch, int fifths, std::optional<int> alter) {
    if (!alter || *alter < -2 || *alter > 2) return spellInKey(pitch, fifths);
    // A stored alteration counts only if it leads to a white key: pitch 60 with +1 is B sharp, but
    // 62 with +1 would need pitch class 1 and falls back to the key.
    if (auto white = whiteKeyLetter(pitchClass(pitch - *alter))) return withOctave(pitch, *white, *alter);
    return spellInKey(pitch, fifths);
}

int pitchAtStep(int step, int fifths) {
    int letter = ((step % 7) + 7) % 7;
    return (floorDiv(step, 7) + 1) * 12 + kNatural[letter] + keyAlterations(fifths)[static_cast<std::size_t>(letter)];
}

int nextRespelling(int pitch, int currentAlteration) {
    std::vector<int> candidates;
    for (int k = -2; k <= 2; ++k)
        if (whiteKeyLetter(pitchClass(pitch - k))) candidates.push_back(k);
    auto it = std::find(candidates.begin(), candidates.end(), currentAlteration);
    // Wraps to the first candidate, also when the current alteration does not fit the pitch. Pitch
    // 60 cycles through -2, 0 and 1. The list is never empty, as each pitch is a white key or next
    // to one.
    if (it == candidates.end() || ++it == candidates.end()) return candidates.front();
    return *it;
}

}  // namespace plivora
