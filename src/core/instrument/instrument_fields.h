#pragma once

#include <optional>
#include <string>
#include <vector>

#include "instrument/instrument.h"
#include "io/json_fields.h"

namespace plivora {

// The fields of the instrument's records as instrument.json and the project
// file store them (io/json_fields.h).

// Caps on a stored instrument read from a file, far above any real accordion.
inline constexpr std::size_t kMaxStoredButtons = 2000;
inline constexpr std::size_t kMaxStoredModes = 32;
inline constexpr std::size_t kMaxSoundPitches = 32;
inline constexpr std::size_t kMaxStoredRegisters = 256;
inline constexpr std::size_t kMaxStoredReeds = 16;

// A localized name is stored as an object from language code to text.
struct LocalizedText {
    std::string lang;
    std::string text;
};
template <RecordOf<LocalizedText> E>
auto& entryKey(E& e) {
    return e.lang;
}
template <RecordOf<LocalizedText> E>
auto& entryValue(E& e) {
    return e.text;
}
std::vector<LocalizedText> storedForm(const LocalizedName& name);
LocalizedName fromStoredForm(std::vector<LocalizedText> texts);

template <class V, RecordOf<ButtonSound> R>
void fields(V& v, R& s) {
    v("pitches", s.pitches, {.min = 0, .max = 127, .maxCount = kMaxSoundPitches});
    v("match", s.match);
    v("role", s.role);
    v.optional("root", s.root, {.min = 0, .max = 11});
}

template <class V, RecordOf<Button> R>
void fields(V& v, R& b) {
    v("id", b.id);
    v("row", b.row, {.min = -1000, .max = 1000});
    v("col", b.col, {.min = -1000, .max = 1000});
    v("x", b.x);
    v("y", b.y);
    v("shape", b.shape);
    v.optional("marker", b.marker);
}

// A mode's map is an object from button id to sound.
template <RecordOf<ModeEntry> E>
auto& entryKey(E& e) {
    return e.buttonId;
}
template <RecordOf<ModeEntry> E>
auto& entryValue(E& e) {
    return e.sound;
}

template <class V, RecordOf<Mode> R>
void fields(V& v, R& m) {
    v("id", m.id);
    v.defaulted("name", m.name);
    v("map", m.map, {.maxCount = kMaxStoredButtons});
    v.optional("auxiliaryRows", m.auxiliaryRows, {.min = -1000, .max = 1000, .maxCount = 100});
}

// A keyboard as stored; the Keyboard built from it indexes its modes.
struct KeyboardParts {
    KeyboardKind kind = KeyboardKind::Chromatic;
    std::vector<int> fingers;
    std::optional<RowFingers> rowFingers;
    std::vector<Button> buttons;
    std::vector<Mode> modes;
};

template <class V, RecordOf<KeyboardParts> R>
void fields(V& v, R& k) {
    v("kind", k.kind);
    v("fingers", k.fingers, {.min = 1, .max = 5, .maxCount = 10});
    v.optional("rowFingers", k.rowFingers, {.min = 1, .max = 5});
    v("buttons", k.buttons, {.maxCount = kMaxStoredButtons});
    v("modes", k.modes, {.maxCount = kMaxStoredModes});
}

KeyboardParts storedForm(const Keyboard& keyboard);
// Throws JsonShapeError when two buttons or two modes share an id (notes
// name buttons, and projects and bar switches name modes, by id) or when
// there are no fingers to play with.
Keyboard fromStoredForm(KeyboardParts parts);

template <class V, RecordOf<Reed> R>
void fields(V& v, R& r) {
    v("offset", r.offset, {.min = -48, .max = 48});
    v.optional("detune", r.detune);
}

template <class V, RecordOf<Register> R>
void fields(V& v, R& r) {
    v("id", r.id);
    v.defaulted("name", r.name);
    v("reeds", r.reeds, {.maxCount = kMaxStoredReeds});
}

template <class V, RecordOf<RegisterSet> R>
void fields(V& v, R& s) {
    v("right", s.right, {.maxCount = kMaxStoredRegisters});
    v("left", s.left, {.maxCount = kMaxStoredRegisters});
}

template <class V, RecordOf<InstrumentSound> R>
void fields(V& v, R& s) {
    v.defaulted("velocity", s.velocity, {.min = 0, .max = 127});
}

// A family the reader does not know is ignored: the keyboards decide it.
template <class V, RecordOf<Instrument> R>
void fields(V& v, R& i) {
    v.defaulted("id", i.id);
    v.defaulted("name", i.name);
    v.defaulted("family", i.family, {.lenient = true});
    v("rightHand", i.rightHand);
    v("leftHand", i.leftHand);
    v.optional("registers", i.registers);
    v.defaulted("sound", i.sound);
}

// A project's register changes.
template <class V, RecordOf<RegisterChange> R>
void fields(V& v, R& c) {
    v("tick", c.tick, kTickRule);
    v("register", c.registerId);
}

template <class V, RecordOf<RegisterChanges> R>
void fields(V& v, R& c) {
    v.defaulted("right", c.right);
    v.defaulted("left", c.left);
}

}  // namespace plivora
