#pragma once

#include <string>

namespace plivora::glyph {

// SMuFL code points of the music font.
inline constexpr char32_t kGClef = 0xE050, kFClef = 0xE062;
inline constexpr char32_t kWholeHead = 0xE0A2, kHalfHead = 0xE0A3, kBlackHead = 0xE0A4;
inline constexpr char32_t kDot = 0xE1E7;
inline constexpr char32_t kFingeringZero = 0xED10;  // fingering digits 0-9 follow
inline constexpr char32_t kParenLeft = 0xE0F5, kParenRight = 0xE0F6;
inline constexpr char32_t kSharp = 0xE262, kFlat = 0xE260, kNatural = 0xE261, kDoubleSharp = 0xE263,
                          kDoubleFlat = 0xE264;
inline constexpr char32_t kRests[6] = {0xE4E3, 0xE4E4, 0xE4E5, 0xE4E6, 0xE4E7, 0xE4E8};
inline constexpr char32_t kFlagsUp[3] = {0xE240, 0xE242, 0xE244};
inline constexpr char32_t kFlagsDown[3] = {0xE241, 0xE243, 0xE245};
inline constexpr char32_t kStaccatoAbove = 0xE4A2, kStaccatoBelow = 0xE4A3;
inline constexpr char32_t kAccentAbove = 0xE4A0, kAccentBelow = 0xE4A1;
inline constexpr char32_t kDynamicP = 0xE520, kDynamicM = 0xE521, kDynamicF = 0xE522;
inline constexpr char32_t kTimeDigit0 = 0xE080;
inline constexpr char32_t kTupletDigit0 = 0xE880;  // tuplet digits 0-9 follow
inline constexpr char32_t kQuarterNoteUp = 0xECA5;

// Widths in staff spaces.
inline constexpr double kWholeHeadWidth = 1.492, kHeadWidth = 1.3;

// The glyph and width of a printed alteration (-2..+2).
char32_t accidentalGlyph(int alter);
double accidentalWidth(int alter);

// Key signature positions on the right staff (the left staff is 14 steps lower).
inline constexpr int kSharpSteps[7] = {38, 35, 39, 36, 33, 37, 34};
inline constexpr int kFlatSteps[7] = {34, 37, 33, 36, 32, 35, 31};

std::string text(char32_t codePoint);
// The digits of a number as time-signature glyphs.
std::string timeDigits(int number);

}  // namespace plivora::glyph
