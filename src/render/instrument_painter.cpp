/*
 * Paints the instrument in layers: the body, then for each hand a bare keyboard with its labels,
 * then the buttons or keys that are sounding or coming up. The first two layers change seldom, so
 * they are kept as images under a text key built from what they depend on; the states are painted
 * afresh on each call. Both kinds of layer use the coordinates of one layout, which is why a state
 * lands exactly on its button. Piano keyboards and round buttons take separate paths, because keys
 * overlap and need a painting order.
 */
#include "render/instrument_painter.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "render/instrument_body.h"
#include "render/palette.h"
#include "render/picture_drawing.h"

namespace plivora::render {

using namespace picture;

namespace {

struct Trio {
    QColor light, body, shade;
};
const Trio kPearl{{0xff, 0xff, 0xff}, {0xec, 0xe6, 0xda}, {0x9f, 0x98, 0x8b}};
const Trio kEbony{{0x6e, 0x6e, 0x6e}, {0x1d, 0x1d, 0x1d}, {0x00, 0x00, 0x00}};
const QColor kBoardEdge{0x0c, 0x0b, 0x0a};
const QColor kBoardCentre{0x2a, 0x27, 0x25};
const QColor kTextOnPearl{0x3b, 0x35, 0x2d};
const QColor kTextOnEbony{0xec, 0xe7, 0xdd};
const QColor kMarker{0x8a, 0x81, 0x75};

// A state without a finger is looked up as finger 0. Hiding the finger does not change the colour;
// it only drops the badge, through shownFinger.
QColor stateColour(const ButtonState& s) { return fingerColour(s.finger.value_or(0), kSounding); }

bool shownFinger(const ButtonState& s) { return s.finger && !s.fingerHidden.value_or(false); }

QRectF qrect(const PictureRect& r) { return {r.x, r.y, r.w, r.h}; }

// Everything one keyboard needs to draw itself.
struct KeyboardScene {
    // Holds references to the keyboard, the place and the scene, so it must not outlive them.
    // paint builds one for each hand and uses it up within the same turn of the loop.
    const Keyboard& keyboard;
    const KeyboardPlace& place;
    std::string modeId;
    const InstrumentScene& scene;

    // Can be null when a button has no sound in this mode, which drawBareKeyboard checks before it
    // labels a round button.
    const ButtonSound* sound(const Button& b) const { return soundOf(keyboard, modeId, b.id); }
    QString label(const Button& b) const {
        return QString::fromStdString(buttonLabel(sound(b), scene.octaves, scene.names, scene.chords));
    }
};

// Paints from the bottom up: glow or shadow, ball, sheen, rim, highlight. A glow takes the place
// of the drop shadow, so a lit button has light around it and no shade below.
void drawSphere(QPainter& p, QPointF c, double r, const Trio& colours, bool pearlSheen,
                const std::optional<QColor>& glow) {
    if (glow)
        softCircle(p, c, r, 1.2 * r, withAlpha(*glow, 0.8));
    else
        softCircle(p, c + QPointF(0, 0.2 * r), r, 0.45 * r, withAlpha(Qt::black, 0.7));
    // The focal point lies up and to the left, about 0.46 r from the centre and so inside the
    // ball, which makes the light seem to come from there.
    QRadialGradient g(c, r, c + QPointF(-0.3 * r, -0.35 * r), 0.05 * r);
    g.setColorAt(0, colours.light);
    g.setColorAt(0.6, colours.body);
    g.setColorAt(1, colours.shade);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    if (pearlSheen) {
        p.setBrush(linear(c - QPointF(r, r), c + QPointF(r, r),
                          {{0, QColor(255, 214, 232, 46)}, {0.5, Qt::transparent}, {1, QColor(190, 232, 255, 51)}}));
        p.drawEllipse(c, r, r);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::black, 0.6), std::max(0.75, 0.07 * r)));
    p.drawEllipse(c, r, r);
    p.save();
    p.translate(c + QPointF(-0.18 * r, -0.38 * r));
    // Tilts the oval highlight by -0.35 radians, about -20 degrees, since rotate takes degrees.
    // The save and restore around it keep the turn from reaching later drawing.
    p.rotate(-0.35 * 180 / M_PI);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.3));
    p.drawEllipse(QPointF(0, 0), 0.52 * r, 0.26 * r);
    p.restore();
}

