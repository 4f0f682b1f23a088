/*
 * Turns the text of chord symbols into a structured value and back, and works out which tones they
 * sound. Reading cuts the text into root, quality and slash bass, then matches the quality from
 * left to right against a small grammar; text left over rejects the whole symbol. One constant
 * table ties the kinds to their MusicXML name, usual suffix and tones, and parsing, spelling and
 * tone building all draw on it. Degrees hold what the kind does not say, so the sounding chord is
 * the kind's tones changed by the degrees in their stored order.
 */
#include "instrument/chord_symbol.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "base/text.h"

namespace plivora {

namespace {

// Semitones count from the root without folding into one octave, so a ninth is 14 and a thirteenth
// 21. The degree does not fix the size: the Italian kind has degree 6 at 10 semitones.
struct DegreeTone {
    int value;
    int semitones;
};

struct KindInfo {
    ChordKind kind;
    std::string_view musicXml;
    std::string_view suffix;  // the usual spelling after the root
    std::vector<DegreeTone> tones;
};

// Built on the first call and constant afterwards, so references into it stay valid until the
// program ends. Major has to stay the first row, because infoOf falls back on the front.
const std::vector<KindInfo>& kinds() {
    static const std::vector<KindInfo> table = {
        {ChordKind::Major, "major", "", {{1, 0}, {3, 4}, {5, 7}}},
        {ChordKind::Minor, "minor", "m", {{1, 0}, {3, 3}, {5, 7}}},
        {ChordKind::Augmented, "augmented", "aug", {{1, 0}, {3, 4}, {5, 8}}},
        {ChordKind::Diminished, "diminished", "dim", {{1, 0}, {3, 3}, {5, 6}}},
        {ChordKind::Dominant, "dominant", "7", {{1, 0}, {3, 4}, {5, 7}, {7, 10}}},
        {ChordKind::MajorSeventh, "major-seventh", "maj7", {{1, 0}, {3, 4}, {5, 7}, {7, 11}}},
        {ChordKind::MinorSeventh, "minor-seventh", "m7", {{1, 0}, {3, 3}, {5, 7}, {7, 10}}},
        {ChordKind::DiminishedSeventh, "diminished-seventh", "dim7", {{1, 0}, {3, 3}, {5, 6}, {7, 9}}},
        {ChordKind::AugmentedSeventh, "augmented-seventh", "aug7", {{1, 0}, {3, 4}, {5, 8}, {7, 10}}},
        {ChordKind::HalfDiminished, "half-diminished", "m7b5", {{1, 0}, {3, 3}, {5, 6}, {7, 10}}},
        {ChordKind::MajorMinor, "major-minor", "m(maj7)", {{1, 0}, {3, 3}, {5, 7}, {7, 11}}},
        {ChordKind::MajorSixth, "major-sixth", "6", {{1, 0}, {3, 4}, {5, 7}, {6, 9}}},
        {ChordKind::MinorSixth, "minor-sixth", "m6", {{1, 0}, {3, 3}, {5, 7}, {6, 9}}},
        {ChordKind::DominantNinth, "dominant-ninth", "9", {{1, 0}, {3, 4}, {5, 7}, {7, 10}, {9, 14}}},
        {ChordKind::MajorNinth, "major-ninth", "maj9", {{1, 0}, {3, 4}, {5, 7}, {7, 11}, {9, 14}}},
        {ChordKind::MinorNinth, "minor-ninth", "m9", {{1, 0}, {3, 3}, {5, 7}, {7, 10}, {9, 14}}},
        {ChordKind::DominantEleventh, "dominant-11th", "11", {{1, 0}, {3, 4}, {5, 7}, {7, 10}, {9, 14}, {11, 17}}},
        {ChordKind::MajorEleventh, "major-11th", "maj11", {{1, 0}, {3, 4}, {5, 7}, {7, 11}, {9, 14}, {11, 17}}},
        {ChordKind::MinorEleventh, "minor-11th", "m11", {{1, 0}, {3, 3}, {5, 7}, {7, 10}, {9, 14}, {11, 17}}},
        {ChordKind::DominantThirteenth,
         "dominant-13th",
         "13",
         {{1, 0}, {3, 4}, {5, 7}, {7, 10}, {9, 14}, {11, 17}, {13, 21}}},
        {ChordKind::MajorThirteenth,
         "major-13th",
         "maj13",
         {{1, 0}, {3, 4}, {5, 7}, {7, 11}, {9, 14}, {11, 17}, {13, 21}}},
        {ChordKind::MinorThirteenth,
         "minor-13th",
         "m13",
         {{1, 0}, {3, 3}, {5, 7}, {7, 10}, {9, 14}, {11, 17}, {13, 21}}},
        {ChordKind::SuspendedSecond, "suspended-second", "sus2", {{1, 0}, {2, 2}, {5, 7}}},
        {ChordKind::SuspendedFourth, "suspended-fourth", "sus4", {{1, 0}, {4, 5}, {5, 7}}},
        // The functional sixths have their root where MusicXML puts it: the
        // Neapolitan on the lowered second, the augmented sixths on the lowered sixth.
        {ChordKind::Neapolitan, "Neapolitan", "N6", {{1, 0}, {3, 4}, {5, 7}}},
        {ChordKind::Italian, "Italian", "It+6", {{1, 0}, {3, 4}, {6, 10}}},
        {ChordKind::French, "French", "Fr+6", {{1, 0}, {3, 4}, {4, 6}, {6, 10}}},
        {ChordKind::German, "German", "Ger+6", {{1, 0}, {3, 4}, {5, 7}, {6, 10}}},
        {ChordKind::Pedal, "pedal", "ped", {{1, 0}}},
        {ChordKind::Power, "power", "5", {{1, 0}, {5, 7}}},
        {ChordKind::Tristan, "Tristan", "Tristan", {{1, 0}, {4, 6}, {7, 10}, {9, 15}}},
    };
    return table;
}

// A kind without a row reads as major instead of failing, so a new ChordKind needs its row in
// kinds() or it silently gets the names and tones of a major triad.
const KindInfo& infoOf(ChordKind kind) {
    for (const KindInfo& info : kinds())
        if (info.kind == kind) return info;
    return kinds().front();
}

// Semitones of a degree in a dominant chord: the reference of added degrees.
int dominantSemitones(int value) {
    switch (value) {
        case 1:
            return 0;
        case 2:
            return 2;
        case 3:
            return 4;
        case 4:
            return 5;
        case 5:
            return 7;
        case 6:
            return 9;
        case 7:
            // The minor seventh, as in the dominant chord. An added major seventh is therefore
            // stored with alter 1, which gives 10 + 1 = 11.
            return 10;
        case 9:
            return 14;
        case 11:
            return 17;
        case 13:
            return 21;
        default:
            return 0;
    }
}

// Looks at the kind's own tones only, not at degrees the symbol has collected so far.
bool kindHasDegree(ChordKind kind, int value) {
    const auto& tones = infoOf(kind).tones;
    return std::any_of(tones.begin(), tones.end(), [&](const DegreeTone& t) { return t.value == value; });
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement is not scanned again. The
    // searched text must not be empty, since an empty one matches at each step and the loop would
    // not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One spelling for each sign, and no brackets, commas or blanks around alterations.
std::string normalised(std::string_view quality) {
    std::string q(quality);
    q = replaceAll(q, "♯", "#");
    q = replaceAll(q, "♭", "b");
    q = replaceAll(q, "−", "-");  // minus sign
    q = replaceAll(q, "–", "-");  // en dash
    q = replaceAll(q, "°", "dim");
    q = replaceAll(q, "º", "dim");
    // The sign with its 7 goes before the bare sign. The other way round "ø7" would become
    // "m7b57", and 57 is no degree.
    q = replaceAll(q, "ø7", "m7b5");
    q = replaceAll(q, "Ø7", "m7b5");
    q = replaceAll(q, "ø", "m7b5");
    q = replaceAll(q, "Ø", "m7b5");
    for (std::string_view delta : {"Δ", "△"}) {
        // A bare delta implies the seventh, while a digit after it names the extension itself: "Δ"
        // becomes "maj7" and "Δ9" becomes "maj9". Searching from the front each time still ends,
        // because neither replacement contains a delta.
        for (std::size_t at = q.find(delta); at != std::string::npos; at = q.find(delta)) {
            bool number =
                at + delta.size() < q.size() && std::isdigit(static_cast<unsigned char>(q[at + delta.size()]));
            q.replace(at, delta.size(), number ? "maj" : "maj7");
        }
    }
    std::string out;
    // Brackets go but their content stays, so the table's own suffix "m(maj7)" arrives as "mmaj7".
    for (char c : q)
        if (c != '(' && c != ')' && c != ',' && c != '[' && c != ']') out += c;
    return out;
}

// Reads a letter and at most one sign and moves the position behind them; without a letter the
// position stays put. The index in kLetters is the step, so "Bb" gives step 6 and alter -1. A "b"
// right after the letter counts as its flat: "Cb5" is C flat with quality "5", and a lowered fifth
// on C needs "C(b5)".
std::optional<SpelledNote> noteAt(std::string_view text, std::size_t& at) {
    if (at >= text.size()) return std::nullopt;
    char letter = text[at];
    static constexpr std::string_view kLetters = "CDEFGAB";
    std::size_t step = kLetters.find(letter == 'H' ? 'B' : letter);
    if (step == std::string_view::npos) return std::nullopt;
    ++at;
    SpelledNote note{static_cast<int>(step), 0};
    for (auto [sign, alter] : {std::pair<std::string_view, int>{"#", 1}, {"♯", 1}, {"b", -1}, {"♭", -1}}) {
        if (text.substr(at).starts_with(sign)) {
            note.alter = alter;
            at += sign.size();
            break;
        }
    }
    return note;
}

// Moves the position only on a match, so calls chained with || try several words at the same
// place. Where one word begins another, the longer one has to be tried first.
bool take(std::string_view q, std::size_t& at, std::string_view word) {
    if (!q.substr(at).starts_with(word)) return false;
    at += word.size();
    return true;
}

// Reads at most two digits, enough for 11 and 13, and leaves the position alone when there are
// none.
std::optional<int> numberAt(std::string_view q, std::size_t& at) {
    std::size_t end = at;
    while (end < q.size() && end - at < 2 && std::isdigit(static_cast<unsigned char>(q[end]))) ++end;
    if (end == at) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < end; ++i) value = value * 10 + (q[i] - '0');
    at = end;
    return value;
}

bool addableDegree(int value) { return value == 2 || value == 4 || value == 6 || value == 7 || value >= 9; }

enum class Triad { Plain, Minor, Diminished, Augmented };

// The quality between root and slash bass, or none when it is not one.
std::optional<ChordSymbol> parseQuality(std::string_view quality) {
    // These kinds are matched whole, because the grammar below has no words for "N6", "It+6" or
    // "ped". The test leans on the enum order: Neapolitan and the kinds after it count, except
    // Power, whose "5" the grammar reads as a number.
    for (const KindInfo& info : kinds())
        if (!info.suffix.empty() && info.kind >= ChordKind::Neapolitan && info.kind != ChordKind::Power &&
            quality == info.suffix)
            return ChordSymbol{std::nullopt, info.kind, {}, std::nullopt};
    const std::string normal = normalised(quality);
    // A view into normal, which has to outlive it. The steps below share the one read position and
    // depend on their order.
    std::string_view q = normal;
    std::size_t at = 0;
    Triad triad = Triad::Plain;
    bool majorMark = false;
    auto takeMajor = [&] {
        // With "ma" ahead of "maj" the "j" would be left over and reject the symbol.
        for (std::string_view word : {"maj", "Maj", "MAJ", "ma", "Ma", "M", "Б", "маж"})
            if (take(q, at, word)) return true;
        return false;
    };
    // Major comes before minor because "maj" also begins with the minor "m". Latin "M" is major,
    // while the Cyrillic letter of the same shape stands in the minor list.
    if (takeMajor()) {
        majorMark = true;
    } else if (take(q, at, "min") || take(q, at, "Min") || take(q, at, "MIN") || take(q, at, "mi") ||
               take(q, at, "m") || take(q, at, "-") || take(q, at, "М") || take(q, at, "мін")) {
        triad = Triad::Minor;
        // A major mark after the minor one speaks of the seventh, not the triad: "mM7" and
        // "m(maj7)" both end as MajorMinor.
        majorMark = takeMajor();
    } else if (take(q, at, "dim") || take(q, at, "Dim") || take(q, at, "DIM") || take(q, at, "зм") ||
               take(q, at, "Зм") || take(q, at, "ум") || take(q, at, "o") || take(q, at, "d")) {
        triad = Triad::Diminished;
    } else if (take(q, at, "aug") || take(q, at, "+")) {
        triad = Triad::Augmented;
        majorMark = takeMajor();
    }
    int extension = 0;
    bool sixNine = false;
    // Has to run before numberAt, which would read "69" as one number, and in "6/9" would stop at
    // the 6 and leave a slash that nothing below accepts.
    if (take(q, at, "69") || take(q, at, "6/9")) {
        sixNine = true;
        extension = 6;
    } else if (std::optional<int> n = numberAt(q, at)) {
        // Other numbers, 2 and 4 among them, need "sus" or "add" in front.
        if (*n != 5 && *n != 6 && *n != 7 && *n != 9 && *n != 11 && *n != 13) return std::nullopt;
        extension = *n;
    }
    int sus = 0;
    // A bare "sus" means sus4; the comma expression only swallows the "4" if it is written.
    if (take(q, at, "sus")) sus = take(q, at, "2") ? 2 : (take(q, at, "4"), 4);

    ChordSymbol symbol;
    auto set = [&](ChordKind kind) { symbol.kind = kind; };
    auto add = [&](int value, int alter) { symbol.degrees.push_back({value, alter, ChordDegree::Type::Add}); };
    if (majorMark && (extension == 5 || extension == 6)) return std::nullopt;  // "M6" is no common spelling
    if (sus) {
        if (triad != Triad::Plain || extension == 6 || extension == 5) return std::nullopt;
        set(sus == 2 ? ChordKind::SuspendedSecond : ChordKind::SuspendedFourth);
        // The suspended kinds have no seventh, so it goes in as a degree: "9sus4" is
        // SuspendedFourth with 7 and 9 added. Added degrees count from the dominant chord, hence
        // the alter of 1 for a major seventh.
        if (extension >= 7) add(7, majorMark ? 1 : 0);
        if (extension >= 9) add(extension, 0);
    } else {
        switch (triad) {
            case Triad::Plain:
                if (extension == 0) set(ChordKind::Major);
                if (extension == 5) set(ChordKind::Power);
                if (extension == 6) set(ChordKind::MajorSixth);
                if (extension == 7) set(majorMark ? ChordKind::MajorSeventh : ChordKind::Dominant);
                if (extension == 9) set(majorMark ? ChordKind::MajorNinth : ChordKind::DominantNinth);
                if (extension == 11) set(majorMark ? ChordKind::MajorEleventh : ChordKind::DominantEleventh);
                if (extension == 13) set(majorMark ? ChordKind::MajorThirteenth : ChordKind::DominantThirteenth);
                break;
            case Triad::Minor:
                if (extension == 5) return std::nullopt;
                if (majorMark) {
                    if (extension < 7) return std::nullopt;
                    set(ChordKind::MajorMinor);
                    // There is no kind for this chord, so "m(maj9)" is MajorMinor plus an added 9:
                    // 0, 3, 7, 11, 14.
                    if (extension >= 9) add(extension, 0);
                    break;
                }
                if (extension == 0) set(ChordKind::Minor);
                if (extension == 6) set(ChordKind::MinorSixth);
                if (extension == 7) set(ChordKind::MinorSeventh);
                if (extension == 9) set(ChordKind::MinorNinth);
                if (extension == 11) set(ChordKind::MinorEleventh);
                if (extension == 13) set(ChordKind::MinorThirteenth);
                break;
            case Triad::Diminished:
                if (extension == 0)
                    set(ChordKind::Diminished);
                else if (extension == 7)
                    set(ChordKind::DiminishedSeventh);
                else
                    return std::nullopt;
                break;
            case Triad::Augmented:
                if (extension == 0)
                    set(ChordKind::Augmented);
                else if (extension == 7 && !majorMark)
                    set(ChordKind::AugmentedSeventh);
                else if (extension == 7) {
                    set(ChordKind::MajorSeventh);
                    // An augmented major seventh has no kind either, so the fifth of MajorSeventh
                    // is raised: 0, 4, 7, 11 becomes 0, 4, 8, 11.
                    symbol.degrees.push_back({5, 1, ChordDegree::Type::Alter});
                } else
                    return std::nullopt;
                break;
        }
    }
    // The kind is MajorSixth or MinorSixth by now, since the other branches return on extension 6.
    if (sixNine) add(9, 0);

    // Each pass moves the position forward or returns, so the loop ends. Here "-" and "+" mean
    // flat and sharp, while at the start of the quality they mean minor and augmented: "-7-5" is a
    // minor seventh with a lowered fifth.
    while (at < q.size()) {
        ChordDegree degree;
        bool added = false;
        if (take(q, at, "add")) {
            added = true;
            if (take(q, at, "b"))
                degree.alter = -1;
            else if (take(q, at, "#"))
                degree.alter = 1;
        } else if (take(q, at, "no") || take(q, at, "omit")) {
            degree.type = ChordDegree::Type::Subtract;
        } else if (take(q, at, "b") || take(q, at, "-")) {
            degree.alter = -1;
        } else if (take(q, at, "#") || take(q, at, "+")) {
            degree.alter = 1;
        } else {
            return std::nullopt;
        }
        std::optional<int> value = numberAt(q, at);
        if (!value) return std::nullopt;
        degree.value = *value;
        const bool inChord = kindHasDegree(symbol.kind, degree.value);
        if (degree.type == ChordDegree::Type::Subtract) {
            // Only a tone of the kind itself can be left out, and the root not even then.
            // "sus4no3" is refused because the kind has no third.
            if (!inChord || degree.value == 1) return std::nullopt;
        } else if (added) {
            if (!addableDegree(degree.value)) return std::nullopt;
        } else {
            if (degree.value != 5 && degree.value != 9 && degree.value != 11 && degree.value != 13) return std::nullopt;
            // A tone the kind has is shifted, otherwise a new one is added: "7b5" lowers the fifth
            // from 7 to 6, while "7b9" adds 14 - 1 = 13. In "7b9#9" both ninths are additions, 13
            // and 15, because the kind still has none.
            degree.type = inChord ? ChordDegree::Type::Alter : ChordDegree::Type::Add;
        }
        symbol.degrees.push_back(degree);
    }
    // m7b5 is the half-diminished seventh, however it was spelled.
    ChordDegree flatFifth{5, -1, ChordDegree::Type::Alter};
    auto flat = std::find(symbol.degrees.begin(), symbol.degrees.end(), flatFifth);
    // The lowered fifth moves from the degrees into the kind, so "ø" and "-7-5" compare equal. It
    // has to be erased, because HalfDiminished already has its fifth at 6 and chordTones would
    // lower it again to 5.
    if (symbol.kind == ChordKind::MinorSeventh && flat != symbol.degrees.end()) {
        symbol.kind = ChordKind::HalfDiminished;
        symbol.degrees.erase(flat);
    }
    return symbol;
}

// Without a root only the labels that name a chord role over a single note
// count, so that a stray "9" or "+" in a score is no chord.
bool isRoleLabel(std::string_view text) {
    static constexpr std::array<std::string_view, 24> kRoles = {"m",  "mi", "7",   "m7", "M7",  "6",    "m6",   "dim7",
                                                                "°",  "o",  "aug", "+",  "sus", "sus2", "sus4", "зм",
                                                                "Зм", "ум", "d",   "Б",  "М",   "маж",  "мін",  "M"};
    // Compared with the case kept, since "M7" and "m7" are different chords.
    if (std::find(kRoles.begin(), kRoles.end(), text) != kRoles.end()) return true;
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "maj" || lower == "min" || lower == "dim" || lower == "maj7";
}

std::string degreeText(const ChordDegree& d) {
    std::string text;
    // Tested before the alteration, because parseQuality stores a removed degree with alter 0,
    // which would come out as "add".
    if (d.type == ChordDegree::Type::Subtract) return "no" + std::to_string(d.value);
    // Without "add" the number would run into the suffix: "m" and 9 would read as a minor ninth
    // chord.
    if (d.alter == 0) return "add" + std::to_string(d.value);
    for (int k = 0; k < std::abs(d.alter); ++k) text += d.alter < 0 ? "b" : "#";
    return text + std::to_string(d.value);
}

}  // namespace

// Adding 12 before the second remainder brings negative sums into 0..11: C flat is 0 - 1 = -1 and
// gives 11, B sharp is 11 + 1 = 12 and gives 0. Clamping the step keeps the index inside the
// table.
int SpelledNote::pitchClass() const {
    static constexpr std::array<int, 7> kSemitones = {0, 2, 4, 5, 7, 9, 11};
    return ((kSemitones[static_cast<std::size_t>(std::clamp(step, 0, 6))] + alter) % 12 + 12) % 12;
}

namespace {

// A symbol's text cut into root, quality and slash bass.
struct SymbolParts {
    std::optional<SpelledNote> root;
    // A slice of the text, not a copy, so the text has to outlive it.
    std::string_view quality;
    std::optional<SpelledNote> bass;
};

std::optional<SymbolParts> partsOf(std::string_view text) {
    text = trimText(text);
    if (text.ends_with(".")) text.remove_suffix(1);
    if (text.empty() || text.size() > 40) return std::nullopt;
    SymbolParts parts;
    std::size_t at = 0;
    parts.root = noteAt(text, at);
    parts.quality = text.substr(at);
    // A slash bass is a note name after the last "/"; "6/9" is no slash.
    if (std::size_t slash = parts.quality.rfind('/'); slash != std::string_view::npos && parts.root) {
        std::size_t b = slash + 1;
        std::optional<SpelledNote> note = noteAt(parts.quality, b);
        // The note must reach the end, so "C/G7" gets no bass and its quality "/G7" is refused
        // later. Taking the last slash lets "F6/9/C" keep "6/9" as its quality, with C in the
        // bass.
        if (note && b == parts.quality.size()) {
            parts.bass = note;
            parts.quality = parts.quality.substr(0, slash);
        }
    }
    if (!parts.root && !isRoleLabel(parts.quality)) return std::nullopt;
    return parts;
}

}  // namespace

std::optional<ChordSymbol> parseChordSymbol(std::string_view text) {
    std::optional<SymbolParts> parts = partsOf(text);
    if (!parts) return std::nullopt;
    std::optional<ChordSymbol> symbol = parseQuality(parts->quality);
    if (!symbol) return std::nullopt;
    symbol->root = parts->root;
    symbol->bass = parts->bass;
    return symbol;
}

std::optional<std::string_view> chordQualityWritten(std::string_view text) {
    std::optional<SymbolParts> parts = partsOf(text);
    // The quality is parsed only as a check; the writer's own spelling goes back, where
    // chordQualityText would turn "mi7b5" into "m7b5".
    if (!parts || !parseQuality(parts->quality)) return std::nullopt;
    return parts->quality;
}

std::string spelledNoteText(const SpelledNote& note) {
    static constexpr std::string_view kLetters = "CDEFGAB";
    std::string text(1, kLetters[static_cast<std::size_t>(std::clamp(note.step, 0, 6))]);
    for (int k = 0; k < std::abs(note.alter); ++k) text += note.alter < 0 ? "b" : "#";
    return text;
}

std::string chordQualityText(const ChordSymbol& symbol) {
    // A copy from which degrees are struck once the suffix or number expresses them; the remainder
    // is spelled out at the end.
    std::vector<ChordDegree> rest = symbol.degrees;
    auto takeDegree = [&](int value, int alter) {
        auto it = std::find(rest.begin(), rest.end(), ChordDegree{value, alter, ChordDegree::Type::Add});
        if (it == rest.end()) return false;
        rest.erase(it);
        return true;
    };
    std::string text(infoOf(symbol.kind).suffix);
    const bool sus = symbol.kind == ChordKind::SuspendedFourth || symbol.kind == ChordKind::SuspendedSecond;
    // takeDegree removes what it finds, so the kind is tested first: in other kinds an added 9 has
    // to stay in the list.
    if ((symbol.kind == ChordKind::MajorSixth || symbol.kind == ChordKind::MinorSixth) && takeDegree(9, 0)) {
        text += "/9";
    } else if (sus && takeDegree(7, 0)) {
        std::string number = "7";
        // The highest extension replaces the 7: SuspendedFourth with 7 and 13 gives "13sus4",
        // which reads back to the same two degrees.
        for (int ext : {9, 11, 13})
            if (takeDegree(ext, 0)) number = std::to_string(ext);
        text = number + text;
    } else if (sus && takeDegree(7, 1)) {
        // Only the seventh merges here, so "maj9sus4" comes out as "maj7sus4add9", an equal symbol
        // when read again.
        text = "maj7" + text;
    }
    for (const ChordDegree& d : rest) text += degreeText(d);
    return text;
}

std::string chordSymbolText(const ChordSymbol& symbol) {
    std::string text = symbol.root ? spelledNoteText(*symbol.root) : std::string();
    text += chordQualityText(symbol);
    if (symbol.bass) text += "/" + spelledNoteText(*symbol.bass);
    return text;
}

std::vector<ChordTone> chordTones(const ChordSymbol& symbol) {
    std::vector<ChordTone> tones;
    for (const DegreeTone& t : infoOf(symbol.kind).tones) tones.push_back({t.value, t.semitones});
    // For "7b5#9" the kind gives 0, 4, 7, 10; the fifth drops to 6 and 14 + 1 = 15 is added, which
    // makes 0, 4, 6, 10, 15.
    for (const ChordDegree& d : symbol.degrees) {
        auto same = std::find_if(tones.begin(), tones.end(), [&](const ChordTone& t) { return t.degree == d.value; });
        switch (d.type) {
            case ChordDegree::Type::Add:
                // push_back may invalidate the iterator found above, so this case must not use it.
                tones.push_back({d.value, dominantSemitones(d.value) + d.alter});
                break;
            case ChordDegree::Type::Alter:
                if (same != tones.end()) same->semitones += d.alter;
                break;
            case ChordDegree::Type::Subtract:
                if (same != tones.end()) tones.erase(same);
                break;
        }
    }
    // Stable, so two tones of one degree, such as the ninths of "7b9#9", keep the order in which
    // they were added.
    std::stable_sort(tones.begin(), tones.end(),
                     [](const ChordTone& a, const ChordTone& b) { return a.degree < b.degree; });
    return tones;
}

std::vector<int> chordIntervals(const ChordSymbol& symbol) {
    std::vector<int> out;
    for (const ChordTone& t : chordTones(symbol)) {
        // Folded into one octave, with repeats dropped. The order still follows the degrees, not
        // the size: a dominant ninth gives 0, 4, 7, 10, 2.
        int pc = (t.semitones % 12 + 12) % 12;
        if (std::find(out.begin(), out.end(), pc) == out.end()) out.push_back(pc);
    }
    return out;
}

std::string_view musicXmlKindName(ChordKind kind) { return infoOf(kind).musicXml; }

std::optional<ChordKind> chordKindFromMusicXml(std::string_view name) {
    // The match is exact, case included: "Neapolitan" is found, "neapolitan" is not.
    for (const KindInfo& info : kinds())
        if (info.musicXml == name) return info.kind;
    return std::nullopt;
}

}  // namespace plivora
