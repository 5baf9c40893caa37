/*
 * Paints the main window's pictures into images the caller has already sized: the background with
 * its header band and product name, the header and filter buttons, the search field, the sync
 * button, badges and tray icons, the top fade strip and a frame shadow. Each function opens a
 * QPainter on the image, calls prepare, then works in design coordinates taken from designWidth
 * and designHeight. productMark and headerAndBody are also called by loginBackground. trayIcon
 * draws productMark, then paints a badge on a separate image and lays it over the mark's corner.
 * frameShadow also makes the viewer and login shadows.
 */
#include <QFontMetricsF>
#include <QLinearGradient>

#include "painting.h"
#include "palette.h"
#include "pieces.h"

namespace art {

namespace {

// Height in rows of the header band. The catalog's descriptions of both main backgrounds say 90
// rows, so the two must change together.
constexpr int kHeaderHeight = 90;

}  // namespace

// The tile's corner radius is 26 per cent of its width, the quill takes 68 per cent and its stroke
// is a twelfth, so everything scales with r. For the 64-wide login mark that gives a radius of
// about 16.6 and a stroke of about 5.3. The shadow is drawn first so the tile covers its inner
// part. The painter's pen and brush are left changed for the caller.
void productMark(QPainter& p, const QRectF& r) {
    drawShadow(p, designSize(p), roundedRect(r, r.width() * 0.26), 2, withAlpha(pal::kShadow, 70),
               QPointF(0, 1));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pal::kAccentLight);
    g.setColorAt(1, pal::kAccent);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.26, r.width() * 0.26);
    drawGlyph(p, Glyph::Quill, glyphBox(r.center(), r.width() * 0.68), Qt::white, r.width() / 12.0);
}

// Fills three bands in order: the gradient over the header rows, a one-row line over the header's
// last row, then the body. The line must come after the gradient because it overwrites that row.
// With headerHeight 90 and h 680 the line lands on row 89 and the body covers rows 90 to 679.
// Integer rectangles keep the band edges on whole design pixels.
void headerAndBody(QPainter& p, int w, int h, int headerHeight) {
    QLinearGradient header(0, 0, 0, headerHeight);
    header.setColorAt(0, QColor(0xFF, 0xFE, 0xFC));
    header.setColorAt(1, pal::kPanelDeep);
    p.fillRect(QRect(0, 0, w, headerHeight), header);
    p.fillRect(QRect(0, headerHeight - 1, w, 1), pal::kLine);
    p.fillRect(QRect(0, headerHeight, w, h - headerHeight), pal::kBody);
}

void mainBackground(QImage& image, bool wide) {
    const int w = designWidth(image);
    const int h = designHeight(image);
    QPainter p(&image);
    prepare(p);
    // Every column of the header right of the logo and every row of the body
    // is tiled by the window, so both are uniform along the tiling direction.
    headerAndBody(p, w, h, kHeaderHeight);

    // The logo must stay inside the part of the header copied unchanged.
    const int copied = wide ? 260 : 110;
    // The mark's box places the name. For narrow mode its right edge is 34 and its centre y is 22;
    // for wide mode they are 50 and 30.
    const QRectF mark = wide ? QRectF(18, 14, 32, 32) : QRectF(10, 10, 24, 24);
    productMark(p, mark);
    // Starting size for the name; the loop below shrinks it until it fits.
    int px = wide ? 22 : 15;
    QFont font = artFont(px, true);
    // The gap after the mark is 6 in narrow mode and 12 in wide mode, so the text starts at x 40
    // or 62.
    const double textX = mark.right() + (wide ? 12 : 6);
    // Drops the size one pixel at a time until the name ends at least 4 pixels short of copied. In
    // narrow mode the name must end by 106, which leaves 66 pixels from x 40. The px > 8 test
    // stops the loop at size 8 whether or not the name fits by then.
    while (textX + QFontMetricsF(font).horizontalAdvance(QStringLiteral("Quillory")) > copied - 4 &&
           px > 8)
        font = artFont(--px, true);
    p.setFont(font);
    p.setPen(pal::kInk);
    const QFontMetricsF fm(font);
    // Centres the text between ascent and descent on the mark's centre line. The text spans
    // baseline minus ascent to baseline plus descent, so its midpoint sits on the centre when the
    // baseline is half of ascent minus descent below it. For example, an ascent of 20 and a
    // descent of 5 give a baseline 7.5 below the centre.
    const double baseline = mark.center().y() + (fm.ascent() - fm.descent()) / 2;
    p.drawText(QPointF(textX, baseline), QStringLiteral("Quillory"));
}

