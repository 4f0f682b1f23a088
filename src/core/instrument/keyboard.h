#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "instrument/localized_name.h"
#include "io/enum_names.h"

namespace plivora {

enum class Match { Exact, PitchClass };
constexpr auto enumNames(Match) {
    return enumTable<Match>({{Match::Exact, "exact"}, {Match::PitchClass, "pitchClass"}});
}

enum class Role { Note, Bass, Counterbass, Major, Minor, Seventh, Diminished };
constexpr auto enumNames(Role) {
    return enumTable<Role>({{Role::Note, "note"},
                            {Role::Bass, "bass"},
                            {Role::Counterbass, "counterbass"},
                            {Role::Major, "major"},
                            {Role::Minor, "minor"},
                            {Role::Seventh, "seventh"},
                            {Role::Diminished, "diminished"}});
}
inline constexpr int kRoleCount = 7;

enum class Shape { Round, White, Black };
constexpr auto enumNames(Shape) {
    return enumTable<Shape>({{Shape::Round, "round"}, {Shape::White, "white"}, {Shape::Black, "black"}});
}

enum class KeyboardKind { Chromatic, Piano, Converter };
constexpr auto enumNames(KeyboardKind) {
    return enumTable<KeyboardKind>({{KeyboardKind::Chromatic, "chromatic"},
                                    {KeyboardKind::Piano, "piano"},
                                    {KeyboardKind::Converter, "converter"}});
}

// True for the Stradella chord roles (major, minor, seventh, diminished).
constexpr bool isChordRole(Role r) {
    return r == Role::Major || r == Role::Minor || r == Role::Seventh || r == Role::Diminished;
}

struct ButtonSound {
    std::vector<int> pitches;  // chord tones ascending; a bass is [p, p + 12]
    Match match = Match::Exact;
    Role role = Role::Note;
    std::optional<int> root;  // pitch class of the bass or chord root; none for notes

    friend bool operator==(const ButtonSound&, const ButtonSound&) = default;
};

struct Button {
    std::string id;
    int row = 1;
    int col = 0;
    double x = 0;
    double y = 0;
    Shape shape = Shape::Round;
    bool marker = false;  // tactile mark

    friend bool operator==(const Button&, const Button&) = default;
};

struct ModeEntry {
    std::string buttonId;
    ButtonSound sound;

    friend bool operator==(const ModeEntry&, const ModeEntry&) = default;
};

class Keyboard;

// What every button sounds while the mode is active. Entries keep their
// generation (or file) order; lookups go through indexes built by the owning
// Keyboard.
class Mode {
public:
    Mode() = default;
    Mode(std::string modeId, LocalizedName modeName, std::vector<ModeEntry> entries,
         std::optional<std::vector<int>> auxRows = std::nullopt)
        : id(std::move(modeId)),
          name(std::move(modeName)),
          map(std::move(entries)),
          auxiliaryRows(std::move(auxRows)) {}

    std::string id;
    LocalizedName name;
    std::vector<ModeEntry> map;
    std::optional<std::vector<int>> auxiliaryRows;

    bool isAuxiliaryRow(int row) const;

    // Indexed lookups; valid once the mode belongs to a Keyboard.
    const ButtonSound* soundAt(std::size_t buttonIndex) const {
        return buttonIndex < byButton_.size() && byButton_[buttonIndex] >= 0
                   ? &map[static_cast<std::size_t>(byButton_[buttonIndex])].sound
                   : nullptr;
    }
    const std::vector<int>& buttonsForPitch(int pitch) const;                 // exact sounds, keyboard order
    const std::vector<int>& buttonsForRole(Role role, int pitchClass) const;  // any match, keyboard order
    bool hasChordButtons() const { return hasChords_; }

    // Equality compares the record, not the indexes.
    friend bool operator==(const Mode& a, const Mode& b) {
        return a.id == b.id && a.name == b.name && a.map == b.map && a.auxiliaryRows == b.auxiliaryRows;
    }

private:
    friend class Keyboard;
    void buildIndex(const Keyboard& keyboard);

    std::vector<int> byButton_;                  // button index -> entry index or -1
    std::array<std::vector<int>, 128> byPitch_;  // pitch -> button indexes with an exact sound
    std::array<std::vector<int>, kRoleCount * 12> byRoleRoot_;
    bool hasChords_ = false;
};

// Hashes std::string and std::string_view alike, so lookups by view do not
// allocate.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using RowFingers = std::map<int, int>;  // row -> home finger, ascending by row

// One hand of the instrument. Immutable once constructed: the constructor
// builds the lookup indexes of every mode.
class Keyboard {
public:
    Keyboard() = default;
    Keyboard(KeyboardKind kind, std::vector<int> fingers, std::optional<RowFingers> rowFingers,
             std::vector<Button> buttons, std::vector<Mode> modes);

    KeyboardKind kind() const { return kind_; }
    const std::vector<int>& fingers() const { return fingers_; }
    const std::optional<RowFingers>& rowFingers() const { return rowFingers_; }
    const std::vector<Button>& buttons() const { return buttons_; }
    const std::vector<Mode>& modes() const { return modes_; }

    std::optional<std::size_t> buttonIndex(std::string_view id) const;
    const Button* button(std::string_view id) const;
    const Mode* mode(std::string_view modeId) const;
    // (smallest col + largest col) / 2 over all buttons.
    double middleColumn() const { return middleColumn_; }

    friend bool operator==(const Keyboard& a, const Keyboard& b) {
        return a.kind_ == b.kind_ && a.fingers_ == b.fingers_ && a.rowFingers_ == b.rowFingers_ &&
               a.buttons_ == b.buttons_ && a.modes_ == b.modes_;
    }

private:
    KeyboardKind kind_ = KeyboardKind::Chromatic;
    std::vector<int> fingers_;
    std::optional<RowFingers> rowFingers_;
    std::vector<Button> buttons_;
    std::vector<Mode> modes_;
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> idIndex_;
    double middleColumn_ = 0;
};

// The lookups every other subsystem asks of a keyboard.
const Mode* modeById(const Keyboard& keyboard, std::string_view modeId);
const ButtonSound* soundOf(const Keyboard& keyboard, std::string_view modeId, std::string_view buttonId);
// Button indexes, in keyboard order, whose exact sound in the mode includes the pitch.
const std::vector<int>& buttonsSounding(const Keyboard& keyboard, std::string_view modeId, int pitch);
// Index of the button of that role and root whose column is nearest the middle column.
std::optional<std::size_t> nearestToMiddle(const Keyboard& keyboard, std::string_view modeId, Role role,
                                           int pitchClass);
bool isStradellaMode(const Keyboard& keyboard, std::string_view modeId);
bool soundMatches(const ButtonSound& sound, int pitch);
// The finger customarily used for a role, if the role has one.
std::optional<int> customaryFinger(Role role);
bool showsFinger(const ButtonSound& sound, std::optional<int> finger);

}  // namespace plivora
