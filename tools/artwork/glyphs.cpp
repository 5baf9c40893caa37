/*
 * Draws a fixed set of line icons into a caller's box with a QPainter, each as round-capped
 * strokes or fills placed at fractions of that box. drawGlyph saves the painter, turns on
 * antialiasing through prepare, sets a default pen and no brush, then picks one drawing recipe per
 * Glyph. A Frame maps fractional coordinates into the box, and the helpers polyline, linePen and
 * arrowArc build paths and pens from it. The painter's state is restored at the end, so callers
 * keep their own pen, brush and clip.
 */
#include "glyphs.h"

#include <initializer_list>

#include <QPainterPath>
#include <QtMath>

#include "painting.h"

namespace art {

// Example: centre (12, 12) with side 16 gives the rectangle at (4, 4) sized 16 by 16.
QRectF glyphBox(QPointF centre, double side) {
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

namespace {

// Maps fractions of the box to points, so (0, 0) is the top-left corner and (1, 1) the
// bottom-right.
struct Frame {
    QRectF box;
    QPointF at(double x, double y) const {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    }
    QRectF rect(double x0, double y0, double x1, double y1) const {
        return QRectF(at(x0, y0), at(x1, y1));
    }
    // Lengths scale with the width only, which keeps circles and corner radii round when the box
    // is square, as glyphBox makes it.
    double len(double f) const { return f * box.width(); }
};

// Straight segments through points given as fractions of the glyph's box.
QPainterPath polyline(const Frame& f, std::initializer_list<QPointF> points, bool closed = false) {
    // The first point starts the path and each later one extends it; an empty list yields an empty
    // path.
    QPainterPath path;
    for (const QPointF& point : points) {
        if (path.elementCount() == 0)
            path.moveTo(f.at(point.x(), point.y()));
        else
            path.lineTo(f.at(point.x(), point.y()));
    }
    if (closed) path.closeSubpath();
    return path;
}

// Round caps and joins soften the stroke ends and corners, which matters at small icon sizes.
QPen linePen(const QColor& colour, double stroke) {
    QPen pen(colour, stroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Arc with an arrow head at its end, angles in degrees counter-clockwise.
void arrowArc(QPainter& p, const Frame& f, double startDeg, double spanDeg, const QColor& c,
              double stroke) {
    // The arc runs on a circle inset to 0.16–0.84 of the box, leaving room for the arrow head
    // outside the line.
    const QRectF circle = f.rect(0.16, 0.16, 0.84, 0.84);
    QPainterPath arc;
    arc.arcMoveTo(circle, startDeg);
    arc.arcTo(circle, startDeg, spanDeg);
    p.setPen(linePen(c, stroke));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);

    // The tip is found by hand because Qt's angles go counter-clockwise while screen y grows
    // downward, hence the minus on the sine.
    const double end = qDegreesToRadians(startDeg + spanDeg);
    const QPointF centre = circle.center();
    const double r = circle.width() / 2;
    const QPointF tip(centre.x() + r * std::cos(end), centre.y() - r * std::sin(end));
    // Tangent in the direction of travel (counter-clockwise on screen means y flipped).
    const double sign = spanDeg > 0 ? 1.0 : -1.0;
    // This is the derivative of (cos, −sin) with respect to the angle, flipped when the span runs
    // clockwise. At an end of 90° with a positive span the tip is at the top of the circle and the
    // tangent is (−1, 0), pointing left as the arc travels.
    const QPointF tangent(-std::sin(end) * sign, -std::cos(end) * sign);
    const QPointF normal(tangent.y(), -tangent.x());
    // The head is 20% of the box wide. Its point lies 0.9·h ahead of the tip and its base corners
    // lie 0.75·h to either side, so a 24-pixel box gives h = 4.8.
    const double h = f.len(0.2);
    QPainterPath head;
    head.moveTo(tip + tangent * h * 0.9);
    head.lineTo(tip + normal * h * 0.75);
    head.lineTo(tip - normal * h * 0.75);
    head.closeSubpath();
    // A thinner outline, together with the fill, rounds the head's corners without swelling it.
    p.setPen(linePen(c, stroke * 0.6));
    p.setBrush(c);
    p.drawPath(head);
}

}  // namespace

void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour, double stroke) {
    const Frame f{box};
    // The save here and the restore at the end undo every pen, brush and clip change the cases
    // below make.
    p.save();
    prepare(p);
    p.setPen(linePen(colour, stroke));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case Glyph::Close:
            p.drawLine(f.at(0.22, 0.22), f.at(0.78, 0.78));
            p.drawLine(f.at(0.78, 0.22), f.at(0.22, 0.78));
            break;
        case Glyph::Minimise:
            p.drawLine(f.at(0.2, 0.56), f.at(0.8, 0.56));
            break;
        case Glyph::Grid: {
            const double r = f.len(0.07);
            p.drawRoundedRect(f.rect(0.14, 0.14, 0.44, 0.44), r, r);
            p.drawRoundedRect(f.rect(0.56, 0.14, 0.86, 0.44), r, r);
            p.drawRoundedRect(f.rect(0.14, 0.56, 0.44, 0.86), r, r);
            p.drawRoundedRect(f.rect(0.56, 0.56, 0.86, 0.86), r, r);
            break;
        }
        case Glyph::Column: {
            // A screen with one narrow panel docked at its right edge.
            const double r = f.len(0.08);
            // The outline is stroked, so its outer edge lies half a stroke outside the rectangle.
            // The filled panel is grown by the same half stroke so it lines up with that edge.
            p.drawRoundedRect(f.rect(0.1, 0.2, 0.9, 0.8), r, r);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(f.rect(0.6, 0.2, 0.9, 0.8)
                                  .adjusted(-stroke / 2, -stroke / 2, stroke / 2, stroke / 2),
                              r, r);
            break;
        }
        case Glyph::Sync:
            // Two 125° arcs start 180° apart (105° and 285°), leaving two 55° gaps where the arrow
            // heads sit, so the pair has half-turn symmetry.
            arrowArc(p, f, 105, 125, colour, stroke);
            arrowArc(p, f, 285, 125, colour, stroke);
            break;
        case Glyph::Account: {
            p.drawEllipse(f.rect(0.06, 0.06, 0.94, 0.94));
            p.drawEllipse(QPointF(f.at(0.5, 0.39)), f.len(0.15), f.len(0.15));
            QPainterPath shoulders;
            shoulders.moveTo(f.at(0.24, 0.8));
            shoulders.cubicTo(f.at(0.28, 0.6), f.at(0.72, 0.6), f.at(0.76, 0.8));
            p.drawPath(shoulders);
            break;
        }
        case Glyph::Delete: {
            p.drawLine(f.at(0.2, 0.27), f.at(0.8, 0.27));
            p.drawPath(polyline(f, {{0.39, 0.27}, {0.41, 0.16}, {0.59, 0.16}, {0.61, 0.27}}));
            QPainterPath body;
            body.moveTo(f.at(0.28, 0.27));
            body.lineTo(f.at(0.33, 0.8));
            body.quadTo(f.at(0.34, 0.86), f.at(0.4, 0.86));
            body.lineTo(f.at(0.6, 0.86));
            body.quadTo(f.at(0.66, 0.86), f.at(0.67, 0.8));
            body.lineTo(f.at(0.72, 0.27));
            p.drawPath(body);
            p.drawLine(f.at(0.44, 0.4), f.at(0.45, 0.72));
            p.drawLine(f.at(0.56, 0.4), f.at(0.55, 0.72));
            break;
        }
        case Glyph::Copy: {
            const double r = f.len(0.08);
            const QRectF front = f.rect(0.36, 0.32, 0.8, 0.86);
            QPainterPath clip;
            // The clip is the whole box, padded by two strokes so the outline is not cut, minus a
            // rounded hole 1.2 strokes larger than the front sheet. The back sheet's outline
            // therefore stops short of the front one, leaving a visible gap.
            clip.addRect(box.adjusted(-stroke * 2, -stroke * 2, stroke * 2, stroke * 2));
            QPainterPath hole;
            hole.addRoundedRect(
                front.adjusted(-stroke * 1.2, -stroke * 1.2, stroke * 1.2, stroke * 1.2), r, r);
            // The nested save and restore drop the clip again before the front sheet is drawn in
            // full.
            p.save();
            p.setClipPath(clip.subtracted(hole));
            p.drawRoundedRect(f.rect(0.2, 0.14, 0.64, 0.68), r, r);
            p.restore();
            p.drawRoundedRect(front, r, r);
            break;
        }
        case Glyph::Export: {
            p.drawLine(f.at(0.5, 0.14), f.at(0.5, 0.6));
            p.drawPath(polyline(f, {{0.31, 0.43}, {0.5, 0.62}, {0.69, 0.43}}));
            QPainterPath tray;
            tray.moveTo(f.at(0.16, 0.6));
            tray.lineTo(f.at(0.16, 0.8));
            tray.quadTo(f.at(0.16, 0.86), f.at(0.22, 0.86));
            tray.lineTo(f.at(0.78, 0.86));
            tray.quadTo(f.at(0.84, 0.86), f.at(0.84, 0.8));
            tray.lineTo(f.at(0.84, 0.6));
            p.drawPath(tray);
            break;
        }
        case Glyph::Play: {
            // A pen width tied to the box rather than to `stroke` rounds the filled triangle's
            // corners by the same proportion at every size.
            p.setPen(linePen(colour, f.len(0.08)));
            p.setBrush(colour);
            p.drawPath(polyline(f, {{0.36, 0.24}, {0.78, 0.5}, {0.36, 0.76}}, true));
            break;
        }
        case Glyph::Pause: {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            const double r = f.len(0.05);
            p.drawRoundedRect(f.rect(0.3, 0.24, 0.44, 0.76), r, r);
            p.drawRoundedRect(f.rect(0.56, 0.24, 0.7, 0.76), r, r);
            break;
        }
        case Glyph::Stop: {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            const double r = f.len(0.07);
            p.drawRoundedRect(f.rect(0.28, 0.28, 0.72, 0.72), r, r);
            break;
        }
        case Glyph::Help: {
            QPainterPath hook;
            hook.moveTo(f.at(0.33, 0.36));
            hook.cubicTo(f.at(0.33, 0.14), f.at(0.67, 0.14), f.at(0.67, 0.35));
            hook.cubicTo(f.at(0.67, 0.5), f.at(0.5, 0.5), f.at(0.5, 0.64));
            p.drawPath(hook);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            // The dot's radius is 0.75 of a stroke, so it is one and a half strokes wide.
            p.drawEllipse(f.at(0.5, 0.81), stroke * 0.75, stroke * 0.75);
            break;
        }
        case Glyph::Mic: {
            const double r = f.len(0.11);
            p.drawRoundedRect(f.rect(0.39, 0.12, 0.61, 0.56), r, r);
            QPainterPath cup;
            cup.moveTo(f.at(0.27, 0.44));
            cup.cubicTo(f.at(0.27, 0.78), f.at(0.73, 0.78), f.at(0.73, 0.44));
            p.drawPath(cup);
            p.drawLine(f.at(0.5, 0.7), f.at(0.5, 0.86));
            p.drawLine(f.at(0.36, 0.86), f.at(0.64, 0.86));
            break;
        }
        case Glyph::TextLines:
            p.drawLine(f.at(0.18, 0.24), f.at(0.82, 0.24));
            p.drawLine(f.at(0.18, 0.42), f.at(0.82, 0.42));
            p.drawLine(f.at(0.18, 0.6), f.at(0.82, 0.6));
            p.drawLine(f.at(0.18, 0.78), f.at(0.56, 0.78));
            break;
        case Glyph::Picture: {
            const double r = f.len(0.08);
            p.drawRoundedRect(f.rect(0.12, 0.18, 0.88, 0.82), r, r);
            p.drawPath(
                polyline(f, {{0.16, 0.74}, {0.4, 0.48}, {0.56, 0.64}, {0.66, 0.54}, {0.84, 0.74}}));
            p.drawEllipse(f.at(0.68, 0.34), f.len(0.06), f.len(0.06));
            break;
        }
        case Glyph::Quill: {
            QPainterPath vane;
            vane.moveTo(f.at(0.84, 0.1));
            // The two curves leave and return to the same top point, enclosing the filled feather
            // shape, and the straight shaft is then stroked with the normal pen.
            vane.cubicTo(f.at(0.5, 0.12), f.at(0.3, 0.38), f.at(0.3, 0.7));
            vane.cubicTo(f.at(0.5, 0.64), f.at(0.78, 0.44), f.at(0.84, 0.1));
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPath(vane);
            p.setPen(linePen(colour, stroke));
            p.drawLine(f.at(0.33, 0.66), f.at(0.16, 0.9));
            break;
        }
        case Glyph::Check: {
            p.drawPath(polyline(f, {{0.24, 0.52}, {0.43, 0.7}, {0.77, 0.32}}));
            break;
        }
        case Glyph::Lock: {
            const double r = f.len(0.08);
            p.drawRoundedRect(f.rect(0.2, 0.44, 0.8, 0.88), r, r);
            QPainterPath shackle;
            shackle.moveTo(f.at(0.32, 0.44));
            shackle.lineTo(f.at(0.32, 0.32));
            shackle.cubicTo(f.at(0.32, 0.08), f.at(0.68, 0.08), f.at(0.68, 0.32));
            shackle.lineTo(f.at(0.68, 0.44));
            p.drawPath(shackle);
            p.drawLine(f.at(0.5, 0.6), f.at(0.5, 0.72));
            break;
        }
    }
    p.restore();
}

}  // namespace art
