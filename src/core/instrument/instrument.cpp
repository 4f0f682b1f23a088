/*
 * Assembles the three built-in accordions from the keyboard generators and the register sets. Each
 * call builds new objects and nothing is cached, so callers should compare instruments by id or
 * value and not by pointer.
 */
#include "instrument/instrument.h"

#include "instrument/generators.h"

namespace plivora {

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
    // Both button accordions start from the same Stradella parameters. The system enters only at
    // the converter step, so that argument alone sets their left hands apart.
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
    // There is no system parameter here, so the converter is fixed to B.
    instrument->leftHand = converterKeyboard(stradellaKeyboard(pianoStradellaParams()), BassSystem::B);
    instrument->registers = pianoRegisterSet();
    instrument->sound.velocity = 100;
    return instrument;
}

}  // namespace

std::vector<InstrumentPtr> builtInInstruments() {
    return {makeButtonAccordion(BassSystem::B), makeButtonAccordion(BassSystem::C), makePianoAccordion()};
}

// The id is compared before anything is built, so a lookup constructs at most one instrument. An
// unknown id gives a null pointer, which the caller has to check.
InstrumentPtr builtInInstrument(std::string_view id) {
    if (id == kButtonAccordionB) return makeButtonAccordion(BassSystem::B);
    if (id == kButtonAccordionC) return makeButtonAccordion(BassSystem::C);
    if (id == kPianoAccordion) return makePianoAccordion();
    return nullptr;
}

}  // namespace plivora
