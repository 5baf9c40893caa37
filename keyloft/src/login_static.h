// CLoginStatic: a text line of the login window (a label, the status line).
// Like COwnStatic it never paints itself; it draws in its own colour,
// vertically centred in its rectangle, left-aligned or centred.
#pragma once

#include <skin/controls.h>

class CLoginStatic : public COwnStatic {
    Q_OBJECT

public:
    CLoginStatic(int nId, QWidget* parent, QRgb color, Qt::Alignment align = Qt::AlignLeft);

    void SetColor(QRgb color);
    QRgb Color() const { return m_clrText; }

    void DrawInto(QPainter& dc, int x, int y) const;

private:
    QRgb m_clrText;
    Qt::Alignment m_align;
};
