/*
 * Holds the arranging preferences in two forms: a partial record, where an unset key means no
 * choice was made, and a resolved one, where each key has a value. Partial records can be laid
 * over each other first; resolving comes last, because afterwards a chosen value and a default
 * look the same. Each preference is an enum paired with a table of its text names.
 */
#pragma once

#include <optional>
#include <string_view>

#include "io/enum_names.h"

namespace plivora {

enum class ThumbPreference { Rare, Sometimes, Free };
// The unnamed parameter serves only to pick the overload for this enum; its value is not used. The
// same holds for the overloads below.
constexpr auto enumNames(ThumbPreference) {
    using enum ThumbPreference;
    return enumTable<ThumbPreference>({{Rare, "rare"}, {Sometimes, "sometimes"}, {Free, "free"}});
}
enum class AuxRowsPreference { Avoid, WhenHelpful };
constexpr auto enumNames(AuxRowsPreference) {
    using enum AuxRowsPreference;
    return enumTable<AuxRowsPreference>({{Avoid, "avoid"}, {WhenHelpful, "when-helpful"}});
}
enum class RowFingersPreference { Strict, Prefer, Off };
constexpr auto enumNames(RowFingersPreference) {
    using enum RowFingersPreference;
    return enumTable<RowFingersPreference>({{Strict, "strict"}, {Prefer, "prefer"}, {Off, "off"}});
}
enum class FifthPreference { Normal, Avoid };
constexpr auto enumNames(FifthPreference) {
    using enum FifthPreference;
    return enumTable<FifthPreference>({{Normal, "normal"}, {Avoid, "avoid"}});
}
enum class RepeatedNotesPreference { Change, Same };
constexpr auto enumNames(RepeatedNotesPreference) {
    using enum RepeatedNotesPreference;
    return enumTable<RepeatedNotesPreference>({{Change, "change"}, {Same, "same"}});
}
// The enumerators stand in the opposite order to those for repeated notes, so numeric values must
// not be carried from one enum to the other.
enum class RepeatedBassesPreference { Same, Change };
constexpr auto enumNames(RepeatedBassesPreference) {
    using enum RepeatedBassesPreference;
    return enumTable<RepeatedBassesPreference>({{Same, "same"}, {Change, "change"}});
}
enum class WrittenPreference { File, Auto };
constexpr auto enumNames(WrittenPreference) {
    using enum WrittenPreference;
    return enumTable<WrittenPreference>({{File, "file"}, {Auto, "auto"}});
}

// The user's arranging preferences as the project stores them: only the keys
// the user changed. `resolved()` overlays them on the defaults.
struct FingeringPreferences {
    std::optional<ThumbPreference> thumb;
    std::optional<AuxRowsPreference> auxRows;
    std::optional<RowFingersPreference> rowFingers;
    std::optional<FifthPreference> fifth;
    std::optional<RepeatedNotesPreference> repeatedNotes;
    std::optional<RepeatedBassesPreference> repeatedBasses;
    std::optional<WrittenPreference> written;

    // This record with every key of `overlay` that is set replacing its own.
    FingeringPreferences overlaid(const FingeringPreferences& overlay) const;
    // A key set to its default still counts as set: a record with only thumb at Rare is not empty,
    // though it resolves to the same values as an empty one. A new key must be tested here too.
    bool empty() const {
        return !thumb && !auxRows && !rowFingers && !fifth && !repeatedNotes && !repeatedBasses && !written;
    }

    // Compares what is set, not what it resolves to: an unset thumb differs from one set to Rare.
    friend bool operator==(const FingeringPreferences&, const FingeringPreferences&) = default;
};

// Every key set, defaults where the partial record has none.
struct ResolvedFingering {
    // These initialisers are the one place the defaults are defined; changing one changes the
    // outcome for each record that leaves the key unset.
    ThumbPreference thumb = ThumbPreference::Rare;
    AuxRowsPreference auxRows = AuxRowsPreference::Avoid;
    RowFingersPreference rowFingers = RowFingersPreference::Strict;
    FifthPreference fifth = FifthPreference::Normal;
    RepeatedNotesPreference repeatedNotes = RepeatedNotesPreference::Change;
    RepeatedBassesPreference repeatedBasses = RepeatedBassesPreference::Same;
    WrittenPreference written = WrittenPreference::File;

    friend bool operator==(const ResolvedFingering&, const ResolvedFingering&) = default;
};

ResolvedFingering resolved(const std::optional<FingeringPreferences>& partial);

}  // namespace plivora
