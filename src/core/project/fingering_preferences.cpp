#include "project/fingering_preferences.h"

#include <array>
#include <utility>

namespace plivora {

namespace {

template <class E, std::size_t N>
std::string_view nameOf(E value, const std::array<std::string_view, N>& names) {
    return names[static_cast<std::size_t>(value)];
}

template <class E, std::size_t N>
std::optional<E> valueOf(std::string_view s, const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == s) return static_cast<E>(i);
    return std::nullopt;
}

// In the order of each enum.
constexpr std::array<std::string_view, 3> kThumb{"rare", "sometimes", "free"};
constexpr std::array<std::string_view, 2> kAuxRows{"avoid", "when-helpful"};
constexpr std::array<std::string_view, 3> kRowFingers{"strict", "prefer", "off"};
constexpr std::array<std::string_view, 2> kFifth{"normal", "avoid"};
constexpr std::array<std::string_view, 2> kRepeatedNotes{"change", "same"};
constexpr std::array<std::string_view, 2> kRepeatedBasses{"same", "change"};
constexpr std::array<std::string_view, 2> kWritten{"file", "auto"};

template <class T>
void overlay(std::optional<T>& target, const std::optional<T>& value) {
    if (value) target = value;
}

}  // namespace

FingeringPreferences FingeringPreferences::overlaid(const FingeringPreferences& o) const {
    FingeringPreferences r = *this;
    overlay(r.thumb, o.thumb);
    overlay(r.auxRows, o.auxRows);
    overlay(r.rowFingers, o.rowFingers);
    overlay(r.fifth, o.fifth);
    overlay(r.repeatedNotes, o.repeatedNotes);
    overlay(r.repeatedBasses, o.repeatedBasses);
    overlay(r.written, o.written);
    return r;
}

ResolvedFingering resolved(const std::optional<FingeringPreferences>& partial) {
    ResolvedFingering r;
    if (!partial) return r;
    const FingeringPreferences& p = *partial;
    if (p.thumb) r.thumb = *p.thumb;
    if (p.auxRows) r.auxRows = *p.auxRows;
    if (p.rowFingers) r.rowFingers = *p.rowFingers;
    if (p.fifth) r.fifth = *p.fifth;
    if (p.repeatedNotes) r.repeatedNotes = *p.repeatedNotes;
    if (p.repeatedBasses) r.repeatedBasses = *p.repeatedBasses;
    if (p.written) r.written = *p.written;
    return r;
}

std::string_view toString(ThumbPreference v) { return nameOf(v, kThumb); }
std::string_view toString(AuxRowsPreference v) { return nameOf(v, kAuxRows); }
std::string_view toString(RowFingersPreference v) { return nameOf(v, kRowFingers); }
std::string_view toString(FifthPreference v) { return nameOf(v, kFifth); }
std::string_view toString(RepeatedNotesPreference v) { return nameOf(v, kRepeatedNotes); }
std::string_view toString(RepeatedBassesPreference v) { return nameOf(v, kRepeatedBasses); }
std::string_view toString(WrittenPreference v) { return nameOf(v, kWritten); }
std::optional<ThumbPreference> parseThumbPreference(std::string_view s) { return valueOf<ThumbPreference>(s, kThumb); }
std::optional<AuxRowsPreference> parseAuxRowsPreference(std::string_view s) {
    return valueOf<AuxRowsPreference>(s, kAuxRows);
}
std::optional<RowFingersPreference> parseRowFingersPreference(std::string_view s) {
    return valueOf<RowFingersPreference>(s, kRowFingers);
}
std::optional<FifthPreference> parseFifthPreference(std::string_view s) { return valueOf<FifthPreference>(s, kFifth); }
std::optional<RepeatedNotesPreference> parseRepeatedNotesPreference(std::string_view s) {
    return valueOf<RepeatedNotesPreference>(s, kRepeatedNotes);
}
std::optional<RepeatedBassesPreference> parseRepeatedBassesPreference(std::string_view s) {
    return valueOf<RepeatedBassesPreference>(s, kRepeatedBasses);
}
std::optional<WrittenPreference> parseWrittenPreference(std::string_view s) {
    return valueOf<WrittenPreference>(s, kWritten);
}

}  // namespace plivora
