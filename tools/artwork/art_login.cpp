#include <QFontMetricsF>
#include <QLinearGradient>

#include "painting.h"
#include "palette.h"
#include "pieces.h"

namespace art {

namespace {

// The login window's layout, as the window places its controls on it: the
// header band the window is dragged by, then the two field frames.
constexpr int kHeaderHeight = 190;
const QRectF kAccountField(98, 256, 340, 40);
const QRectF kPasswordField(98, 334, 340, 40);
constexpr double kFieldRadius = 6;

void field(QPainter& p, const QRectF& r, Glyph glyph) {
    drawShadow(p, designSize(p), roundedRect(r, kFieldRadius), 1, withAlpha(pal::kShadow, 28),
               QPointF(0, 1));
    p.setPen(QPen(pal::kLine, 1));
    p.setBrush(QColor(0xFF, 0xFE, 0xFC));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kFieldRadius, kFieldRadius);
    // The icon sits in the field's left end; the text starts right of it.
    drawGlyph(p, glyph, glyphBox(QPointF(r.left() + 21, r.center().y()), 18), pal::kInkSoft,
              pal::kStrokeSmall);
}

}  // namespace

void loginBackground(QImage& image) {
    const int w = designWidth(image);
    const int h = designHeight(image);
    {
        QPainter p(&image);
        prepare(p);
        headerAndBody(p, w, h, kHeaderHeight);

        productMark(p, QRectF(w / 2.0 - 32, 40, 64, 64));
        const QFont font = artFont(30, true);
        const QFontMetricsF fm(font);
        const QString name = QStringLiteral("Quillory");
        p.setFont(font);
        p.setPen(pal::kInk);
        p.drawText(QPointF((w - fm.horizontalAdvance(name)) / 2, 152), name);

        field(p, kAccountField, Glyph::Account);
        field(p, kPasswordField, Glyph::Lock);
    }
    // Slightly rounded corners, matching the hole of the login shadow.
    QImage corners(image.size(), QImage::Format_ARGB32_Premultiplied);
    corners.setDevicePixelRatio(image.devicePixelRatio());
    corners.fill(Qt::transparent);
    {
        QPainter m(&corners);
        prepare(m);
        m.setPen(Qt::NoPen);
        m.setBrush(Qt::black);
        m.drawPath(roundedRect(QRectF(0, 0, w, h), 3));
    }
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, corners);
}

void loginFieldFocus(QImage& image) {
    // Drawn 3 pixels out from the field frame's corner: a red ring just
    // outside the frame.
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(withAlpha(pal::kAccent, 210), 2));
    p.setBrush(Qt::NoBrush);
    const double r = kFieldRadius + 2;
    p.drawRoundedRect(QRectF(1.5, 1.5, designWidth(image) - 3, designHeight(image) - 3), r, r);
}

void signInButton(QImage& image, Look look) {
    // The caption is drawn in white by the button.
    QPainter p(&image);
    prepare(p);
    const QRectF pill(2, 2, designWidth(image) - 4, designHeight(image) - 5);
    const double radius = pill.height() / 2;
    drawShadow(p, designSize(image), roundedRect(pill, radius), 1,
               withAlpha(QColor(0x40, 0x08, 0x0A), 110), QPointF(0, 1.5));
    const QColor fill = accentFor(look);
    QLinearGradient g(pill.topLeft(), pill.bottomLeft());
    g.setColorAt(0,
                 look == Look::Pressed ? mix(fill, Qt::black, 0.12) : mix(fill, Qt::white, 0.12));
    g.setColorAt(1, fill);
    p.setPen(QPen(QColor(255, 255, 255, look == Look::Pressed ? 50 : 90), 1));
    p.setBrush(g);
    p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void signInFocus(QImage& image) {
    // Drawn 4 pixels out from the button's corner: an ink ring around its pill.
    QPainter p(&image);
    prepare(p);
    const QRectF ring(1.5, 1.5, designWidth(image) - 3, designHeight(image) - 4);
    p.setPen(QPen(withAlpha(pal::kInkSoft, 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
}

}  // namespace art