void drawBoard(QPainter& p, const QRectF& r, double u) {
    double radius = 0.4 * u;
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, linear(r.topLeft(), r.topRight(), {{0, kBoardEdge}, {0.5, kBoardCentre}, {1, kBoardEdge}}));
    p.fillPath(shape, linear(r.topLeft(), r.bottomLeft(),
                             {{0, withAlpha(Qt::white, 0.07)},
                              {0.08, Qt::transparent},
                              {0.92, Qt::transparent},
                              {1, withAlpha(Qt::black, 0.3)}}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::black, 0.85), std::max(1.0, 0.06 * u)));
    p.drawPath(shape);
    p.setPen(QPen(withAlpha(Qt::white, 0.14), std::max(0.75, 0.025 * u)));
    double in = 0.05 * u;
    p.drawRoundedRect(r.adjusted(in, in, -in, -in), 0.36 * u, 0.36 * u);
}

// The back and front ends of a key across the keyboard.
std::pair<QPointF, QPointF> keyAxis(const KeyboardPlace& place, const QRectF& k) {
    // The rest of the key drawing works from back to front, so a mirrored keyboard only needs its
    // ends swapped here and keeps the same gradient stops.
    QPointF left(k.left(), k.center().y()), right(k.right(), k.center().y());
    return place.mirrorX ? std::pair{right, left} : std::pair{left, right};
}

// A null `colour` paints the bare key and any other the lit one. The pointer is only read during
// the call, so the address of a local is fine. The drop shadow belongs to bare black keys alone.
void drawKey(QPainter& p, const KeyboardScene& ks, const Button& b, bool black, const QColor* colour) {
    QRectF k = qrect(keyRect(ks.place, b, black));
    auto [back, front] = keyAxis(ks.place, k);
    double corner = std::min(k.width(), k.height()) * (black ? 0.12 : 0.06);
    if (black && !colour)
        softRoundedRect(p, k.translated(0, 0.12 * k.height()), corner, 0.3 * k.height(), withAlpha(Qt::black, 0.5));
    QBrush fill =
        black
            ? (colour ? linear(back, front, {{0, *colour}, {0.75, lighten(*colour, 0.25)}, {1, *colour}})
                      : linear(back, front, {{0, kEbony.shade}, {0.75, kEbony.body}, {1, kEbony.light}}))
            : (colour ? linear(back, front, {{0, darken(*colour, 0.15)}, {0.15, *colour}, {1, lighten(*colour, 0.35)}})
                      : linear(back, front, {{0, QColor(0xd8, 0xd3, 0xca)}, {0.15, kPearl.body}, {1, kPearl.light}}));
    p.setPen(QPen(withAlpha(Qt::black, 0.45), std::max(0.75, 0.04 * k.height())));
    p.setBrush(fill);
    p.drawRoundedRect(k, corner, corner);
    if (black) {
        double length = 0.2 * k.width(), height = 0.18 * k.height();
        // The glint stays near the front end, which is on the left when mirrored. On a key 100
        // wide it covers 5 to 25 when mirrored and 75 to 95 otherwise.
        double x = ks.place.mirrorX ? k.left() + 0.05 * k.width() : k.right() - 0.05 * k.width() - length;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 0.14));
        p.drawRect(QRectF(x, k.top() + 0.18 * k.height(), length, height));
    }
}

// A black key is labelled at its centre, a white one 0.55 u in from its front end. drawKeyStates
// puts the finger badge on the same point, after the label and so over it.
QPointF keyLabelPoint(const KeyboardScene& ks, const Button& b, bool black) {
    QRectF k = qrect(keyRect(ks.place, b, black));
    if (black) return k.center();
    double u = ks.place.unit;
    return {ks.place.mirrorX ? k.left() + 0.55 * u : k.right() - 0.55 * u, k.center().y()};
}

void drawKeyLabel(QPainter& p, const KeyboardScene& ks, const Button& b, bool black, const QColor& colour) {
    QRectF k = qrect(keyRect(ks.place, b, black));
    double u = ks.place.unit;
    if (black)
        centredLabel(p, k.center(), ks.label(b), u, 0.9 * k.width(), 0.8 * k.height(), colour);
    else
        centredLabel(p, keyLabelPoint(ks, b, false), ks.label(b), u, u, 0.7 * k.height(), colour);
}

