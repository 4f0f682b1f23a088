#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plivora {

// The chord kinds of lead sheets, as MusicXML names them.
enum class ChordKind {
    Major,
    Minor,
    Augmented,
    Diminished,
    Dominant,
    MajorSeventh,
    MinorSeventh,
    DiminishedSeventh,
    AugmentedSeventh,
    HalfDiminished,
    MajorMinor,
    MajorSixth,
    MinorSixth,
    DominantNinth,
    MajorNinth,
    MinorNinth,
    DominantEleventh,
    MajorEleventh,
    MinorEleventh,
    DominantThirteenth,
    MajorThirteenth,
    MinorThirteenth,
    SuspendedSecond,
    SuspendedFourth,
    Neapolitan,
    Italian,
    French,
    German,
    Pedal,
    Power,
    Tristan,
};

// A written note name: letter 0..6 for C..B and its alteration.
struct SpelledNote {
    int step = 0;
    int alter = 0;
    int pitchClass() const;
    friend bool operator==(const SpelledNote&, const SpelledNote&) = default;
};

// One added, altered or removed degree (9 for the ninth, 5 for the fifth...).
// An added degree's alteration counts from a dominant chord (major and
// perfect intervals, a minor seventh); an altered or removed one's from the
// degree the kind already holds.
struct ChordDegree {
    enum class Type { Add, Alter, Subtract };
    int value = 9;
    int alter = 0;
    Type type = Type::Add;
    friend bool operator==(const ChordDegree&, const ChordDegree&) = default;
};

// A chord symbol: root, kind, degrees and a slash bass. Symbols without a
// root ("m", "7") name a Stradella chord role over a single note.
struct ChordSymbol {
    std::optional<SpelledNote> root;
    ChordKind kind = ChordKind::Major;
    std::vector<ChordDegree> degrees;
    std::optional<SpelledNote> bass;
    friend bool operator==(const ChordSymbol&, const ChordSymbol&) = default;
};

// Reads a chord symbol as lead sheets write it: a root A-G (H for B) with "#",
// "b", "♯" or "♭", then the quality in the common spellings ("m", "mi", "min",
// "-", "−", "M", "ma", "maj", "Δ", "dim", "°", "o", "ø", "aug", "+", "sus",
// "add", extensions 6 to 13, "6/9", alterations such as "b5" or "#9", also in
// brackets), then "/" and a bass note. The Stradella role labels ("M", "m",
// "7", "d", "зм" ...) read with or without a root. None for any other text.
std::optional<ChordSymbol> parseChordSymbol(std::string_view text);

// The quality as the text writes it, between root and slash bass ("mi7b5"
// of "Fmi7b5/Eb"); none when the text is no chord symbol.
std::optional<std::string_view> chordQualityWritten(std::string_view text);

// The usual spelling: "Bm7b5", "D9", "C7sus4", "G/B", "F6/9", "Eb7#9".
std::string chordSymbolText(const ChordSymbol& symbol);
// The quality alone: the text without root and slash bass ("m7b5").
std::string chordQualityText(const ChordSymbol& symbol);
std::string spelledNoteText(const SpelledNote& note);

// One tone of a chord: its degree (1, 3, 5, 7, 9 ...) and semitones above the root.
struct ChordTone {
    int degree = 1;
    int semitones = 0;
    friend bool operator==(const ChordTone&, const ChordTone&) = default;
};
// The tones of the kind with the degrees added, altered and removed, in rising degree order.
std::vector<ChordTone> chordTones(const ChordSymbol& symbol);

// The pitch classes the symbol sounds, relative to its root (0 first), in
// rising degree order; the bass is not among them.
std::vector<int> chordIntervals(const ChordSymbol& symbol);

// MusicXML's kind value ("half-diminished") and back.
std::string_view musicXmlKindName(ChordKind kind);
std::optional<ChordKind> chordKindFromMusicXml(std::string_view name);

}  // namespace plivora
