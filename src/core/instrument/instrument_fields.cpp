/*
 * Converts names and keyboards between their in-memory types and the plain records used for
 * storage. Writing copies the data out, while reading checks the parts first and then moves them
 * into a new Keyboard, which builds its own indexes.
 */
#include "instrument/instrument_fields.h"

#include <set>
#include <string_view>

#include "io/json_error.h"

namespace plivora {

std::vector<LocalizedText> storedForm(const LocalizedName& name) {
    std::vector<LocalizedText> texts;
    texts.reserve(name.entries().size());
    for (const auto& [lang, text] : name.entries()) texts.push_back({lang, text});
    return texts;
}

LocalizedName fromStoredForm(std::vector<LocalizedText> texts) {
    LocalizedName name;
    for (LocalizedText& t : texts) name.set(t.lang, std::move(t.text));
    return name;
}

KeyboardParts storedForm(const Keyboard& keyboard) {
    return {keyboard.kind(), keyboard.fingers(), keyboard.rowFingers(), keyboard.buttons(), keyboard.modes()};
}

// Duplicates are refused here because Keyboard itself accepts them silently: its id lookup keeps
// the first button, so a second one could not be reached by id.
Keyboard fromStoredForm(KeyboardParts parts) {
    if (parts.fingers.empty()) throw JsonShapeError("fingers: expected at least one finger");
    // The set holds views into the ids inside parts, so the checks must finish before the vectors
    // are moved out.
    std::set<std::string_view> buttonIds;
    for (const Button& b : parts.buttons)
        if (!buttonIds.insert(b.id).second) throw JsonShapeError("buttons: the id \"" + b.id + "\" is used twice");
    std::set<std::string_view> ids;
    for (const Mode& m : parts.modes)
        if (!ids.insert(m.id).second) throw JsonShapeError("modes: the id \"" + m.id + "\" is used twice");
    return Keyboard(parts.kind, std::move(parts.fingers), std::move(parts.rowFingers), std::move(parts.buttons),
                    std::move(parts.modes));
}

}  // namespace plivora
