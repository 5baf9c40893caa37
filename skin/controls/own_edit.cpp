/*
 * A line edit that never paints itself. Its owning window calls DrawInto to paint the text,
 * selection and caret into its own picture. Every change of text, caret or selection asks the
 * owner to redraw. A horizontal scroll offset is kept between draws so that the caret stays in
 * view.
 */
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include "skin/controls.h"

COwnEdit::COwnEdit(int nId, QWidget* parent) : QLineEdit(parent), m_nId(nId) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFrame(false);
    // InvalidateOwner rather than update, because paintEvent here draws nothing.
    auto changed = [this] { InvalidateOwner(this); };
    connect(this, &QLineEdit::textChanged, this, changed);
    connect(this, &QLineEdit::cursorPositionChanged, this, changed);
    connect(this, &QLineEdit::selectionChanged, this, changed);
}

// Builds a normal-weight font of the same family. A pixel-sized font is turned into points at the
// device's dpi, or 96 when that is unknown, so 16 px at 96 dpi gives 12 pt. The result is never
// below 1 pt.
QFont COwnEdit::DrawFont(const QPaintDevice* device) const {
    QFont drawn(font().family());
    int points = font().pointSize();
    if (points <= 0) {
        const int dpi = device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
        points = font().pixelSize() * 72 / dpi;
    }
    drawn.setPointSize(qMax(1, points));
    drawn.setWeight(QFont::Normal);
    return drawn;
}

// Keeps the previous scroll until the caret leaves the field, then moves just far enough. It never
// scrolls past the text's end. With field 101, text 300, caret 250 and previous 0, room is 100 and
// the scroll becomes 150.
qreal COwnEdit::ScrollFor(qreal textWidth, qreal caretX, qreal fieldWidth, qreal previous) {
    // The caret's one-pixel line must fit inside the field too.
    const qreal room = fieldWidth - 1;
    if (room <= 0 || textWidth <= room) return 0;
    qreal scroll = previous;
    if (caretX - scroll > room)
        scroll = caretX - room;
    else if (caretX < scroll)
        scroll = caretX;
    if (textWidth - scroll < room) scroll = textWidth - room;
    return qMax<qreal>(0, scroll);
}

// Measured in the same draw font and device as DrawInto, then shifted by the current scroll, so
// the rectangle lines up with the drawn text. It is empty when nothing is selected.
QRectF COwnEdit::SelectionRect(const QPaintDevice* device, int x, int y) const {
    if (!hasSelectedText()) return {};
    const QFontMetricsF fm(DrawFont(device), const_cast<QPaintDevice*>(device));
    const QString value = text();
    const int start = selectionStart();
    const qreal before = fm.horizontalAdvance(value.left(start));
    const qreal width = fm.horizontalAdvance(value.mid(start, selectedText().size()));
    return QRectF(x + before - m_dScroll, y, width, fm.height());
}

void COwnEdit::DrawInto(QPainter& dc, int x, int y) const {
    const QFont drawn = DrawFont(dc.device());
    const QFontMetricsF fm(drawn, dc.device());
    const QString value = text();
    const int n = cursorPosition();
    const qreal caret = n > 0 ? fm.horizontalAdvance(value.left(n)) : 0;
    // The scroll is updated during drawing, from a const method, so the SelectionRect call below
    // already uses the new offset.
    m_dScroll = ScrollFor(fm.horizontalAdvance(value), caret, width(), m_dScroll);

    dc.save();
    // Nothing of a long text reaches past the field.
    dc.setClipRect(QRectF(x, y, width(), height()), Qt::IntersectClip);
    const QRectF selection = SelectionRect(dc.device(), x, y);
    if (!selection.isEmpty()) dc.fillRect(selection, QColor::fromRgba(kSelection));

    dc.setFont(drawn);
    dc.setPen(QColor::fromRgba(m_clrText));
    dc.drawText(QPointF(x - m_dScroll, y + fm.ascent()), value);

    const qreal caretX = x + caret - m_dScroll;
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(QColor::fromRgba(kCaret), 1));
    dc.drawLine(QPointF(caretX, y), QPointF(caretX, y + fm.height()));
    dc.restore();
}

void COwnEdit::paintEvent(QPaintEvent*) {
    // The owner draws the field into its own picture.
}

// Asks for a redraw even for keys that change neither text, caret nor selection.
void COwnEdit::keyPressEvent(QKeyEvent* event) {
    InvalidateOwner(this);
    QLineEdit::keyPressEvent(event);
}
