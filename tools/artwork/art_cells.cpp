/*
 * Paints the card cells of a list in a narrow and a wide layout, each in three kinds and three
 * looks, along with a wait spinner and a scroll track and thumb. Each entry point opens a QPainter
 * on the caller's image, calls prepare, and draws in design coordinates taken from designSize,
 * designWidth or designHeight. A cell is built from the bottom up: shadow, card fill, a mark for
 * the kind, and then the ring and check badge, drawn last so that nothing covers them.
 */
#include <QLinearGradient>
#include <QtMath>

#include "painting.h"
#include "palette.h"
#include "pieces.h"

namespace art {

namespace {

const QColor kCardPaper{0xFF, 0xFD, 0xF8};
const QColor kPlaceholder{0xEC, 0xE7, 0xDE};
const QColor kPlaceholderInk{0xC9, 0xC0, 0xB2};
const QColor kFooterInk{0xC6, 0xCF, 0xDA};

// Used only by cellNarrow, where Image and Recording cells get the dark card and only Text gets
// paper.
bool isDark(CellKind kind) { return kind != CellKind::Text; }

// Rounded bars of a stylised sound wave between x0 and x1 around centre y.
void drawWave(QPainter& p, double x0, double x1, double cy, double maxHalf, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Bars are 3 wide on a pitch of 5, which leaves 2-pixel gaps; the loop stops before a bar
    // would pass x1, so a span under 3 draws nothing and never divides by zero. With x0 20 and x1
    // 70, bars start at 20, 25 and so on up to 65, ten bars in all.
    const double pitch = 5.0;
    int i = 0;
    for (double x = x0; x + 3 <= x1; x += pitch, ++i) {
        const double t = (x - x0) / (x1 - x0);
        // The sine envelope tapers the bars to nothing at both ends, and the second factor varies
        // each bar between 0.45 and 1 of it so the wave looks irregular. The 1.5 floor keeps the
        // end bars showing as dots.
        const double env = std::sin(t * M_PI);
        const double half =
            std::max(1.5, maxHalf * env * (0.45 + 0.55 * std::fabs(std::sin(i * 1.7 + 0.4))));
        p.drawRoundedRect(QRectF(x, cy - half, 3, half * 2), 1.5, 1.5);
    }
}

void drawRing(QPainter& p, const QRectF& card, double radius, Look look) {
    if (look == Look::Normal) return;
    // Hover gets a thinner translucent ring and Pressed gets a solid 3-pixel one, while Normal
    // returns early with no ring at all.
    const double width = look == Look::Hover ? 2.0 : 3.0;
    const QColor colour = look == Look::Hover ? withAlpha(pal::kAccent, 150) : pal::kAccent;
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Insetting by half the pen width keeps the whole stroke inside the card edge, and shrinking
    // the radius by the same amount keeps the corners concentric.
    const double in = width / 2;
    p.drawRoundedRect(card.adjusted(in, in, -in, -in), radius - in, radius - in);
}

void drawCheckBadge(QPainter& p, QPointF centre, double r) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(pal::kAccent);
    p.drawEllipse(centre, r, r);
    drawGlyph(p, Glyph::Check, glyphBox(centre, r * 1.6), Qt::white, 1.8);
}

// A recording's mark: a red disc with a microphone over its soft shadow, and
// a sound wave on either side, mirrored about the disc (the left one runs
// from x 20 over `waveSpan`).
struct RecordingMark {
    QPointF centre;
    double radius;
    double waveSpan;
    double waveHalf;
    QColor waveColour;
    int shadowBlur;
    QColor shadowColour;
    double glyphSide;
    double stroke;
};

void drawRecordingMark(QPainter& p, const QSize& canvas, const RecordingMark& m) {
    const QPointF c = m.centre;
    drawWave(p, 20, 20 + m.waveSpan, c.y(), m.waveHalf, m.waveColour);
    // The right wave is the left one reflected about the disc's x. With the narrow cell's centre
    // at 99 and span 50, the left wave runs from 20 to 70 and the right from 128 to 178.
    drawWave(p, 2 * c.x() - 20 - m.waveSpan, 2 * c.x() - 20, c.y(), m.waveHalf, m.waveColour);
    drawShadow(p, canvas, circlePath(c, m.radius), m.shadowBlur, m.shadowColour,
               QPointF(0, m.shadowBlur));
    // A vertical gradient across the disc runs from light at its top to full accent at its bottom.
    QLinearGradient g(c.x(), c.y() - m.radius, c.x(), c.y() + m.radius);
    g.setColorAt(0, pal::kAccentLight);
    g.setColorAt(1, pal::kAccent);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, m.radius, m.radius);
    drawGlyph(p, Glyph::Mic, glyphBox(c, m.glyphSide), Qt::white, m.stroke);
}

