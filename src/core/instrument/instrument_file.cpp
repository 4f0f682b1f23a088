#include "instrument/instrument_file.h"

#include <set>
#include <string_view>

#include "base/error.h"

namespace plivora {

// ---------------------------------------------------------------- writing

namespace {

Json nameToJson(const LocalizedName& name) {
    Json j = Json::object();
    for (const auto& [lang, text] : name.entries()) j[lang] = text;
    return j;
}

Json soundToJson(const ButtonSound& sound) {
    Json j = Json::object();
    j["pitches"] = sound.pitches;
    j["match"] = toString(sound.match);
    j["role"] = toString(sound.role);
    if (sound.root) j["root"] = *sound.root;
    return j;
}

Json keyboardToJson(const Keyboard& keyboard) {
    Json j = Json::object();
    j["kind"] = toString(keyboard.kind());
    j["fingers"] = keyboard.fingers();
    if (keyboard.rowFingers()) {
        Json rows = Json::object();
        for (const auto& [row, finger] : *keyboard.rowFingers()) rows[std::to_string(row)] = finger;
        j["rowFingers"] = std::move(rows);
    }
    Json buttons = Json::array();
    for (const Button& b : keyboard.buttons()) {
        Json jb = Json::object();
        jb["id"] = b.id;
        jb["row"] = b.row;
        jb["col"] = b.col;
        jb["x"] = jsonNumber(b.x);
        jb["y"] = jsonNumber(b.y);
        jb["shape"] = toString(b.shape);
        if (b.marker) jb["marker"] = true;
        buttons.push_back(std::move(jb));
    }
    j["buttons"] = std::move(buttons);
    Json modes = Json::array();
    for (const Mode& m : keyboard.modes()) {
        Json jm = Json::object();
        jm["id"] = m.id;
        jm["name"] = nameToJson(m.name);
        Json map = Json::object();
        for (const ModeEntry& e : m.map) map[e.buttonId] = soundToJson(e.sound);
        jm["map"] = std::move(map);
        if (m.auxiliaryRows) jm["auxiliaryRows"] = *m.auxiliaryRows;
        modes.push_back(std::move(jm));
    }
    j["modes"] = std::move(modes);
    return j;
}

Json registersToJson(const std::vector<Register>& list) {
    Json out = Json::array();
    for (const Register& r : list) {
        Json jr = Json::object();
        jr["id"] = r.id;
        jr["name"] = nameToJson(r.name);
        Json reeds = Json::array();
        for (const Reed& reed : r.reeds) {
            Json jreed = Json::object();
            jreed["offset"] = reed.offset;
            if (reed.detune) jreed["detune"] = jsonNumber(*reed.detune);
            reeds.push_back(std::move(jreed));
        }
        jr["reeds"] = std::move(reeds);
        out.push_back(std::move(jr));
    }
    return out;
}

}  // namespace

Json instrumentToJson(const Instrument& instrument) {
    Json j = Json::object();
    j["id"] = instrument.id;
    j["name"] = nameToJson(instrument.name);
    j["family"] = toString(instrument.family);
    j["rightHand"] = keyboardToJson(instrument.rightHand);
    j["leftHand"] = keyboardToJson(instrument.leftHand);
    if (instrument.registers) {
        Json regs = Json::object();
        regs["right"] = registersToJson(instrument.registers->right);
        regs["left"] = registersToJson(instrument.registers->left);
        j["registers"] = std::move(regs);
    }
    Json sound = Json::object();
    sound["velocity"] = instrument.sound.velocity;
    j["sound"] = std::move(sound);
    return j;
}

std::string writeInstrument(const Instrument& instrument) { return dumpJson(instrumentToJson(instrument)); }

// ---------------------------------------------------------------- reading

namespace {

LocalizedName nameFromJson(const Json& j, std::string_view what) {
    LocalizedName name;
    for (const auto& [lang, text] : requireObject(j, what).items()) name.set(lang, jsonString(text, what));
    return name;
}

std::vector<int> intList(const Json& j, std::string_view what, std::size_t maxCount, int min, int max) {
    requireArray(j, what);
    if (j.size() > maxCount) throw JsonShapeError(std::string(what) + ": too many entries");
    std::vector<int> out;
    out.reserve(j.size());
    for (const Json& v : j) out.push_back(jsonInt(v, what, min, max));
    return out;
}

ButtonSound soundFromJson(const Json& j) {
    requireObject(j, "sound");
    ButtonSound sound;
    sound.pitches = intList(requireField(j, "pitches"), "pitches", kMaxSoundPitches, 0, 127);
    auto match = parseMatch(jsonString(requireField(j, "match"), "match"));
    auto role = parseRole(jsonString(requireField(j, "role"), "role"));
    if (!match || !role) throw JsonShapeError("sound: unknown match or role");
    sound.match = *match;
    sound.role = *role;
    if (const Json* root = findField(j, "root")) sound.root = jsonInt(*root, "root", 0, 11);
    return sound;
}

Keyboard keyboardFromJson(const Json& j, std::string_view what) {
    requireObject(j, what);
    auto kind = parseKeyboardKind(jsonString(requireField(j, "kind"), "kind"));
    if (!kind) throw JsonShapeError("keyboard: unknown kind");
    std::vector<int> fingers = intList(requireField(j, "fingers"), "fingers", 10, 1, 5);

    std::optional<RowFingers> rowFingers;
    if (const Json* rows = findField(j, "rowFingers")) {
        rowFingers.emplace();
        for (const auto& [key, finger] : requireObject(*rows, "rowFingers").items()) {
            int row = 0;
            try {
                std::size_t used = 0;
                row = std::stoi(key, &used);
                if (used != key.size()) throw JsonShapeError("rowFingers: bad row");
            } catch (const std::logic_error&) {
                throw JsonShapeError("rowFingers: bad row");
            }
            (*rowFingers)[row] = jsonInt(finger, "rowFingers", 1, 5);
        }
    }

    const Json& jbuttons = requireArray(requireField(j, "buttons"), "buttons");
    if (jbuttons.size() > kMaxStoredButtons) throw JsonShapeError("buttons: too many");
    std::vector<Button> buttons;
    buttons.reserve(jbuttons.size());
    for (const Json& jb : jbuttons) {
        requireObject(jb, "button");
        Button b;
        b.id = jsonString(requireField(jb, "id"), "id");
        b.row = jsonInt(requireField(jb, "row"), "row", -1000, 1000);
        b.col = jsonInt(requireField(jb, "col"), "col", -1000, 1000);
        b.x = jsonReal(requireField(jb, "x"), "x");
        b.y = jsonReal(requireField(jb, "y"), "y");
        auto shape = parseShape(jsonString(requireField(jb, "shape"), "shape"));
        if (!shape) throw JsonShapeError("button: unknown shape");
        b.shape = *shape;
        if (const Json* marker = findField(jb, "marker")) b.marker = jsonBool(*marker, "marker");
        buttons.push_back(std::move(b));
    }

    const Json& jmodes = requireArray(requireField(j, "modes"), "modes");
    if (jmodes.size() > kMaxStoredModes) throw JsonShapeError("modes: too many");
    std::vector<Mode> modes;
    for (const Json& jm : jmodes) {
        requireObject(jm, "mode");
        std::vector<ModeEntry> map;
        const Json& jmap = requireObject(requireField(jm, "map"), "map");
        if (jmap.size() > kMaxStoredButtons) throw JsonShapeError("map: too many entries");
        for (const auto& [id, sound] : jmap.items()) map.push_back({id, soundFromJson(sound)});
        std::optional<std::vector<int>> aux;
        if (const Json* rows = findField(jm, "auxiliaryRows")) aux = intList(*rows, "auxiliaryRows", 100, -1000, 1000);
        modes.emplace_back(
            jsonString(requireField(jm, "id"), "mode id"),
            findField(jm, "name") ? nameFromJson(requireField(jm, "name"), "mode name") : LocalizedName{},
            std::move(map), std::move(aux));
    }
    // Modes are named by id in projects and bar switches: one id, one mode.
    std::set<std::string_view> ids;
    for (const Mode& m : modes)
        if (!ids.insert(m.id).second) throw JsonShapeError("modes: the id \"" + m.id + "\" is used twice");
    return Keyboard(*kind, std::move(fingers), std::move(rowFingers), std::move(buttons), std::move(modes));
}

std::vector<Register> registersFromJson(const Json& j, std::string_view what) {
    requireArray(j, what);
    if (j.size() > kMaxStoredRegisters) throw JsonShapeError("registers: too many");
    std::vector<Register> out;
    for (const Json& jr : j) {
        requireObject(jr, "register");
        Register r;
        r.id = jsonString(requireField(jr, "id"), "register id");
        if (const Json* name = findField(jr, "name")) r.name = nameFromJson(*name, "register name");
        const Json& reeds = requireArray(requireField(jr, "reeds"), "reeds");
        if (reeds.size() > 16) throw JsonShapeError("reeds: too many");
        for (const Json& jreed : reeds) {
            requireObject(jreed, "reed");
            Reed reed;
            reed.offset = jsonInt(requireField(jreed, "offset"), "offset", -48, 48);
            if (const Json* detune = findField(jreed, "detune")) reed.detune = jsonReal(*detune, "detune");
            r.reeds.push_back(reed);
        }
        out.push_back(std::move(r));
    }
    return out;
}

Family familyFromKeyboard(const Keyboard& rightHand) {
    return rightHand.kind() == KeyboardKind::Piano ? Family::Piano : Family::Button;
}

}  // namespace

Instrument parseInstrument(std::string_view text) {
    try {
        Json j = parseJson(text);
        requireObject(j, "instrument");
        Instrument instrument;
        if (const Json* id = findField(j, "id")) instrument.id = jsonString(*id, "id");
        if (const Json* name = findField(j, "name")) instrument.name = nameFromJson(*name, "name");
        instrument.rightHand = keyboardFromJson(requireField(j, "rightHand"), "rightHand");
        instrument.leftHand = keyboardFromJson(requireField(j, "leftHand"), "leftHand");
        instrument.family = familyFromKeyboard(instrument.rightHand);
        if (const Json* family = findField(j, "family")) {
            if (auto f = parseFamily(jsonString(*family, "family"))) instrument.family = *f;
        }
        if (const Json* regs = findField(j, "registers")) {
            requireObject(*regs, "registers");
            RegisterSet set;
            set.right = registersFromJson(requireField(*regs, "right"), "registers.right");
            set.left = registersFromJson(requireField(*regs, "left"), "registers.left");
            instrument.registers = std::move(set);
        }
        if (const Json* sound = findField(j, "sound")) {
            if (const Json* velocity = findField(requireObject(*sound, "sound"), "velocity"))
                instrument.sound.velocity = jsonInt(*velocity, "velocity", 0, 127);
        }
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

bool sameMap(const Mode& a, const Mode& b) {
    if (a.map.size() != b.map.size()) return false;
    for (std::size_t i = 0; i < a.map.size(); ++i)
        if (a.map[i].buttonId != b.map[i].buttonId || !sameSound(a.map[i].sound, b.map[i].sound)) return false;
    return true;
}

}  // namespace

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

std::string ResolvedInstrument::remapButton(Hand hand, std::string_view modeId, const std::string& buttonId) const {
    if (!builtIn_ || !stored_) return buttonId;
    const ButtonSound* storedSound = soundOf(stored_->hand(hand), modeId, buttonId);
    if (!storedSound || storedSound->match != Match::Exact || storedSound->pitches.empty()) return buttonId;
    int pitch = storedSound->pitches.front();

    const Keyboard& current = instrument->hand(hand);
    const ButtonSound* currentSound = soundOf(current, modeId, buttonId);
    if (currentSound && !currentSound->pitches.empty() && currentSound->pitches.front() == pitch) return buttonId;

    const Mode* mode = current.mode(modeId);
    const std::vector<int>& candidates = buttonsSounding(current, modeId, pitch);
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
