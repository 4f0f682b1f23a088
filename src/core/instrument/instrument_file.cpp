/*
 * Reads and writes instrument text and matches a stored instrument against the built-in catalogue.
 * Parsing yields the record as stored; resolving then swaps it for a built-in of the same layout,
 * but keeps the stored copy. remapButton needs both, since it looks up what a button used to play
 * in the stored copy and finds where that pitch sits now in the built-in.
 */
#include "instrument/instrument_file.h"

#include <string_view>

#include "base/error.h"
#include "instrument/instrument_fields.h"
#include "io/json_record_reader.h"
#include "io/json_record_writer.h"

namespace plivora {

namespace {

Family familyFromKeyboard(const Keyboard& rightHand) {
    return rightHand.kind() == KeyboardKind::Piano ? Family::Piano : Family::Button;
}

// Once the record is read, a family left at its default of Button looks the same as a stored
// "button". The raw JSON is therefore asked again whether it names a family from the enum table.
bool namesKnownFamily(const JsonValue& root) {
    std::optional<JsonValue> family = root.find("family");
    return family && family->isString() && enumFromName<Family>(family->string("family"));
}

}  // namespace

std::string writeInstrument(const Instrument& instrument) { return jsonText(instrument, 0, 64 << 10); }

Instrument parseInstrument(std::string_view text) {
    try {
        JsonDocument document(text);
        Instrument instrument = readJsonRecord<Instrument>(document.root(), "instrument");
        if (!namesKnownFamily(document.root())) instrument.family = familyFromKeyboard(instrument.rightHand);
        // Only JsonShapeError is translated below; other exceptions pass through unchanged.
        return instrument;
    } catch (const JsonShapeError& e) {
        throw Error("bad-instrument", std::string("instrument is not valid: ") + e.what());
    }
}

// ---------------------------------------------------------------- layout

namespace {

bool sameSound(const ButtonSound& a, const ButtonSound& b) {
    return a.pitches == b.pitches && a.match == b.match && a.role == b.role && a.root == b.root;
}

// Entries are compared by position, so two maps with the same entries in a different order count
// as different.
bool sameMap(const Mode& a, const Mode& b) {
    if (a.map.size() != b.map.size()) return false;
    for (std::size_t i = 0; i < a.map.size(); ++i)
        if (a.map[i].buttonId != b.map[i].buttonId || !sameSound(a.map[i].sound, b.map[i].sound)) return false;
    return true;
}

}  // namespace

// The right hand is compared by button ids, positions and mode maps, the left by button ids and
// mode maps without positions. Names, fingers, registers, rows and columns play no part, so
// instruments that differ only there still match.
bool sameLayout(const Instrument& a, const Instrument& b) {
    const auto& rb1 = a.rightHand.buttons();
    const auto& rb2 = b.rightHand.buttons();
    if (rb1.size() != rb2.size()) return false;
    for (std::size_t i = 0; i < rb1.size(); ++i)
        if (rb1[i].id != rb2[i].id || rb1[i].x != rb2[i].x || rb1[i].y != rb2[i].y) return false;

    const auto& rm1 = a.rightHand.modes();
    const auto& rm2 = b.rightHand.modes();
    if (rm1.size() != rm2.size()) return false;
    for (std::size_t i = 0; i < rm1.size(); ++i)
        if (rm1[i].id != rm2[i].id || !sameMap(rm1[i], rm2[i])) return false;

    const auto& lb1 = a.leftHand.buttons();
    const auto& lb2 = b.leftHand.buttons();
    if (lb1.size() != lb2.size()) return false;
    for (std::size_t i = 0; i < lb1.size(); ++i)
        if (lb1[i].id != lb2[i].id) return false;

    const auto& lm1 = a.leftHand.modes();
    const auto& lm2 = b.leftHand.modes();
    if (lm1.size() != lm2.size()) return false;
    for (std::size_t i = 0; i < lm1.size(); ++i) {
        if (lm1[i].id != lm2[i].id) return false;
        // Only the presence of auxiliary rows is compared, not which rows they are.
        bool aux1 = lm1[i].auxiliaryRows.has_value();
        bool aux2 = lm2[i].auxiliaryRows.has_value();
        if (aux1 != aux2) return false;
        // A mode with duplicate rows is the free-bass layout, which may have
        // changed between versions; its map is not compared.
        if (!aux1 && !sameMap(lm1[i], lm2[i])) return false;
    }
    return true;
}

// ---------------------------------------------------------------- resolving

ResolvedInstrument resolveInstrument(std::string_view text) {
    auto stored = std::make_shared<Instrument>(parseInstrument(text));
    ResolvedInstrument result;

    std::vector<InstrumentPtr> catalogue = builtInInstruments();
    InstrumentPtr found;
    // The first pass wants both id and layout, so a built-in id on a changed layout is not enough.
    // The second pass drops the id, so a renamed copy of a built-in still resolves to it.
    for (const InstrumentPtr& candidate : catalogue)
        if (candidate->id == stored->id && sameLayout(*candidate, *stored)) {
            found = candidate;
            break;
        }
    if (!found) {
        for (const InstrumentPtr& candidate : catalogue)
            if (sameLayout(*candidate, *stored)) {
                found = candidate;
                break;
            }
    }

    if (!found) {
        // The keyboard overrules even a known family name from the file, which parseInstrument
        // would have kept.
        stored->family = familyFromKeyboard(stored->rightHand);
        result.instrument = stored;
        result.stored_ = stored;
        result.builtIn_ = false;
        return result;
    }
    result.instrument = found;
    result.stored_ = stored;
    result.builtIn_ = true;
    return result;
}

// Returns the id unchanged whenever there is nothing to translate: a custom instrument, an unknown
// mode or button, or a sound that is not exact. Only the first pitch of the sound is followed.
std::string ResolvedInstrument::remapButton(Hand hand, std::string_view modeId, const std::string& buttonId) const {
    if (!builtIn_ || !stored_) return buttonId;
    const ButtonSound* storedSound = soundOf(stored_->hand(hand), modeId, buttonId);
    if (!storedSound || storedSound->match != Match::Exact || storedSound->pitches.empty()) return buttonId;
    int pitch = storedSound->pitches.front();

    const Keyboard& current = instrument->hand(hand);
    const ButtonSound* currentSound = soundOf(current, modeId, buttonId);
    // A button that still plays its pitch is kept, even if other buttons play it too, so the
    // stored choice among duplicates survives.
    if (currentSound && !currentSound->pitches.empty() && currentSound->pitches.front() == pitch) return buttonId;

    const Mode* mode = current.mode(modeId);
    const std::vector<int>& candidates = buttonsSounding(current, modeId, pitch);
    // Pass 0 takes only main rows and pass 1 only auxiliary ones. If the candidates are an
    // auxiliary button followed by a main one, the main one wins although it comes later. With no
    // candidates the old id is returned.
    for (int pass = 0; pass < 2; ++pass) {
        for (int b : candidates) {
            const Button& button = current.buttons()[static_cast<std::size_t>(b)];
            bool auxiliary = mode && mode->isAuxiliaryRow(button.row);
            if (auxiliary == (pass == 1)) return button.id;
        }
    }
    return buttonId;
}

}  // namespace plivora
