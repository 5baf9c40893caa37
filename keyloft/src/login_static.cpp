/*
 * Draws a label or the status line in its stored colour into the owner's painter. A colour change
 * asks the owner to redraw only when the colour actually differs.
 */
#include "login_static.h"

#include <QPainter>

CLoginStatic::CLoginStatic(int nId, QWidget* parent, QRgb color, Qt::Alignment align)
    : COwnStatic(nId, parent), m_clrText(color), m_align(align) {}

void CLoginStatic::SetColor(QRgb color) {
    if (m_clrText == color) return;
    m_clrText = color;
    InvalidateOwner(this);
}

void CLoginStatic::DrawInto(QPainter& dc, int x, int y) const {
    if (text().isEmpty()) return;
    dc.save();
    dc.setFont(DrawFont());
    dc.setPen(QColor::fromRgba(m_clrText));
    // Only the horizontal alignment bits are kept; with none set, the text is left-aligned.
    const Qt::Alignment horizontal = m_align & Qt::AlignHorizontal_Mask;
    dc.drawText(QRect(x, y, width(), height()),
                static_cast<int>((horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter |
                                 Qt::TextSingleLine),
                text());
    dc.restore();
}