void fillDarkCard(QPainter& p, const QRectF& card, double radius, Look look) {
    QLinearGradient g(card.topLeft(), card.bottomLeft());
    // Hover and Pressed cards are lifted 8% toward white.
    const double lift = look == Look::Normal ? 0.0 : 0.08;
    g.setColorAt(0, mix(pal::kDarkRaised, Qt::white, lift));
    g.setColorAt(1, mix(pal::kDark, Qt::white, lift));
    p.setPen(QPen(pal::kDarkLine, 1));
    p.setBrush(g);
    // The half-pixel inset puts the 1-pixel outline on pixel centres so it stays crisp.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace

void cellNarrow(QImage& image, CellKind kind, Look look) {
    QPainter p(&image);
    prepare(p);
    // The panel draws this picture one pixel in from the cell origin, at
    // 196 x 146; the card leaves room for a small shadow in the 3-pixel gap.
    const QRectF card(2, 2, 194, 143);
    const double radius = 8;
    drawShadow(p, designSize(image), roundedRect(card, radius), 1, withAlpha(pal::kShadow, 70),
               QPointF(0, 1));

    if (isDark(kind)) {
        fillDarkCard(p, card, radius, look);
    } else {
        // Paper above, a slate footer that carries the white time label.
        p.setPen(QPen(pal::kLine, 1));
        p.setBrush(kCardPaper);
        p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        QPainterPath footer;
        // The footer band runs from y 110 to the card's bottom, 145. Clipping it to the rounded
        // card keeps the bottom corners round, and save and restore keep that clip off the badge
        // and ring drawn later.
        footer.addRect(QRectF(card.left(), 110, card.width(), card.bottom() - 110));
        p.save();
        p.setClipPath(footer.intersected(roundedRect(card, radius)));
        QLinearGradient g(0, 110, 0, card.bottom());
        g.setColorAt(0, mix(pal::kDarkRaised, Qt::white, look == Look::Normal ? 0.0 : 0.08));
        g.setColorAt(1, pal::kDark);
        p.fillRect(card, g);
        p.restore();
    }

    // This point lies inside the footer band, so on Text cells the glyph sits on slate.
    const QPointF badge(178, 127);
    switch (kind) {
        case CellKind::Text:
            // A Pressed cell leaves out the kind glyph because the check badge is drawn in the
            // same spot.
            if (look != Look::Pressed)
                drawGlyph(p, Glyph::TextLines, glyphBox(badge, 15), kFooterInk, 1.6);
            break;
        case CellKind::Image:
            // The wait image turns in the middle, so the kind mark keeps to the corner.
            if (look != Look::Pressed)
                drawGlyph(p, Glyph::Picture, glyphBox(badge, 16), pal::kDarkLine, 1.6);
            break;
        case CellKind::Recording: {
            // Centred where the wait image turns while the recording downloads.
            const RecordingMark mark{QPointF(99, 74),
                                     22,
                                     50,
                                     13,
                                     withAlpha(pal::kAccentLight, 150),
                                     2,
                                     withAlpha(QColor(0, 0, 0), 90),
                                     25,
                                     2.2};
            drawRecordingMark(p, designSize(image), mark);
            break;
        }
    }
    // Drawn after every kind's mark so the ring and badge stay on top.
    drawRing(p, card, radius, look);
    if (look == Look::Pressed) drawCheckBadge(p, badge, 8.5);
}

void cellWide(QImage& image, CellKind kind, Look look) {
    QPainter p(&image);
    prepare(p);
    // The time label is drawn in grey just below the card, in the last 15 rows.
    const QRectF card(6, 4, 198, 198);
    const double radius = 10;
    // Hover and Pressed cells cast a darker shadow.
    const double shadowAlpha = look == Look::Normal ? 60 : 85;
    drawShadow(p, designSize(image), roundedRect(card, radius), 3,
               withAlpha(pal::kShadow, shadowAlpha), QPointF(0, 1.5));
    p.setPen(QPen(pal::kLine, 1));
    p.setBrush(kCardPaper);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const QPointF badge(190, 191);
    switch (kind) {
        case CellKind::Text:
            p.setPen(QPen(pal::kPaperEdge, 1));
            // Placing the line at y 184.5 keeps the 1-pixel stroke sharp on one row of pixels.
            p.drawLine(QPointF(16, 184.5), QPointF(174, 184.5));
            if (look != Look::Pressed)
                drawGlyph(p, Glyph::TextLines, glyphBox(badge, 13), pal::kInkSoft, 1.5);
            break;
        case CellKind::Image: {
            const QRectF box(16, 13, 178, 186);
            p.setPen(Qt::NoPen);
            p.setBrush(kPlaceholder);
            p.drawRoundedRect(box, 4, 4);
            if (look != Look::Pressed)
                drawGlyph(p, Glyph::Picture, glyphBox(QPointF(180, 187), 16), kPlaceholderInk, 1.6);
            break;
        }
        case CellKind::Recording: {
            // Centred where the wait image turns while the recording downloads.
            const RecordingMark mark{QPointF(105, 109),
                                     32,
                                     44,
                                     16,
                                     withAlpha(pal::kAccent, 120),
                                     3,
                                     withAlpha(pal::kAccentPressed, 90),
                                     36,
                                     2.8};
            drawRecordingMark(p, designSize(image), mark);
            break;
        }
    }
    drawRing(p, card, radius, look);
    if (look == Look::Pressed) drawCheckBadge(p, badge, 9);
}

void waitSpinner(QImage& image) {
    QPainter p(&image);
    prepare(p);
    const QPointF c(designWidth(image) / 2.0, designHeight(image) / 2.0);
    const int dots = 12;
    const double ring = designWidth(image) * 0.35;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < dots; ++i) {
        const double t = static_cast<double>(i) / (dots - 1);  // 0 = tail, 1 = head
        // The twelve dots start at the top and step clockwise, because y grows downward. From the
        // tail at i 0 to the head at i 11, the radius grows from 1.5 to 2.7, the halo alpha from
        // 60 to 200 and the dot alpha from 40 to 255.
        const double angle = -M_PI / 2 + 2 * M_PI * i / dots;
        const QPointF at(c.x() + ring * std::cos(angle), c.y() + ring * std::sin(angle));
        const double r = 1.5 + 1.2 * t;
        // A pale halo keeps the dots visible on the red recording badge too.
        p.setBrush(QColor(255, 255, 255, static_cast<int>(60 + 140 * t)));
        // The halo is drawn first and 1.1 larger, so it shows as a pale rim around each dot.
        p.drawEllipse(at, r + 1.1, r + 1.1);
        p.setBrush(withAlpha(pal::kAccent, static_cast<int>(40 + 215 * t)));
        p.drawEllipse(at, r, r);
    }
}

void scrollTrack(QImage& image, const QColor& colour) {
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Making the radius half the width gives fully round ends; the track spans x 4 to 10, sharing
    // its centre line at x 7 with the 8-wide thumb.
    p.drawRoundedRect(QRectF(4, 0, 6, designHeight(image)), 3, 3);
}

void scrollThumb(QImage& image, const QColor& colour) {
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The thumb is inset half a pixel at the top and bottom so its rounded ends are not clipped by
    // the image edge.
    p.drawRoundedRect(QRectF(3, 0.5, 8, designHeight(image) - 1), 4, 4);
}

}  // namespace art