// Writes QRgb values straight into the scan lines, so the image must have a 32-bit premultiplied
// format. Every pixel in a row gets the same colour.
void topStrip(QImage& image) {
    // Row by row in device pixels: the same fade at any scale.
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        // t runs from 1 on the top row towards 0 and never reaches it. Alpha is 52·t² rounded, so
        // the fade is steepest near the top. With h 10, row 0 gets 52, row 5 gets 13 and row 9
        // gets 1.
        const double t = 1.0 - static_cast<double>(y) / h;
        const int a = static_cast<int>(52 * t * t + 0.5);
        // The format is premultiplied, so the shadow's RGB has to be scaled by the alpha before it
        // is stored.
        const QRgb px =
            qPremultiply(qRgba(pal::kShadow.red(), pal::kShadow.green(), pal::kShadow.blue(), a));
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = px;
    }
}

// The normal look draws only the glyph. Hover and pressed first lay a round wash centred on the
// image, with a diameter of the width minus 3 (32 for a 35-pixel image). danger switches the wash
// to the accent shades and the glyph to white; the catalog sets it only for the close button.
void headerButton(QImage& image, Glyph glyph, Look look, bool danger) {
    QPainter p(&image);
    prepare(p);
    const QPointF c(designWidth(image) / 2.0, designHeight(image) / 2.0);
    const double d = designWidth(image) - 3;
    QColor glyphColour = pal::kInk;
    if (look != Look::Normal) {
        QColor wash;
        if (danger) {
            wash = look == Look::Hover ? pal::kAccentHover : pal::kAccentPressed;
            glyphColour = Qt::white;
        } else {
            wash = look == Look::Hover ? pal::kHoverWash : pal::kPressWash;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(c, d / 2, d / 2);
    }
    // Images narrower than 30, the 25-pixel ones in the catalog, get a glyph box half their width
    // (12.5) and the small stroke. Wider ones get 54 per cent and the medium stroke, which is 18.9
    // for a 35-pixel image.
    const bool small = designWidth(image) < 30;
    drawGlyph(p, glyph, glyphBox(c, designWidth(image) * (small ? 0.5 : 0.54)), glyphColour,
              small ? pal::kStrokeSmall : pal::kStrokeMedium);
}

void searchField(QImage& image) {
    QPainter p(&image);
    prepare(p);
    // The half-pixel inset centres the 1-pixel frame line on whole pixel rows and columns.
    const QRectF box(0.5, 0.5, designWidth(image) - 1, designHeight(image) - 1);
    p.setPen(QPen(pal::kLine, 1));
    p.setBrush(pal::kPanel);
    p.drawRoundedRect(box, 7, 7);
    // The magnifier fits in the left 20 pixels, which are drawn unstretched.
    const QPointF lens(8.5, 10.5);
    p.setPen(QPen(pal::kInkSoft, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(lens, 3.6, 3.6);
    // The handle starts about 3.8 from the lens centre on the 45-degree diagonal, just past the
    // 3.6 radius, and ends 5 along each axis from the centre.
    p.drawLine(lens + QPointF(2.7, 2.7), lens + QPointF(5.0, 5.0));
}

// Pressed stands for the chosen filter and draws an accent box with a white glyph. Hover draws a
// wash with an ink glyph, and normal draws only a soft glyph. The glyph box is 14 at any image
// size, and its stroke is 0.3 thinner than the small stroke.
void kindFilterButton(QImage& image, Glyph glyph, Look look) {
    QPainter p(&image);
    prepare(p);
    const QRectF box(1, 1, designWidth(image) - 2, designHeight(image) - 2);
    QColor glyphColour = pal::kInkSoft;
    if (look != Look::Normal) {
        p.setPen(Qt::NoPen);
        p.setBrush(look == Look::Hover ? pal::kHoverWash : pal::kAccent);
        p.drawRoundedRect(box, 5, 5);
        glyphColour = look == Look::Hover ? pal::kInk : QColor(Qt::white);
    }
    drawGlyph(p, glyph, glyphBox(box.center(), 14), glyphColour, pal::kStrokeSmall - 0.3);
}

void syncButton(QImage& image) {
    QPainter p(&image);
    prepare(p);
    // Centred on the point the button turns about, so the spinning icon stays put.
    const QPointF pivot((designWidth(image) - 1.7) / 2.0, (designHeight(image) - 0.5) / 2.0);
    // For the 35-pixel image the pivot is 0.85 left of and 0.25 above the image centre, and the
    // glyph box is about 21.7.
    drawGlyph(p, Glyph::Sync, glyphBox(pivot, designWidth(image) * 0.62), pal::kInk,
              pal::kStrokeMedium);
}

// The dot's colour and its white mark depend on kind: accent with an exclamation mark for Failure,
// two bars on ink for Paused, and a dash for any other kind, on soft ink for Offline. All marks
// are measured in unit, a twelfth of the width, which is about 1.08 for the 13-pixel badge.
void syncBadge(QImage& image, BadgeKind kind) {
    QPainter p(&image);
    prepare(p);
    const QRectF box(0.5, 0.5, designWidth(image) - 1.0, designHeight(image) - 1.0);
    // A ring of the header's own colour keeps the dot apart from the glyph under it.
    p.setPen(QPen(pal::kPanel, 1.6));
    p.setBrush(kind == BadgeKind::Failure   ? pal::kAccent
               : kind == BadgeKind::Offline ? pal::kInkSoft
                                            : pal::kInk);
    // The 0.5 inset plus 0.3 equals half of the 1.6 pen, so the ring's outer edge just reaches the
    // image edge.
    p.drawEllipse(box.adjusted(0.3, 0.3, -0.3, -0.3));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPointF c = box.center();
    const double unit = designWidth(image) / 12.0;
    if (kind == BadgeKind::Paused) {
        // Two bars 1.5 units wide with a 1.4-unit gap, symmetric about the centre. The left bar
        // spans -2.2 to -0.7 and the right bar 0.7 to 2.2.
        p.drawRect(QRectF(c.x() - 2.2 * unit, c.y() - 2.5 * unit, 1.5 * unit, 5 * unit));
        p.drawRect(QRectF(c.x() + 0.7 * unit, c.y() - 2.5 * unit, 1.5 * unit, 5 * unit));
    } else if (kind == BadgeKind::Failure) {
        // An exclamation mark: a bar and a dot.
        p.drawRoundedRect(QRectF(c.x() - 0.8 * unit, c.y() - 3 * unit, 1.6 * unit, 3.6 * unit),
                          0.6 * unit, 0.6 * unit);
        p.drawEllipse(QPointF(c.x(), c.y() + 2.2 * unit), 0.85 * unit, 0.85 * unit);
    } else {
        // A short dash: nothing to reach.
        p.drawRoundedRect(QRectF(c.x() - 2.6 * unit, c.y() - 0.8 * unit, 5.2 * unit, 1.6 * unit),
                          0.6 * unit, 0.6 * unit);
    }
}

// The mark's painter is scoped so it ends before the final painter opens on the same image. Idle
// returns with only the mark. Other kinds get a badge painted on its own transparent image and
// then drawn over the bottom-right corner.
void trayIcon(QImage& image, TrayKind kind) {
    const int side = designWidth(image);
    {
        QPainter p(&image);
        prepare(p);
        // Offline the mark fades: nothing moves until the network is back.
        if (kind == TrayKind::Offline) p.setOpacity(0.55);
        productMark(p, QRectF(side * 0.06, side * 0.04, side * 0.82, side * 0.82));
    }
    if (kind == TrayKind::Idle) return;
    // The badge is big enough to read at the panel's 22 pixels.
    const int badgeSide = side * 9 / 20;
    const qreal ratio = image.devicePixelRatio();
    // The badge is created at the main image's pixel ratio so it keeps the same resolution. It
    // starts transparent so only the dot shows once it is composed.
    QImage badge(qRound(badgeSide * ratio), qRound(badgeSide * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);
    // syncBadge has no syncing case, so syncing is drawn here. It is an ink dot with a
    // panel-coloured ring an eighth of the badge wide, carrying a white sync glyph whose stroke is
    // a tenth of the badge.
    if (kind == TrayKind::Syncing) {
        QPainter p(&badge);
        prepare(p);
        const QRectF box(0.5, 0.5, badgeSide - 1.0, badgeSide - 1.0);
        p.setPen(QPen(pal::kPanel, badgeSide / 8.0));
        p.setBrush(pal::kInk);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        drawGlyph(p, Glyph::Sync, glyphBox(box.center(), badgeSide * 0.6), Qt::white,
                  badgeSide / 10.0);
    } else {
        // Maps the tray kinds left over to badge kinds; any kind other than Offline and Failure
        // becomes Paused.
        syncBadge(badge, kind == TrayKind::Offline   ? BadgeKind::Offline
                         : kind == TrayKind::Failure ? BadgeKind::Failure
                                                     : BadgeKind::Paused);
    }
    QPainter p(&image);
    // Placed at side minus badgeSide in design units, so the badge's bottom-right corner meets the
    // image's.
    p.drawImage(side - badgeSide, side - badgeSide, badge);
}

// Draws a blurred, offset shadow of the inner rectangle with 3-pixel corners, then clears the
// inner rectangle so the window it frames shows through. The painter is scoped so it has finished
// before clearRect touches the image.
void frameShadow(QImage& image, const QRect& inner, QPointF offset, int blur, int alpha) {
    {
        QPainter p(&image);
        prepare(p);
        drawShadow(p, designSize(image), roundedRect(QRectF(inner), 3), blur,
                   withAlpha(pal::kShadow, alpha), offset);
    }
    clearRect(image, inner);
}

}  // namespace art
