#pragma once

namespace plivora {

// Every distance of the engraving, in staff spaces unless it says pixels.
// Thicknesses the music font states itself are Bravura's own engraving
// defaults; the rest are this engraver's choices.
struct EngravingStyle {
    // The font's engraving defaults.
    double staffLineThickness = 0.13;
    double stemThickness = 0.12;
    double legerLineThickness = 0.16;
    double legerLineExtension = 0.4;
    double beamThickness = 0.5;
    double beamSpacing = 0.25;
    double thinBarlineThickness = 0.16;
    double thickBarlineThickness = 0.5;
    double barlineSeparation = 0.4;
    double hairpinThickness = 0.16;
    double slurMidpointThickness = 0.22;
    double tieMidpointThickness = 0.22;

    // Hairlines never thinner than this on screen (pixels).
    double minLinePixels = 1.0;

    // Staff and header.
    double staffLeftInset = 0.4;      // the staff lines start this far right of the brace's room
    double clefX = 0.9;               // from the system's barline
    double keyX = 3.6;                // the key signature, from the staff's start
    double keySignStep = 1.05;        // between the signs of a key signature
    double timeAfterKey = 0.2;        // between the key signature and the metre
    double changeInset = 0.45;        // a key or metre change, right of its barline
    double barlineBeforeNote = 2.1;   // a barline stands this far before its bar's first note
    double finalBarlineInset = 0.37;  // the final thick barline's left, before the system's end
    double systemEndRoom = 0.3;       // what a system may draw past its final barline
    double braceGap = 0.3;            // between the brace and the system's barline
    double braceMinWidth = 0.8;
    double braceMaxWidth = 1.6;
    double braceWidthPerHeight = 0.09;  // of the grand staff's height
    double braceThickness = 0.32;       // of its width

    // Bar numbers.
    double barNumberSize = 0.95;    // the staff view's, at least 9 pixels
    double barNumberAbove = 0.6;    // baseline above the top line
    double barNumberRight = 0.4;    // right of the barline
    double systemNumberSize = 1.6;  // a printed system's, in the serif
    double systemNumberAbove = 2.4;

    // Heads, stems and flags.
    double secondShiftInset = 0.1;  // a displaced head of a second overlaps its neighbour by this
    double stemInset = 0.05;        // the stem stands this far inside the head's edge
    double stemAttachUp = 0.16;     // where the stem meets the head, above or below its centre
    double stemAttachDown = 0.17;
    double stemLength = 3.5;
    double dotGap = 0.3;   // between the head and its first dot
    double dotStep = 0.5;  // between dots
    double restDotGap = 1.5;
    double restLeft = 0.5;        // a rest's left, before its tick
    double wholeRestHalf = 0.65;  // half a whole-bar rest's width

    double hitHeight = 1.1;  // a head's box for the mouse

    // The staff view zoomed far out: when the piece's shorter notes (the
    // lower quartile of its written lengths) get less room than this, their
    // heads, accidentals and marks run into one blot, so the strip shows only
    // its staff lines, barlines and each head as a small mark.
    double simplifiedBelowRoom = 1.0;
    double simplifiedHeadHeight = 0.8;   // a head's mark, centred on its line or space
    double simplifiedHeadWidth = 1.0;    // at most, for a long note
    double simplifiedHeadMinPixels = 2;  // at least, for a short one
    double simplifiedHeadGap = 0.15;     // between a mark and the next note's, at least
    double simplifiedLedgerReach = 0.2;  // a ledger line's reach past its mark

    // Accidentals.
    double accidentalGap = 0.25;    // between an accidental and its head
    double accidentalColumn = 1.1;  // between columns of accidentals
    int accidentalSixth = 6;        // steps under which stacked accidentals move out a column

    // An arpeggio sign: a wavy line left of the chord and its accidentals.
    double arpeggioGap = 0.3;         // between the line and what stands right of it
    double arpeggioAmplitude = 0.25;  // the wave's swing either side of its middle
    double arpeggioWave = 0.5;        // the height of one swing
    double arpeggioOverhang = 0.5;    // past the outer heads
    double arpeggioThickness = 0.14;

