/*
 * Defines the instrument record, which joins two keyboards, optional registers and sound settings
 * under an id. Code that builds an instrument fills a mutable object and then shares it as
 * InstrumentPtr, a pointer to const, so holders can share one instance without changing it.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/keyboard.h"
#include "instrument/localized_name.h"
#include "instrument/registers.h"
#include "io/enum_names.h"

namespace plivora {

enum class Family { Button, Piano };
constexpr auto enumNames(Family) { return enumTable<Family>({{Family::Button, "button"}, {Family::Piano, "piano"}}); }

enum class Hand { R, L };
constexpr auto enumNames(Hand) { return enumTable<Hand>({{Hand::R, "R"}, {Hand::L, "L"}}); }

struct InstrumentSound {
    int velocity = 100;
    friend bool operator==(const InstrumentSound&, const InstrumentSound&) = default;
};

struct Instrument {
    std::string id;
    LocalizedName name;
    Family family = Family::Button;
    Keyboard rightHand;
    Keyboard leftHand;
    std::optional<RegisterSet> registers;  // absent: the family's defaults
    InstrumentSound sound;

    const Keyboard& hand(Hand h) const { return h == Hand::R ? rightHand : leftHand; }

    // Compares the names, id and registers too, so it is much stricter than sameLayout.
    friend bool operator==(const Instrument&, const Instrument&) = default;
};

using InstrumentPtr = std::shared_ptr<const Instrument>;

// These ids are also written to stored instruments. If one changes, older files miss the id match
// in resolveInstrument and depend on its layout-only pass.
inline constexpr std::string_view kButtonAccordionB = "button-accordion-b";
inline constexpr std::string_view kButtonAccordionC = "button-accordion-c";
inline constexpr std::string_view kPianoAccordion = "piano-accordion";

// A fresh instance of each built-in, in catalogue order.
std::vector<InstrumentPtr> builtInInstruments();
// A fresh instance of the built-in with this id, or none.
InstrumentPtr builtInInstrument(std::string_view id);

}  // namespace plivora
