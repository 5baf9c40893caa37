// The item panel's arithmetic without a window: where each cell goes, which
// items are drawn, which one a point hits, how far scrolling, the wheel, the
// scroll bar and dragging move the content, where the arrow keys go, and
// where an item's action pad stands.
//
// Rectangles follow the window system's convention the panel was laid out
// in: a right or bottom edge is the first pixel outside. A QRect's right()
// and bottom() are the last pixel inside, so the main window's edges are
// read here as left() + width() and top() + height().
#pragma once

#include <cstdint>
#include <optional>

#include <QPoint>
#include <QRect>
#include <QSize>

class CPanelLayout {
public:
    static constexpr int kNarrowColumnPitch = 234;
    static constexpr int kWideColumnPitch = 213;
    static constexpr int kNarrowLeftMargin = 36;
    static constexpr int kWideLeftMargin = 3;
    static constexpr int kNarrowRowPitch = 151;
    static constexpr int kWideRowPitch = 221;
    // Cells start this far below the panel's top edge.
    static constexpr int kTopMargin = 3;
    // A press starts dragging the content once the mouse is this far away
    // vertically (strictly more).
    static constexpr int kDragDistance = 20;

    static int ColumnPitch(bool bWide) { return bWide ? kWideColumnPitch : kNarrowColumnPitch; }
    static int LeftMargin(bool bWide) { return bWide ? kWideLeftMargin : kNarrowLeftMargin; }
    static int RowPitch(bool bWide) { return bWide ? kWideRowPitch : kNarrowRowPitch; }

    // Lays out nItemCount items in a client area W × H scrolled by
    // nScrollOffset pixels: columns, rows, x0, the first visible index (through
    // SetFirstIndex) and the drawn range. The offset is taken as given; it is
    // limited only where it changes (SetScrollOffset and the entry points
    // below), so after a resize or a removal it can lie past the end until the
    // next scroll.
    void Compute(int W, int H, int nItemCount, int nScrollOffset, bool bWide);

    // The first visible index for a wanted index a, kept so that the last
    // screen is full (a multiple of the columns); stored and returned.
    int SetFirstIndex(int a);
    // The scroll offset v limited to 0 .. row pitch × total rows − client
    // height (0 when everything fits); stored and returned.
    int SetScrollOffset(int v);

    // The cell origin of item i (meaningful for the items from the first
    // visible index on; rows above it continue the same grid).
    QPoint CellOrigin(int i) const;
    // The rectangle of a cell's skin picture that hover and hit tests use.
    static QRect PictureRect(const QPoint& ptOrigin, bool bWide);
    // The first drawn item, in list order, whose picture rectangle holds pt;
    // −1 if none.
    int HitTest(const QPoint& pt) const;

    // The mouse wheel: the new scroll offset (stored), or nothing when the
    // panel's window height already shows every row. One notch (delta 120,
    // positive away from the user) scrolls 120 pixels up.
    std::optional<int> WheelOffset(int nDelta, int nWindowHeight);
    // A request of the scroll bar (SB_* codes): the new scroll offset
    // (stored), or nothing for a code the panel leaves to the default
    // handling. nTrackPos is the bar's position, used by SB_THUMBTRACK.
    std::optional<int> VScrollOffset(int nCode, int nTrackPos);
    // Dragging the content from nLastY to nY: the new scroll offset (stored).
    int DragOffset(int nLastY, int nY);
    // Whether a move to nY with the left button down starts a drag, given the
    // y of the press point (0: no press point, as after a double-click).
    static bool DragStarts(int nPressY, int nY);

    // The item an arrow key (Qt::Key_Left, Key_Up, Key_Right, Key_Down)
    // selects, starting from the first selected index (−1 if none); −1 when
    // the key does nothing.
    static int ArrowTarget(int nKey, int nFirstSelected, int nCount, int nColumns);
    // The scroll offset (stored) that brings the arrow keys' target into view,
    // or nothing when it is inside the screen of the last layout.
    std::optional<int> ScrollForTarget(int nTarget);

    // Where an item's action pad points, from its cell origin in screen
    // coordinates and the main window's screen rectangle.
    static QPoint ActionPadAnchor(const QPoint& ptCellOrigin, const QRect& rcMain, bool bWide);
    // The top-left corner, in screen coordinates, of a pad of size szPad for
    // that anchor; a pad asked for by a viewer goes beside the main window.
    static QPoint ActionPadPosition(const QPoint& ptAnchor, const QSize& szPad, bool bFromViewer,
                                    bool bWide, const QRect& rcMain);

    int Columns() const { return m_nColumns; }
    int VisibleRows() const { return m_nVisibleRows; }
    int TotalRows() const { return m_nTotalRows; }
    int X0() const { return m_nX0; }
    int FirstIndex() const { return m_nFirstIndex; }
    // The drawn items are FirstIndex() .. DrawnEnd() − 1.
    int DrawnEnd() const { return m_nDrawnEnd; }
    bool IsDrawn(int i) const { return i >= m_nFirstIndex && i < m_nDrawnEnd; }
    int ScrollOffset() const { return m_nScrollOffset; }
    int ClientHeight() const { return m_nClientHeight; }
    int ItemCount() const { return m_nItemCount; }
    bool IsWide() const { return m_bWide; }
    // The whole content's height: the scroll bar's maximum.
    int ContentHeight() const { return RowPitch(m_bWide) * m_nTotalRows; }
    // Items that fit entirely on one screen: whole rows × columns.
    int PerScreen() const { return (m_nClientHeight / RowPitch(m_bWide)) * m_nColumns; }

private:
    int LimitOffset(std::int64_t v);

    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nItemCount = 0;
    int m_nColumns = 1;
    int m_nVisibleRows = 0;
    int m_nTotalRows = 0;
    int m_nX0 = 0;
    int m_nFirstIndex = 0;
    int m_nDrawnEnd = 0;
    int m_nScrollOffset = 0;
    bool m_bWide = false;
};
