#pragma once

#include <optional>
#include <vector>

#include "instrument/chord_symbol.h"
#include "instrument/keyboard.h"
#include "io/enum_names.h"
#include "project/project.h"

namespace plivora {

// How the left hand accompanies from the chord symbols, as accordion teachers
// teach the Stradella bass: "march" (bass on the strong beats, chord on the
// weak ones), "waltz" (bass, chord, chord), "compound" (bass on each dotted
// quarter, chords on the eighths after it), "ballad" (bass, then a chord held
// to the next symbol), "bass" (basses only). "auto" chooses by the metre of
// each bar: 3/x a waltz, 6/8, 9/8 and 12/8 compound, any other a march.
enum class AccompanyStyle { Auto, March, Waltz, Compound, Ballad, Bass };
constexpr auto enumNames(AccompanyStyle) {
    return enumTable<AccompanyStyle>({{AccompanyStyle::Auto, "auto"},
                                      {AccompanyStyle::March, "march"},
                                      {AccompanyStyle::Waltz, "waltz"},
                                      {AccompanyStyle::Compound, "compound"},
                                      {AccompanyStyle::Ballad, "ballad"},
                                      {AccompanyStyle::Bass, "bass"}});
}

struct AccompanyOptions {
    AccompanyStyle style = AccompanyStyle::Auto;
    Tick from = 0;           // the range: the whole piece by default
    std::optional<Tick> to;  // exclusive; none: to the end
    // While a symbol lasts more than one bass beat, every other bass is its
    // fifth, the button above the root.
    bool alternate = true;
    bool legato = false;  // detached basses and chords sound about half their beat
};

// The Stradella chord button that plays a chord symbol, with the bass.
struct StradellaChoice {
    int bass = 0;                   // pitch class of the bass button
    std::optional<Role> chordRole;  // none: the symbol is played by basses alone
    int chordRoot = 0;              // pitch class of the chord button's root
};

// Bass: the slash bass, else the root. Chord: the button whose sounding notes
// cover most of the symbol's defining tones (the third or the suspended tone,
// the seventh or sixth, an altered fifth) and clash least with the others;
// a button on the symbol's own root wins a tie. Power and pedal chords have none.
StradellaChoice stradellaChoice(const ChordSymbol& symbol);

// The notes that mark a piece's accompaniment, so that running it again
// replaces them and nothing else.
inline constexpr const char* kAccompanimentSource = "accompaniment";
bool isAccompaniment(const Note& note);

// The chord a label names for the accompaniment: none for a text that is no
// chord symbol, and for a role label ("M", "7") over a single note.
std::optional<ChordSymbol> accompaniedSymbol(const std::string& label);

// A lead sheet: chord symbols over a piece whose left hand has nothing to
// play but an accompaniment made from them.
bool isLeadSheet(const Project& project);

// The labels an accompaniment in the piece had to leave out, because they
// name no chord it can read; none while the piece has no accompaniment.
std::vector<Label> unaccompaniedLabels(const Project& project);

struct Accompaniment {
    ProjectPtr project;             // the same pointer when nothing changed
    int notes = 0;                  // the notes written
    bool noSymbols = false;         // the range holds no chord label at all
    std::vector<Label> unreadable;  // labels that are no chord symbol, left out
};

// Writes left-hand notes from the chord labels in the range, at the pitches
// the Stradella buttons sound, replacing the accompaniment written there
// before, then arranges the piece again. One undo step.
Accompaniment accompany(const ProjectPtr& project, const AccompanyOptions& options);

namespace unarranged {
Accompaniment accompany(const ProjectPtr& project, const AccompanyOptions& options);
}

}  // namespace plivora
