/*
 * Supplies the built-in registers for both hands and carries a project's register changes from one
 * instrument to another. A change refers to a register by id, and ids differ between sets, so the
 * mapping looks up the source register, reduces its reeds to a summary and takes the target
 * register whose summary is closest. The hands are mapped separately. The built-in sets are built
 * on first use and then shared by reference.
 */
#include "instrument/registers.h"

#include <cstdlib>

#include "instrument/instrument.h"

namespace plivora {

namespace {

Register reg(std::string id, std::string uk, std::string en, std::vector<Reed> reeds) {
    return {std::move(id), {{"uk", std::move(uk)}, {"en", std::move(en)}}, std::move(reeds)};
}

std::vector<Register> leftSet() {
    return {
        reg("full", "Повний", "Full", {{0, {}}}),
        reg("soft", "М'який (4′)", "Soft (4′)", {{12, {}}}),
        reg("deep", "Глибокий (16′)", "Deep (16′)", {{-12, {}}, {0, {}}}),
        reg("master", "Тутті", "Master", {{-12, {}}, {0, {}}, {12, {}}}),
    };
}

// The two right-hand sets differ only in the detune of the beating reed and in
// the name of the two-reed tremolo register.
RegisterSet makeSet(bool piano) {
    // The detune is in cents: 14 for the piano set, 2 for the button set. Registers that list this
    // reed next to a plain {0, {}} sound two middle reeds slightly apart.
    const Reed detuned{0, piano ? 14.0 : 2.0};
    RegisterSet set;
    set.right = {
        reg("clarinet", "Кларнет", "Clarinet", {{0, {}}}),
        reg("bassoon", "Фагот", "Bassoon", {{-12, {}}}),
        reg("piccolo", "Пікколо", "Piccolo", {{12, {}}}),
        reg("bandoneon", "Бандонеон", "Bandoneon", {{-12, {}}, {0, {}}}),
        reg("oboe", "Гобой", "Oboe", {{0, {}}, {12, {}}}),
        reg("organ", "Орган", "Organ", {{-12, {}}, {12, {}}}),
        reg("harmonium", "Фісгармонія", "Harmonium", {{-12, {}}, {0, {}}, {12, {}}}),
        piano ? reg("violin", "Скрипка", "Violin", {{0, {}}, detuned})
              : reg("celeste", "Челеста", "Celeste", {{0, {}}, detuned}),
        reg("accordion", "Акордеон", "Accordion", {{0, {}}, detuned, {12, {}}}),
        reg("master", "Тутті", "Master", {{-12, {}}, {0, {}}, detuned, {12, {}}}),
    };
    set.left = leftSet();
    return set;
}

}  // namespace

const RegisterSet& buttonRegisterSet() {
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference.
    static const RegisterSet set = makeSet(false);
    return set;
}

const RegisterSet& pianoRegisterSet() {
    static const RegisterSet set = makeSet(true);
    return set;
}

const RegisterSet& registersOf(const Instrument& instrument) {
    if (instrument.registers) return *instrument.registers;
    // Every family other than Button gets the piano set.
    return instrument.family == Family::Button ? buttonRegisterSet() : pianoRegisterSet();
}

ReedSummary reedSummary(const Register& r) {
    ReedSummary s;
    for (const Reed& reed : r.reeds) {
        if (reed.offset < 0) s.low = true;
        // Middle reeds are counted, while low and high are only flags. Detune is ignored, so
        // "violin" and "celeste" both give a middle count of 2 and match each other exactly.
        if (reed.offset == 0) ++s.middle;
        if (reed.offset > 0) s.high = true;
    }
    return s;
}

const Register* nearestRegister(const std::vector<Register>& list, const ReedSummary& summary) {
    const Register* best = nullptr;
    int bestDistance = 0;
    for (const Register& r : list) {
        ReedSummary s = reedSummary(r);
        // A missing or extra low or high rank costs 2, each middle reed of difference 1. For
        // "celeste" against the piano set, "clarinet" scores 1, "oboe" 3 and "violin" 0.
        int distance = 2 * (s.low != summary.low) + 2 * (s.high != summary.high) + std::abs(s.middle - summary.middle);
        // The strict comparison keeps the earlier register on a tie, so list order decides. An
        // empty list leaves the result null.
        if (!best || distance < bestDistance) {
            best = &r;
            bestDistance = distance;
        }
    }
    return best;
}

namespace {

std::vector<RegisterChange> mapHand(const std::vector<RegisterChange>& changes, const std::vector<Register>& from,
                                    const std::vector<Register>& to) {
    std::vector<RegisterChange> result;
    for (const RegisterChange& change : changes) {
        const Register* source = nullptr;
        for (const Register& r : from)
            if (r.id == change.registerId) {
                source = &r;
                break;
            }
        // A change whose id the source set lacks is dropped, not guessed; the others keep their
        // tick and order.
        if (!source) continue;
        const Register* target = nearestRegister(to, reedSummary(*source));
        if (!target) continue;
        result.push_back({change.tick, target->id});
    }
    return result;
}

}  // namespace

RegisterChanges mapRegisters(const RegisterChanges& registers, const Instrument& from, const Instrument& to) {
    const RegisterSet& a = registersOf(from);
    const RegisterSet& b = registersOf(to);
    return {mapHand(registers.right, a.right, b.right), mapHand(registers.left, a.left, b.left)};
}

}  // namespace plivora
