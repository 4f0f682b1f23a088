#pragma once

#include "io/enum_names.h"

namespace plivora {

// How the written score goes on paper (the PDF and the MusicXML export).
enum class PrintLayout {
    Engraved,  // spaced and justified as engravers do
    Screen,    // the staff view's geometry, on paper
};

constexpr auto enumNames(PrintLayout) {
    return enumTable<PrintLayout>({{PrintLayout::Engraved, "engraved"}, {PrintLayout::Screen, "screen"}});
}

enum class BarNumbering { EachSystem, EveryBar };
constexpr auto enumNames(BarNumbering) {
    return enumTable<BarNumbering>({{BarNumbering::EachSystem, "system"}, {BarNumbering::EveryBar, "bar"}});
}

struct PrintSettings {
    PrintLayout layout = PrintLayout::Engraved;
    double staffSizeMm = kDefaultStaffSizeMm;  // the height of one five-line staff
    bool fingers = false;                      // finger numbers over and under the notes
    bool buttonRows = false;                   // the right hand's button rows, on button accordions
    BarNumbering barNumbers = BarNumbering::EachSystem;

    // 19 pixels a space on a 300-dpi page.
    static constexpr double kDefaultStaffSizeMm = 4 * 19 * 25.4 / 300;
    static constexpr double kMinStaffSizeMm = 3;
    static constexpr double kMaxStaffSizeMm = 12;
    friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

}  // namespace plivora
