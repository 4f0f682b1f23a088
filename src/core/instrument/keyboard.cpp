/*
 * Builds the lookup indexes of a keyboard and answers queries about its buttons and sounds. The
 * constructor stores the buttons, indexes their ids and then lets each mode index its map against
 * them. Later lookups by pitch, role or button read these lists, which hold button positions in
 * keyboard order. A mode that has not been through a Keyboard constructor has empty indexes.
 */
#include "instrument/keyboard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ticks.h"

namespace plivora {

namespace {

// Gives lookups that return a reference something lasting to refer to when they find nothing.
const std::vector<int>& emptyList() {
    static const std::vector<int> list;
    return list;
}

// Flattens role and pitch class into one index, so pitchClass must lie in 0 to 11. Bass has the
// value 1, so Bass with pitch class 7 lands in slot 1 * 12 + 7 = 19. A new role needs kRoleCount
// raised, or its slots fall outside the array.
std::size_t roleRootSlot(Role role, int pitchClass) {
    return static_cast<std::size_t>(role) * 12 + static_cast<std::size_t>(pitchClass);
}

}  // namespace

bool Mode::isAuxiliaryRow(int row) const {
    return auxiliaryRows && std::find(auxiliaryRows->begin(), auxiliaryRows->end(), row) != auxiliaryRows->end();
}

const std::vector<int>& Mode::buttonsForPitch(int pitch) const {
    if (pitch < 0 || pitch >= 128) return emptyList();
    return byPitch_[static_cast<std::size_t>(pitch)];
}

// The root goes through pitchClass here just as it does in buildIndex, so both sides reach the
// same slot.
const std::vector<int>& Mode::buttonsForRole(Role role, int pc) const {
    return byRoleRoot_[roleRootSlot(role, pitchClass(pc))];
}

// Works in two passes. The first links each button to its map entry; the second walks the buttons,
// not the entries, which is what puts the pitch and role lists in keyboard order whatever the
// order of the map.
void Mode::buildIndex(const Keyboard& keyboard) {
    byButton_.assign(keyboard.buttons().size(), -1);
    for (std::size_t e = 0; e < map.size(); ++e) {
        auto index = keyboard.buttonIndex(map[e].buttonId);
        // A map may name a button twice (a hand-edited file); the first entry wins.
        if (index && byButton_[*index] < 0) byButton_[*index] = static_cast<int>(e);
    }
    // A mode copied from another keyboard brings its old indexes along, so they are emptied before
    // refilling.
    for (auto& list : byPitch_) list.clear();
    for (auto& list : byRoleRoot_) list.clear();
    hasChords_ = false;
    for (std::size_t b = 0; b < byButton_.size(); ++b) {
        if (byButton_[b] < 0) continue;
        const ButtonSound& sound = map[static_cast<std::size_t>(byButton_[b])].sound;
        if (sound.match == Match::Exact) {
            for (std::size_t k = 0; k < sound.pitches.size(); ++k) {
                int p = sound.pitches[k];
                if (p < 0 || p >= 128) continue;
                // A button listing a pitch twice is still one button.
                if (std::find(sound.pitches.begin(), sound.pitches.begin() + static_cast<std::ptrdiff_t>(k), p) !=
                    sound.pitches.begin() + static_cast<std::ptrdiff_t>(k))
                    continue;
                byPitch_[static_cast<std::size_t>(p)].push_back(static_cast<int>(b));
            }
        }
        if (sound.root) byRoleRoot_[roleRootSlot(sound.role, pitchClass(*sound.root))].push_back(static_cast<int>(b));
    }
    // A chord button: a pitch-class entry that is neither bass nor counterbass.
    // Entries of buttons missing from the keyboard count too: they are in the map.
    for (const auto& entry : map)
        if (entry.sound.match == Match::PitchClass && entry.sound.role != Role::Bass &&
            entry.sound.role != Role::Counterbass)
            hasChords_ = true;
}

// The indexes store positions and their own copies of the ids, not pointers into the vectors, so
// they stay valid when a Keyboard is copied or moved.
Keyboard::Keyboard(KeyboardKind kind, std::vector<int> fingers, std::optional<RowFingers> rowFingers,
                   std::vector<Button> buttons, std::vector<Mode> modes)
    : kind_(kind),
      fingers_(std::move(fingers)),
      rowFingers_(std::move(rowFingers)),
      buttons_(std::move(buttons)),
      modes_(std::move(modes)) {
    idIndex_.reserve(buttons_.size());
    int minCol = std::numeric_limits<int>::max();
    int maxCol = std::numeric_limits<int>::min();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        idIndex_.emplace(buttons_[i].id, i);  // first of duplicate ids wins
        minCol = std::min(minCol, buttons_[i].col);
        maxCol = std::max(maxCol, buttons_[i].col);
    }
    // Converting before adding avoids integer overflow and keeps the half: columns 0 and 5 give
    // 2.5. Without buttons, minCol and maxCol still hold their starting extremes, hence the
    // separate case.
    middleColumn_ = buttons_.empty() ? 0.0 : (static_cast<double>(minCol) + static_cast<double>(maxCol)) / 2.0;
    // Must come last, because buildIndex reads both buttons_ and idIndex_.
    for (auto& mode : modes_) mode.buildIndex(*this);
}

