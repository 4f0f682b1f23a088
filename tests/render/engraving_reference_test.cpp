// Printed systems beside reference pictures in tests/data/engraving, so that
// a change of the engraving shows in review. A picture that is missing, or
// every picture when PLIVORA_UPDATE_ENGRAVING=1, is written anew and the test
// fails until it is looked at and committed.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/notation/notation_fixture.h"
#include "engrave/page_layout.h"
#include "render/painter_surface.h"

namespace plivora::render {
namespace {

using namespace plivora::testing;

// A tiny share of pixels may differ (anti-aliasing of another Qt build).
constexpr double kMostDifferingShare = 0.004;
// Grey runs from 0 to 255 and a difference must exceed 96 to count: 200 against 104 is still
// alike, 200 against 103 is not.
constexpr int kDifferingGrey = 96;

std::filesystem::path referenceFolder() {
    return std::filesystem::path(PLIVORA_SOURCE_DIR) / "tests" / "data" / "engraving";
}

// The first system of the notation as the PDF prints it, at half the page's resolution.
QImage firstSystem(const Notation& n, const PrintSettings& settings) {
    PagePlan plan = planPages(n, {}, settings);
    // This refers into plan, so the plan must live until the drawing is done; front() needs a
    // notation that yields at least one system.
    const PlacedSystem& placed = plan.systems.front();
    ScoreRect rect = printedRect(placed);
    // Half size plus 10 pixels of margin on each side: a rect of 1000 by 300 gives an image of 520
    // by 170.
    QImage image(static_cast<int>(rect.width / 2) + 20, static_cast<int>(rect.height / 2) + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Points pass through these transforms last to first: the system's corner moves to the origin,
    // the scale is halved, then all shifts 10 pixels inwards. In another order the margin would be
    // scaled too.
    painter.translate(10, 10);
    painter.scale(0.5, 0.5);
    painter.translate(-rect.x, -rect.y);
    PainterSurface surface(painter, &scoreFonts());
    renderScore(surface, n, rect, printedSystemOptions(plan, placed, settings));
    return image;
}

// The share of pixels whose grey differs clearly; 1 when the sizes differ.
double differingShare(const QImage& a, const QImage& b) {
    // Comes first because the loop reads both pictures at the same coordinates, which must exist
    // in both.
    if (a.size() != b.size()) return 1;
    std::size_t differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > kDifferingGrey) ++differing;
    return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

// One picture to compare. The name becomes the file name in the reference folder, so a renamed
// entry finds no picture, writes a new one and fails once.
struct Reference {
    const char* name;
    std::function<Notation()> notation;
    PrintSettings settings;
};

Notation tripletsAndGraces() {
    // Three 320-tick notes fill one quarter as a triplet, 640 + 320 fill the next in long-short
    // form, and 240 + 240 + 480 is a plain division beside them.
    std::vector<NotationInput> notes = rightHand({{0, 320, 72},
                                                  {320, 320, 74},
                                                  {640, 320, 76},
                                                  {kQ, 640, 77},
                                                  {kQ + 640, 320, 76},
                                                  {2 * kQ, 240, 74},
                                                  {2 * kQ + 240, 240, 72},
                                                  {2 * kQ + 480, 480, 71},
                                                  {3 * kQ, kQ, 72},
                                                  {4 * kQ, 2 * kQ, 79},
                                                  {6 * kQ, 2 * kQ, 77}});
    NotationInput grace = event(20, Hand::R, 4 * kQ, 60, {81});
    // Holds the start tick of the note being ornamented, here the 79 at 4 * kQ; the second grace
    // note leads to the 77 and has no slash.
    grace.graceBefore = 4 * kQ;
    NotationInput appoggiatura = event(21, Hand::R, 6 * kQ, 60, {79});
    appoggiatura.graceBefore = 6 * kQ;
    appoggiatura.graceSlash = false;
    notes.push_back(grace);
    notes.push_back(appoggiatura);
    notes.push_back(event(30, Hand::L, 0, 4 * kQ, {48}));
    notes.push_back(event(31, Hand::L, 4 * kQ, 4 * kQ, {43}));
    return notate(notes);
}

Notation voicesTiesAndFingers() {
    std::vector<NotationInput> notes;
    int id = 1;
    // Numbers the notes in call order, so 2 is the first 76 and 4 the chord {72, 76}, the ends of
    // the slur below. A call inserted before them would shift the slur.
    auto add = [&](Hand hand, Tick tick, Tick dur, std::vector<int> pitches, int finger) {
        NotationInput in = event(id++, hand, tick, dur, std::move(pitches));
        in.finger = finger;
        notes.push_back(in);
    };
    add(Hand::R, 0, 2 * kQ, {67}, 1);  // held under a moving line
    add(Hand::R, 0, kQ / 2, {76}, 5);
    add(Hand::R, kQ / 2, kQ / 2, {74}, 4);
    add(Hand::R, kQ, kQ, {72, 76}, 3);
    add(Hand::R, 2 * kQ, 3 * kQ, {70, 74, 77}, 2);  // tied over the barline
    add(Hand::R, 5 * kQ, kQ, {73}, 3);
    add(Hand::R, 6 * kQ, 2 * kQ, {74}, 4);
    add(Hand::L, 0, kQ, {43}, 3);
    add(Hand::L, kQ, kQ, {55, 59, 62}, 2);
    add(Hand::L, 2 * kQ, kQ, {38}, 4);
    add(Hand::L, 3 * kQ, kQ, {54, 57, 60}, 2);
    add(Hand::L, 4 * kQ, 4 * kQ, {43}, 3);
    NotationExtras extras;
    extras.slurs = {{2, 4}};
    extras.dynamics = {{0, "mf", std::nullopt}, {4 * kQ, "cresc", 7 * kQ}};
    return notate(notes, {{0, 4, 4}}, {{0, -1}}, extras);
}

TEST(EngravingReference, PrintedSystemsLookAsReviewed) {
    PrintSettings fingers;
    fingers.fingers = true;
    const Reference references[] = {
        {"triplets-and-graces", tripletsAndGraces, {}},
        {"voices-ties-and-fingers", voicesTiesAndFingers, fingers},
    };
    // Only the presence of the variable counts; its value is not read.
    const bool update = std::getenv("PLIVORA_UPDATE_ENGRAVING") != nullptr;
    for (const Reference& r : references) {
        QImage drawn = firstSystem(r.notation(), r.settings);
        const std::filesystem::path file = referenceFolder() / (std::string(r.name) + ".png");
        if (update || !std::filesystem::exists(file)) {
            std::filesystem::create_directories(file.parent_path());
            // ASSERT leaves the whole test, so a picture that cannot be saved ends the run here,
            // while ADD_FAILURE records a failure and lets the loop go on to the next reference.
            ASSERT_TRUE(drawn.save(QString::fromStdString(file.string())));
            ADD_FAILURE() << "wrote " << file << ": look at it, then commit it";
            continue;
        }
        QImage reference(QString::fromStdString(file.string()));
        ASSERT_FALSE(reference.isNull()) << file;
        // A loaded PNG may have another pixel format, so both are brought to RGB32 before the
        // comparison.
        const double share = differingShare(drawn.convertToFormat(QImage::Format_RGB32),
                                            reference.convertToFormat(QImage::Format_RGB32));
        // In a picture of 300000 pixels the limit of 0.004 allows 1200 clear differences. Beyond
        // it the drawing goes to the temporary folder and the reference stays untouched.
        if (share > kMostDifferingShare) {
            const auto seen = std::filesystem::temp_directory_path() / (std::string(r.name) + "-drawn.png");
            drawn.save(QString::fromStdString(seen.string()));
            ADD_FAILURE() << r.name << ": " << share * 100 << " % of the pixels differ from " << file
                          << "; the new picture is " << seen;
        }
    }
}

}  // namespace
}  // namespace plivora::render
