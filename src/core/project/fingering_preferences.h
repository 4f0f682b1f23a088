#pragma once

#include <optional>
#include <string_view>

namespace plivora {

enum class ThumbPreference { Rare, Sometimes, Free };
enum class AuxRowsPreference { Avoid, WhenHelpful };
enum class RowFingersPreference { Strict, Prefer, Off };
enum class FifthPreference { Normal, Avoid };
enum class RepeatedNotesPreference { Change, Same };
enum class RepeatedBassesPreference { Same, Change };
enum class WrittenPreference { File, Auto };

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
    bool empty() const {
        return !thumb && !auxRows && !rowFingers && !fifth && !repeatedNotes && !repeatedBasses && !written;
    }

    friend bool operator==(const FingeringPreferences&, const FingeringPreferences&) = default;
};

// Every key set, defaults where the partial record has none.
struct ResolvedFingering {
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

std::string_view toString(ThumbPreference v);
std::string_view toString(AuxRowsPreference v);
std::string_view toString(RowFingersPreference v);
std::string_view toString(FifthPreference v);
std::string_view toString(RepeatedNotesPreference v);
std::string_view toString(RepeatedBassesPreference v);
std::string_view toString(WrittenPreference v);
std::optional<ThumbPreference> parseThumbPreference(std::string_view s);
std::optional<AuxRowsPreference> parseAuxRowsPreference(std::string_view s);
std::optional<RowFingersPreference> parseRowFingersPreference(std::string_view s);
std::optional<FifthPreference> parseFifthPreference(std::string_view s);
std::optional<RepeatedNotesPreference> parseRepeatedNotesPreference(std::string_view s);
std::optional<RepeatedBassesPreference> parseRepeatedBassesPreference(std::string_view s);
std::optional<WrittenPreference> parseWrittenPreference(std::string_view s);

}  // namespace plivora
