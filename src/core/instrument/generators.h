/*
 * Describes button layouts as plain parameter records and declares the functions that turn them
 * into keyboards. Data moves in two steps: a function that returns parameters picks the numbers,
 * and a builder expands them. The left hand needs one step more, because a StradellaLayout is only
 * an intermediate that converterKeyboard joins with a BassSystem to give the finished Keyboard.
 */
#pragma once

#include <vector>

#include "instrument/keyboard.h"

namespace plivora {

enum class BassSystem { B, C };

struct RowRange {
    int row;
    int firstCol;
    int lastCol;
};

struct ChromaticParams {
    int base;
    int shift;
    int rowCount;
    std::vector<RowRange> rows;
};

struct StradellaParams {
    int columns;
    int firstRoot;
    int stepDown;
    int bassLow;
    int chordLow;
    int diminishedShift;
};

struct FreeBassParams {
    int base;
    int shift;
    int columns;
    int firstRow;
    std::vector<int> rows;
    int low;
    int high;
};

// Buttons and sounds of a Stradella bass, before it becomes a keyboard.
struct StradellaLayout {
    std::vector<Button> buttons;
    std::vector<ModeEntry> sounds;
};

ChromaticParams chromaticParams(BassSystem system);
StradellaParams buttonStradellaParams();
StradellaParams pianoStradellaParams();
FreeBassParams freeBassParams(BassSystem system);

Keyboard chromaticKeyboard(const ChromaticParams& params);
Keyboard pianoKeyboard(int lowest, int highest);
StradellaLayout stradellaKeyboard(const StradellaParams& params);
std::vector<ModeEntry> freeBassRows(const FreeBassParams& params);
Keyboard converterKeyboard(const StradellaLayout& stradella, BassSystem system);

}  // namespace plivora