    // Beams.
    double beamOverhang = 0.05;  // past the outer stems
    double beamHook = 1.1;       // a partial beam's length
    double beamMaxRise = 1.0;    // a beam rises or falls at most this much over its group
    double beamMaxSlope = 0.25;  // and at most this much a space along it

    // Ties, slurs and hairpins.
    double tieMinLength = 0.5;
    double tieLift = 0.55;  // the ends, off the head's centre
    double tieMaxBulge = 1.2;
    double tieBulgePerLength = 0.18;
    double tieBaseBulge = 0.3;
    double tieBeforeNextNote = 0.65;
    double tieAtSystemEnd = 0.15;
    double tieIntoFirstNote = 0.15;  // a continued tie ends this far before its head
    double tieMinContinuation = 1.2;
    double continuationAfterHeader = 0.6;  // where curves carried over start
    double slurClearance = 1.1;            // the ends, off the heads
    double slurEndInset = 0.2;
    double slurBaseHeight = 1.2;
    double slurHeightPerPixel = 0.04;  // of its length, in spaces per pixel
    double slurMaxHeight = 3;
    double hairpinOpening = 0.65;  // half the open end
    double hairpinLift = 0.3;      // the apex above the dynamics' baseline
    double hairpinEndGap = 0.8;    // before the note it ends at
    double hairpinAtSystemEnd = 0.3;
    double dynamicLeft = 0.8;

    // Articulations.
    double articulationOffset = 1.3;  // from the outer head
    double articulationStep = 1.1;
    double staccatoBelowDrop = 0.25;
    double staccatoAboveDrop = 0.15;

    // Tuplets.
    double tupletClearance = 0.6;  // between the stems' ends (or the heads) and the number
    double tupletNumberHeight = 1.6;
    double tupletHook = 0.5;       // the bracket's ends, towards the notes
    double tupletNumberGap = 0.7;  // half the bracket's gap round the number
    double tupletBracketThickness = 0.16;

    // Graces and hints.
    double graceScale = 0.62;
    double graceBefore = 1.4;  // the grace head's right, before its main note
    double graceStemLength = 2.6;
    double graceGap = 0.4;  // between graces played one after another
    double graceSlash = 0.55;
    double hintScale = 0.75;
    double hintGap = 0.3;

    // Fingers and button rows.
    double fingerSize = 0.85;  // of the music font's size
    double fingerStep = 1.25;  // one digit's height with its air
    double fingerClearance = 0.9;
    double fingerOffStaff = 0.5;
    double rowRadius = 0.55;
    double rowTextSize = 0.95;

    // Marks.
    double labelSize = 1.7;
    double labelAboveLine = 1;
    double labelAboveStem = 0.8;
    double labelRight = 0.6;
    double labelAboveBellows = 7.2;
    double bellowsAbove = 5.8;  // over the right hand's bottom line
    double registerRadius = 1.15;
    double registerRight = 2.2;
    double registerAbove = 6.4;
    double registerBelow = 3.2;

    // Vertical spacing of a printed page, from the systems' outlines.
    double minAboveStaff = 2.5;       // a system's room above its top line
    double minBelowStaff = 2.5;       // and below its bottom line
    double minStaffDistance = 5.5;    // between the two staves of a system, line to line
    double minSystemDistance = 8;     // from a system's bottom line to the next one's top line
    double staffSkylineAir = 0.8;     // between the outlines of a system's two staves
    double systemSkylineAir = 1.2;    // between the outlines of two systems
    double dynamicsBand = 3.4;        // the height of a line of dynamics and hairpins
    double dynamicsBelowRight = 2.3;  // its baseline, below the right hand's notes over it
    double dynamicsAboveLeft = 1.3;   // and above the left hand's notes under it
    double maxSystemSpread = 8;       // what a full page's leftover room adds at most to one system distance
};

inline constexpr EngravingStyle kEngravingStyle{};

}  // namespace plivora
