#include "instrument/instrument.h"

#include "instrument/generators.h"

namespace plivora {

std::string_view toString(Family f) { return f == Family::Button ? "button" : "piano"; }

std::optional<Family> parseFamily(std::string_view s) {
    if (s == "button") return Family::Button;
    if (s == "piano") return Family::Piano;
    return std::nullopt;
}

std::string_view toString(Hand h) { return h == Hand::R ? "R" : "L"; }

std::optional<Hand> parseHand(std::string_view s) {
    if (s == "R") return Hand::R;
    if (s == "L") return Hand::L;
    return std::nullopt;
}

namespace {

InstrumentPtr makeButtonAccordion(BassSystem system) {
    auto instrument = std::make_shared<Instrument>();
    if (system == BassSystem::B) {
        instrument->id = std::string(kButtonAccordionB);
        instrument->name = {{"uk", "Кнопковий акордеон, гриф B"}, {"en", "Button accordion, B-griff"}};
    } else {
        instrument->id = std::string(kButtonAccordionC);
        instrument->name = {{"uk", "Кнопковий акордеон, гриф C"}, {"en", "Button accordion, C-griff"}};
    }
    instrument->family = Family::Button;
    instrument->rightHand = chromaticKeyboard(chromaticParams(system));
    instrument->leftHand = converterKeyboard(stradellaKeyboard(buttonStradellaParams()), system);
    instrument->registers = buttonRegisterSet();
    instrument->sound.velocity = 100;
    return instrument;
}

InstrumentPtr makePianoAccordion() {
    auto instrument = std::make_shared<Instrument>();
    instrument->id = std::string(kPianoAccordion);
    instrument->name = {{"uk", "Клавішний акордеон"}, {"en", "Piano accordion"}};
    instrument->family = Family::Piano;
    instrument->rightHand = pianoKeyboard(53, 93);
    instrument->leftHand = converterKeyboard(stradellaKeyboard(pianoStradellaParams()), BassSystem::B);
    instrument->registers = pianoRegisterSet();
    instrument->sound.velocity = 100;
    return instrument;
}

}  // namespace

std::vector<InstrumentPtr> builtInInstruments() {
    return {makeButtonAccordion(BassSystem::B), makeButtonAccordion(BassSystem::C), makePianoAccordion()};
}

InstrumentPtr builtInInstrument(std::string_view id) {
    if (id == kButtonAccordionB) return makeButtonAccordion(BassSystem::B);
    if (id == kButtonAccordionC) return makeButtonAccordion(BassSystem::C);
    if (id == kPianoAccordion) return makePianoAccordion();
    return nullptr;
}

}  // namespace plivora