void drawBareKeyboard(QPainter& p, const KeyboardScene& ks) {
    const KeyboardPlace& place = ks.place;
    double u = place.unit;
    drawBoard(p, qrect(place.board), u);
    const auto& buttons = ks.keyboard.buttons();
    if (place.piano) {
        // Two passes, white and then black, because black keys overlap white ones and the order of
        // the buttons need not respect that.
        for (bool black : {false, true})
            for (const Button& b : buttons) {
                if (isBlackKey(b, ks.sound(b)) != black) continue;
                drawKey(p, ks, b, black, nullptr);
                drawKeyLabel(p, ks, b, black, black ? kTextOnEbony : kTextOnPearl);
            }
        return;
    }
    double r = kButtonRadius * u;
    for (const Button& b : buttons) {
        const ButtonSound* sound = ks.sound(b);
        bool black = isBlackKey(b, sound);
        QPointF c(buttonCentre(place, b).x, buttonCentre(place, b).y);
        p.save();
        // A button that is silent in this mode stays visible but faint and gets no label. The save
        // and restore around each button stop the opacity from carrying over to the next.
        if (!sound) p.setOpacity(0.3);
        drawSphere(p, c, r, black ? kEbony : kPearl, !black, std::nullopt);
        if (b.marker) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(black ? withAlpha(Qt::white, 0.35) : kMarker, std::max(1.0, 0.1 * r)));
            p.drawEllipse(c, 0.62 * r, 0.62 * r);
        }
        if (sound) centredLabel(p, c, ks.label(b), u, 1.55 * r, 0.7 * u, black ? kTextOnEbony : kTextOnPearl);
        p.restore();
    }
}

void drawButtonStates(QPainter& p, const KeyboardScene& ks, const std::map<std::string, ButtonState>& states) {
    double u = ks.place.unit;
    double m = kButtonRadius * u;
    for (const auto& [id, s] : states) {
        const Button* b = ks.keyboard.button(id);
        // States are looked up by id, and one that names no button of this keyboard is skipped.
        if (!b) continue;
        QColor colour = stateColour(s);
        QPointF c(buttonCentre(ks.place, *b).x, buttonCentre(ks.place, *b).y);
        QPointF badge = c + QPointF(0.78 * m, -0.78 * m);
        // An active button wins over an upcoming one, so a state with both is shown as sounding.
        // With neither, nothing is painted and the bare button shows through.
        if (s.active.value_or(false)) {
            drawSphere(p, c, 0.95 * m, {lighten(colour, 0.55), colour, darken(colour, 0.45)}, false, colour);
            centredLabel(p, c, ks.label(*b), u, 1.55 * m, 0.7 * u, Qt::white);
            if (shownFinger(s)) fingerBadge(p, badge, std::max(0.46 * m, 5.5), *s.finger, colour);
        } else if (s.upcoming) {
            // Clamped so that opacity and line width stay in range for any input. At 0.5 the ring
            // has opacity 0.3 + 0.35 = 0.65 and a width of 0.06 u + 0.04 u = 0.1 u.
            double up = std::clamp(*s.upcoming, 0.0, 1.0);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withAlpha(colour, 0.3 + 0.7 * up), u * (0.06 + 0.08 * up)));
            p.drawEllipse(c, 1.12 * m, 1.12 * m);
            if (shownFinger(s)) fingerBadge(p, badge, std::max(0.4 * m, 4.5), *s.finger, colour, 0.35 + 0.65 * up);
        }
    }
}

// White keys come first here too. Painting one over the finished image can cover parts of the
// black keys beside it, so these are painted again before the black states go on.
void drawKeyStates(QPainter& p, const KeyboardScene& ks, const std::map<std::string, ButtonState>& states) {
    double u = ks.place.unit;
    bool anyWhite = false;
    for (bool black : {false, true}) {
        if (black && anyWhite) {
            // Black keys stay above coloured white keys.
            for (const Button& b : ks.keyboard.buttons()) {
                auto found = states.find(b.id);
                // An active black key is left out, as the pass below paints it in its colour. An
                // upcoming one is painted bare here and gets its outline on top afterwards.
                if (!isBlackKey(b, ks.sound(b)) || (found != states.end() && found->second.active.value_or(false)))
                    continue;
                drawKey(p, ks, b, true, nullptr);
                drawKeyLabel(p, ks, b, true, kTextOnEbony);
            }
        }
        for (const auto& [id, s] : states) {
            const Button* b = ks.keyboard.button(id);
            if (!b || isBlackKey(*b, ks.sound(*b)) != black) continue;
            if (!black) anyWhite = true;
            QColor colour = stateColour(s);
            QRectF k = qrect(keyRect(ks.place, *b, black));
            if (s.active.value_or(false)) {
                drawKey(p, ks, *b, black, &colour);
                drawKeyLabel(p, ks, *b, black, Qt::white);
                double radius = std::min(0.3 * u, 0.45 * k.width());
                if (shownFinger(s)) fingerBadge(p, keyLabelPoint(ks, *b, black), radius, *s.finger, colour);
            } else if (s.upcoming) {
                double up = std::clamp(*s.upcoming, 0.0, 1.0);
                double w = u * (0.06 + 0.08 * up);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(withAlpha(colour, 0.3 + 0.7 * up), w));
                // Moving the rectangle in by half the pen width keeps the outline within the key.
                // With u = 20 and up = 1 the pen is 2.8 wide and each side moves by 1.4.
                p.drawRect(k.adjusted(w / 2, w / 2, -w / 2, -w / 2));
            }
        }
    }
}

