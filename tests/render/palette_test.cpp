// The notes' colours come from the core's one palette: the instrument and the
// engraving agree on every finger.
#include <gtest/gtest.h>

#include "engrave/score_palette.h"
#include "render/palette.h"

namespace plivora::render {
namespace {

TEST(Palette, TheInstrumentAndTheStaffColourEveryFingerAlike) {
    // A pressed button and a sounding head: the finger's colour, the sounding
    // colour for a number that is no finger.
    for (int finger : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 10}) {
        const QColor head = qColour(fingerHeadColour(finger));
        EXPECT_EQ(fingerColour(finger, kSounding), head) << finger;
        EXPECT_EQ(fingerColour(finger, Qt::transparent) == QColor(Qt::transparent), finger < 1 || finger > 5) << finger;
    }
    EXPECT_EQ(fingerColour(3, kSounding), QColor(0x24, 0xb0, 0x7a));
    EXPECT_EQ(qColour(fingerHeadColour(6)), kSounding) << "finger 6 does not wrap round to finger 1";
}

}  // namespace
}  // namespace plivora::render
