/*
 * A label that the owner window draws into its own picture through DrawInto. It uses a fixed point
 * size and normal weight of the widget's font family, and wraps within its own size when word wrap
 * is on.
 */
#include <QFontMetricsF>
#include <QPainter>

#include "skin/controls.h"

COwnStatic::COwnStatic(int nId, QWidget* parent, const QString& text)
    : QLabel(text, parent), m_nId(nId) {
    setAttribute(Qt::WA_NoSystemBackground);
}

QFont COwnStatic::DrawFont() const {
    QFont drawn(font().family());
    drawn.setPointSize(kPointSize);
    drawn.setWeight(QFont::Normal);
    return drawn;
}

void COwnStatic::DrawInto(QPainter& dc, int x, int y) const {
    const QFont drawn = DrawFont();
    const QFontMetricsF fm(drawn, dc.device());
    dc.save();
    dc.setFont(drawn);
    dc.setPen(QColor::fromRgba(kText));
    // Only the wrapped form uses the label's alignment. A single line is drawn from the left at
    // its baseline.
    if (wordWrap())
        dc.drawText(QRectF(x, y, width(), height()), Qt::TextWordWrap | alignment(), text());
    else
        dc.drawText(QPointF(x, y + fm.ascent()), text());
    dc.restore();
}

void COwnStatic::paintEvent(QPaintEvent*) {
    // The owner draws the label into its own picture.
}