std::optional<std::size_t> Keyboard::buttonIndex(std::string_view id) const {
    auto it = idIndex_.find(id);
    if (it == idIndex_.end()) return std::nullopt;
    return it->second;
}

// The pointer leads into the keyboard's own storage, so it must not outlive the keyboard.
const Button* Keyboard::button(std::string_view id) const {
    auto index = buttonIndex(id);
    return index ? &buttons_[*index] : nullptr;
}

const Mode* Keyboard::mode(std::string_view modeId) const {
    for (const auto& m : modes_)
        if (m.id == modeId) return &m;
    return nullptr;
}

const Mode* modeById(const Keyboard& keyboard, std::string_view modeId) { return keyboard.mode(modeId); }

const ButtonSound* soundOf(const Keyboard& keyboard, std::string_view modeId, std::string_view buttonId) {
    const Mode* mode = keyboard.mode(modeId);
    if (!mode) return nullptr;
    auto index = keyboard.buttonIndex(buttonId);
    // For a button the keyboard has, the index is final: null means the mode gives it no sound.
    if (index) return mode->soundAt(*index);
    // A map entry for a button the keyboard lacks still answers by id.
    for (const auto& entry : mode->map)
        if (entry.buttonId == buttonId) return &entry.sound;
    return nullptr;
}

const std::vector<int>& buttonsSounding(const Keyboard& keyboard, std::string_view modeId, int pitch) {
    const Mode* mode = keyboard.mode(modeId);
    return mode ? mode->buttonsForPitch(pitch) : emptyList();
}

std::optional<std::size_t> nearestToMiddle(const Keyboard& keyboard, std::string_view modeId, Role role, int pc) {
    const Mode* mode = keyboard.mode(modeId);
    if (!mode) return std::nullopt;
    std::optional<std::size_t> best;
    double bestDistance = 0;
    for (int b : mode->buttonsForRole(role, pc)) {
        double distance = std::abs(keyboard.buttons()[static_cast<std::size_t>(b)].col - keyboard.middleColumn());
        // The strict comparison lets the earlier button win a tie. With the middle at 2.5, columns
        // 2 and 3 are both 0.5 away and the first in keyboard order is returned.
        if (!best || distance < bestDistance) {
            best = static_cast<std::size_t>(b);
            bestDistance = distance;
        }
    }
    return best;
}

bool isStradellaMode(const Keyboard& keyboard, std::string_view modeId) {
    const Mode* mode = keyboard.mode(modeId);
    return mode && mode->hasChordButtons();
}

// An exact sound needs the very pitch, while a pitch-class sound accepts any octave: a stored 52
// matches 64 only in the second case.
bool soundMatches(const ButtonSound& sound, int pitch) {
    if (sound.match == Match::Exact)
        return std::find(sound.pitches.begin(), sound.pitches.end(), pitch) != sound.pitches.end();
    int pc = pitchClass(pitch);
    return std::any_of(sound.pitches.begin(), sound.pitches.end(), [pc](int p) { return pitchClass(p) == pc; });
}

std::optional<int> customaryFinger(Role role) {
    switch (role) {
        case Role::Bass:
            return 3;
        case Role::Counterbass:
            return 4;
        case Role::Major:
        case Role::Minor:
        case Role::Seventh:
        case Role::Diminished:
            return 2;
        case Role::Note:
            return std::nullopt;
    }
    // Reached only if role holds a value outside the enum.
    return std::nullopt;
}

// A finger is shown only when it departs from custom: on a bass button 3 is hidden and 2 is shown.
// Notes have no customary finger, so a given finger is always shown for them.
bool showsFinger(const ButtonSound& sound, std::optional<int> finger) {
    if (!finger) return false;
    auto customary = customaryFinger(sound.role);
    return !(customary && *customary == *finger);
}

}  // namespace plivora
