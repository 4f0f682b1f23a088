/*
 * Builds the button grids of accordion keyboards and the pitches their buttons sound, from small
 * sets of parameters. Each generator walks rows and columns, gives a button its id, place and
 * shape, and records its sound separately under the same id, so that one set of buttons can serve
 * several modes. The converter keyboard shows this: it takes a finished Stradella layout and adds
 * a second mode whose free bass entries name the same left-hand buttons.
 */
#include "instrument/generators.h"

#include <algorithm>
#include <string>

#include "base/ticks.h"

namespace plivora {

namespace {

// Buttons and sounds meet only through this text, so the Stradella and free bass generators have
// to build it in the same way.
std::string buttonId(char hand, int row, int col) {
    return std::string(1, hand) + "-r " + std::to_string(row) + "-c " + std::to_string(col);
}

// Callers pass negative values too, such as 0 - 29 = -29, for which the result has to be 7, so the
// plain % operator would not do.
int mod12(int v) { return pitchClass(v); }

// The lowest pitch at or above `low` with pitch class `pc`.
int lowestAtOrAbove(int low, int pc) { return low + mod12(pc - low); }

LocalizedName keyboardModeName() { return {{"uk", "Клавіатура"}, {"en", "Keyboard"}}; }

}  // namespace

ChromaticParams chromaticParams(BassSystem system) {
    if (system == BassSystem::B) return {41, -1, 5, {{1, 0, 20}, {2, 0, 21}, {3, 1, 21}, {4, 1, 21}, {5, 1, 21}}};
    return {39, +1, 5, {{1, 1, 21}, {2, 0, 21}, {3, 0, 20}, {4, 0, 20}, {5, 0, 20}}};
}

StradellaParams buttonStradellaParams() { return {20, 5, -7, 29, 55, 1}; }
StradellaParams pianoStradellaParams() { return {20, 10, -7, 29, 55, 0}; }

FreeBassParams freeBassParams(BassSystem system) {
    if (system == BassSystem::B) return {27, +1, 20, 3, {3, 4, 5, 6}, 28, 85};
    return {29, -1, 20, 3, {3, 4, 5, 6}, 28, 85};
}

Keyboard chromaticKeyboard(const ChromaticParams& p) {
    std::vector<Button> buttons;
    std::vector<ModeEntry> sounds;
    for (const RowRange& r : p.rows) {
        for (int col = r.firstCol; col <= r.lastCol; ++col) {
            Button b;
            b.id = buttonId('R', r.row, col);
            b.row = r.row;
            b.col = col;
            b.x = p.rowCount - r.row;
            // Each row sits half a button further along than the one before. Dividing by 2.0
            // matters, since whole-number division would drop the half.
            b.y = col + p.shift * (r.row - 1) / 2.0;
            b.shape = Shape::Round;
            // Columns rise by 3 semitones and rows by the shift: with base 41 and shift -1, row 1
            // sounds 41, 44, 47 and row 2 starts from 40. The entry copies the id, so it has to
            // come before the button is moved.
            sounds.push_back(
                {b.id, {{p.base + 3 * col + p.shift * (r.row - 1)}, Match::Exact, Role::Note, std::nullopt}});
            buttons.push_back(std::move(b));
        }
    }
    std::vector<Mode> modes;
    modes.emplace_back("main", keyboardModeName(), std::move(sounds), std::vector<int>{4, 5});
    return Keyboard(KeyboardKind::Chromatic, {1, 2, 3, 4, 5}, RowFingers{{1, 4}, {2, 3}, {3, 2}}, std::move(buttons),
                    std::move(modes));
}

Keyboard pianoKeyboard(int lowest, int highest) {
    std::vector<Button> buttons;
    std::vector<ModeEntry> sounds;
    // Starts at -1 because it is raised before use, which puts the first white key at 0. A black
    // key lies half a step past the last white one: from pitch 60 the places are 0, 0.5, 1.
    int whiteIndex = -1;
    for (int p = lowest; p <= highest; ++p) {
        int pc = mod12(p);
        bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        if (!black) ++whiteIndex;
        Button b;
        b.id = "R-k " + std::to_string(p);
        b.row = 1;
        b.col = p - lowest;
        b.x = 0;
        b.y = black ? whiteIndex + 0.5 : whiteIndex;
        b.shape = black ? Shape::Black : Shape::White;
        sounds.push_back({b.id, {{p}, Match::Exact, Role::Note, std::nullopt}});
        buttons.push_back(std::move(b));
    }
    std::vector<Mode> modes;
    modes.emplace_back("main", keyboardModeName(), std::move(sounds));
    return Keyboard(KeyboardKind::Piano, {1, 2, 3, 4, 5}, std::nullopt, std::move(buttons), std::move(modes));
}

StradellaLayout stradellaKeyboard(const StradellaParams& p) {
    static constexpr Role kRowRoles[6] = {Role::Counterbass, Role::Bass,    Role::Major,
                                          Role::Minor,       Role::Seventh, Role::Diminished};
    StradellaLayout layout;
    for (int row = 1; row <= 6; ++row) {
        Role role = kRowRoles[row - 1];
        for (int col = 0; col < p.columns; ++col) {
            // With firstRoot 5 and stepDown -7 the roots run 5, 10, 3, 8, a fifth lower with each
            // column.
            int q = mod12(p.firstRoot + p.stepDown * col);
            Button b;
            b.id = buttonId('L', row, col);
            b.row = row;
            b.col = col;
            b.x = row - 1;
            b.y = col - (row - 1) / 2.0;
            b.shape = Shape::Round;
            b.marker = role == Role::Bass && (q == 0 || q == 4 || q == 8);

            ButtonSound sound;
            sound.match = Match::PitchClass;
            sound.role = role;
            if (role == Role::Bass || role == Role::Counterbass) {
                // The counterbass sounds the major third above the column's root.
                int s = role == Role::Bass ? q : mod12(q + 4);
                int low = lowestAtOrAbove(p.bassLow, s);
                sound.pitches = {low, low + 12};
                sound.root = s;
            } else {
                // The diminished row can be moved against the others by fifths: with a shift of 1
                // the column of C holds the diminished chord on G.
                int o = role == Role::Diminished ? mod12(q + 7 * p.diminishedShift) : q;
                std::vector<int> intervals;
                switch (role) {
                    case Role::Major:
                        intervals = {0, 4, 7};
                        break;
                    case Role::Minor:
                        intervals = {0, 3, 7};
                        break;
                    case Role::Seventh:
                        // This chord and the diminished one below leave out the fifth, so each
                        // button sounds three tones.
                        intervals = {0, 4, 10};
                        break;
                    default:
                        intervals = {0, 3, 9};
                        break;
                }
                for (int interval : intervals)
                    sound.pitches.push_back(lowestAtOrAbove(p.chordLow, mod12(o + interval)));
                // Each tone was placed in the octave from chordLow up on its own, so the root need
                // not be lowest: with chordLow 55, C major gives 60, 64, 55 and is sorted to 55,
                // 60, 64. The root is therefore stored separately.
                std::sort(sound.pitches.begin(), sound.pitches.end());
                sound.root = o;
            }
            layout.sounds.push_back({b.id, std::move(sound)});
            layout.buttons.push_back(std::move(b));
        }
    }
    return layout;
}

std::vector<ModeEntry> freeBassRows(const FreeBassParams& p) {
    std::vector<ModeEntry> entries;
    for (int n : p.rows) {
        for (int o = 0; o < p.columns; ++o) {
            // Pitch falls as the column number grows, the reverse of chromaticKeyboard. With base
            // 27 and 20 columns, the first row runs from 84 at column 0 down to 27 at column 19.
            int pitch = p.base + 3 * (p.columns - 1 - o) + p.shift * (n - p.firstRow);
            // A skipped button gets no entry, yet the later columns keep their numbers and so
            // their ids.
            if (pitch < p.low || pitch > p.high) continue;
            entries.push_back({buttonId('L', n, o), {{pitch}, Match::Exact, Role::Note, std::nullopt}});
        }
    }
    return entries;
}

Keyboard converterKeyboard(const StradellaLayout& stradella, BassSystem system) {
    std::vector<ModeEntry> selective;
    for (const ModeEntry& entry : stradella.sounds)
        if (entry.sound.role == Role::Bass || entry.sound.role == Role::Counterbass) selective.push_back(entry);
    // These rows start at 3, behind the two bass rows kept above, so no button gets two sounds in
    // this mode. Their columns have to fit the Stradella grid, or an entry would name a button
    // that does not exist.
    for (ModeEntry& entry : freeBassRows(freeBassParams(system))) selective.push_back(std::move(entry));

    std::vector<Mode> modes;
    modes.emplace_back("ready", LocalizedName{{"uk", "Готова"}, {"en", "Stradella"}}, stradella.sounds);
    modes.emplace_back("selective", LocalizedName{{"uk", "Виборна"}, {"en", "Free bass"}}, std::move(selective),
                       std::vector<int>{6});
    return Keyboard(KeyboardKind::Converter, {1, 2, 3, 4, 5}, RowFingers{{3, 2}, {4, 3}, {5, 4}}, stradella.buttons,
                    std::move(modes));
}

}  // namespace plivora
