/*
 * Sets up one login field and draws it into its owner's painter at a given offset instead of on
 * its own surface. Font, echo mode and input method are fixed in the constructor. DrawInto uses
 * one set of font metrics for the scroll offset, the selection band, the text and the caret, so
 * all four line up. Focus changes ask the owner to redraw so the caret appears or disappears.
 */
#include "login_edit.h"

#include <QFontMetricsF>
#include <QPainter>

CLoginEdit::CLoginEdit(int nId, QWidget* parent, bool bPassword) : COwnEdit(nId, parent) {
    QFont f = font();
    f.setPointSize(kPointSize);
    setFont(f);
    if (bPassword) setEchoMode(QLineEdit::Password);
    // A field that takes no input method keeps composed text (and with it the
    // password) out of any candidate window.
    setAttribute(Qt::WA_InputMethodEnabled, !bPassword);
    setContextMenuPolicy(Qt::NoContextMenu);
}

qreal CLoginEdit::ScrollOffset(const QPaintDevice* device) const {
    const QFontMetricsF fm(DrawFont(device), const_cast<QPaintDevice*>(device));
    const qreal caret = fm.horizontalAdvance(DrawnText().left(cursorPosition()));
    // The text moves left only once the caret passes the width minus 2: in a 288-wide field a
    // caret at 300 gives an offset of 14, and one at 200 gives 0.
    return qMax<qreal>(0, caret - (width() - 2));
}

bool CLoginEdit::ShowsCaret() const {
    const QWidget* top = window();
    return !isReadOnly() && top != nullptr && top->focusWidget() == this;
}

void CLoginEdit::DrawInto(QPainter& dc, int x, int y) const {
    const QFont drawn = DrawFont(dc.device());
    const QFontMetricsF fm(drawn, dc.device());
    const QString value = DrawnText();
    const qreal shift = ScrollOffset(dc.device());
    // A 38-high field with an 18-pixel line height puts the text top at y + 10.
    const qreal top = y + (height() - fm.height()) / 2;
    const qreal left = x - shift;

    dc.save();
    dc.setClipRect(QRect(x, y, width(), height()));
    if (hasSelectedText()) {
        const int start = selectionStart();
        const qreal before = fm.horizontalAdvance(value.left(start));
        const qreal span = fm.horizontalAdvance(value.mid(start, selectionLength()));
        dc.fillRect(QRectF(left + before, top, span, fm.height()), QColor::fromRgba(kSelection));
    }
    dc.setFont(drawn);
    dc.setPen(QColor::fromRgba(kText));
    dc.drawText(QPointF(left, top + fm.ascent()), value);
    if (ShowsCaret()) {
        const qreal caretX =
            qRound(left + fm.horizontalAdvance(value.left(cursorPosition()))) + 0.5;
        dc.setRenderHint(QPainter::Antialiasing, false);
        dc.setPen(QPen(QColor::fromRgba(kCaret), 1));
        dc.drawLine(QPointF(caretX, top), QPointF(caretX, top + fm.height()));
    }
    dc.restore();
}

void CLoginEdit::focusInEvent(QFocusEvent* event) {
    COwnEdit::focusInEvent(event);
    InvalidateOwner(this);
}

void CLoginEdit::focusOutEvent(QFocusEvent* event) {
    COwnEdit::focusOutEvent(event);
    InvalidateOwner(this);
}