// Hundredths as a whole number for the image keys: 1.25 gives "125". Sizes that round to the same
// hundredth share an image.
std::string fmt(double v) { return std::to_string(std::lround(v * 100)); }

}  // namespace

// Returns the image stored under `key` in this slot, or calls `draw` once to make it. `key` must
// name everything `draw` depends on, or a stale image is returned. The reference points into the
// slot, where a later miss can drop the image, so use it before the next call.
const QImage& InstrumentPainter::cached(int slot, const std::string& key, QSize size, qreal pixelRatio,
                                        const std::function<void(QPainter&)>& draw) {
    auto& images = slots_[slot];
    for (const Cached& c : images)
        if (c.key == key) return c.image;
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    // The image has size * pixelRatio pixels, and this call lets the painter keep working in
    // logical units, so `draw` needs no scaling of its own.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the slot; a painter must
        // not be active on an image that moves away.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
    }
    // A slot keeps two images and drops the one added first. A hit does not change the order:
    // after A, B and another use of A, a new C still pushes out A.
    if (images.size() == 2) images.pop_front();
    images.push_back({key, std::move(image)});
    return images.back().image;
}

void InstrumentPainter::paint(QPainter& p, QSizeF size, const InstrumentScene& scene, qreal pixelRatio) {
    if (!scene.instrument || size.width() < 1 || size.height() < 1) return;
    const Instrument& instrument = *scene.instrument;
    PictureRect box{0, 0, size.width(), size.height()};
    InstrumentLayout layout = layoutInstrument(instrument, scene.view, box);
    // An empty or tiny area, or a layout with no usable unit, paints nothing and leaves the stored
    // images as they are.
    if (layout.unit <= 0) return;
    // The part of the key that all three images share. The body needs no more than this; the
    // keyboards add their mode and label styles, so changing a label style repaints them but not
    // the body.
    std::string common = instrument.id + "|" + fmt(size.width()) + "x" + fmt(size.height()) + "|" + fmt(pixelRatio) +
                         "|" + std::to_string(static_cast<int>(scene.view));
    QSize whole(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    p.drawImage(QPointF(0, 0), cached(0, common, whole, pixelRatio,
                                      [&](QPainter& q) { drawInstrumentBody(q, instrument, scene.view, box); }));
    std::string styles = std::to_string(static_cast<int>(scene.octaves)) +
                         std::to_string(static_cast<int>(scene.names)) + std::to_string(static_cast<int>(scene.chords));
    for (Hand hand : {Hand::R, Hand::L}) {
        const Keyboard& keyboard = instrument.hand(hand);
        std::string modeId = pictureMode(keyboard, hand, scene.leftMode);
        KeyboardScene ks{keyboard, layout.of(hand), modeId, scene};
        // The image covers the board and the shadows just outside it.
        QRectF board = qrect(ks.place.board).adjusted(-ks.place.unit, -ks.place.unit, ks.place.unit, ks.place.unit);
        QPointF origin(std::floor(board.left()), std::floor(board.top()));
        QSize imageSize(static_cast<int>(std::ceil(board.right() - origin.x())),
                        static_cast<int>(std::ceil(board.bottom() - origin.y())));
        std::string key = common + "|" + modeId + "|" + styles;
        // Slot 1 is the right hand and slot 2 the left, beside slot 0 for the body, so the layers
        // never push each other out.
        p.drawImage(origin, cached(hand == Hand::R ? 1 : 2, key, imageSize, pixelRatio, [&](QPainter& q) {
                        // Moves the board into the small image, so drawBareKeyboard can use the
                        // same layout coordinates as the states painted straight onto `p`.
                        q.translate(-origin);
                        drawBareKeyboard(q, ks);
                    }));
        const auto& states = hand == Hand::R ? scene.states.right : scene.states.left;
        if (states.empty()) continue;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        if (ks.place.piano)
            drawKeyStates(p, ks, states);
        else
            drawButtonStates(p, ks, states);
        p.restore();
    }
}

}  // namespace plivora::render
