#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/ticks.h"
#include "instrument/localized_name.h"

namespace plivora {

struct Instrument;

// One reed rank of a register: an octave offset and an optional detune.
struct Reed {
    int offset = 0;                // semitones: -12, 0 or +12
    std::optional<double> detune;  // cents; absent means 0

    friend bool operator==(const Reed&, const Reed&) = default;
};

struct Register {
    std::string id;
    LocalizedName name;
    std::vector<Reed> reeds;

    friend bool operator==(const Register&, const Register&) = default;
};

struct RegisterSet {
    std::vector<Register> right;
    std::vector<Register> left;

    friend bool operator==(const RegisterSet&, const RegisterSet&) = default;
};

struct ReedSummary {
    bool low = false;
    int middle = 0;
    bool high = false;

    friend bool operator==(const ReedSummary&, const ReedSummary&) = default;
};

// A register change in a project.
struct RegisterChange {
    Tick tick = 0;
    std::string registerId;

    friend bool operator==(const RegisterChange&, const RegisterChange&) = default;
};

struct RegisterChanges {
    std::vector<RegisterChange> right;
    std::vector<RegisterChange> left;

    friend bool operator==(const RegisterChanges&, const RegisterChanges&) = default;
};

const RegisterSet& buttonRegisterSet();
const RegisterSet& pianoRegisterSet();

// Its own registers, else the family's set.
const RegisterSet& registersOf(const Instrument& instrument);
ReedSummary reedSummary(const Register& reg);
// The register of least distance to the summary; the first on ties.
const Register* nearestRegister(const std::vector<Register>& list, const ReedSummary& summary);
RegisterChanges mapRegisters(const RegisterChanges& registers, const Instrument& from, const Instrument& to);

}  // namespace plivora
