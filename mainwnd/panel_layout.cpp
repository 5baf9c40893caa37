#include "panel_layout.h"

#include <algorithm>
#include <cstdlib>

#include <Qt>

#include <skin/scrollbar.h>

namespace {

// Rows above the first visible one have a negative distance to it; they
// belong to the row above, not to row 0 as truncating division would say.
int FloorDiv(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The skin pictures' sizes as the hit test sees them.
constexpr int kNarrowPictureWidth = 196;
constexpr int kNarrowPictureHeight = 146;
constexpr int kWidePictureWidth = 210;
constexpr int kWidePictureHeight = 218;

}  // namespace

void CPanelLayout::Compute(int W, int H, int nItemCount, int nScrollOffset, bool bWide) {
    W = std::max(W, 0);
    H = std::max(H, 0);
    m_nClientWidth = W;
    m_nClientHeight = H;
    m_nItemCount = std::max(nItemCount, 0);
    m_bWide = bWide;
    m_nScrollOffset = nScrollOffset;

    const int pitch = ColumnPitch(bWide);
    const int margin = LeftMargin(bWide);
    const int rowPitch = RowPitch(bWide);

    // The margin is left out when exactly one column fits without it, so
    // that a panel one pitch wide keeps its column however the margin falls.
    int columns = W / pitch;
    if (columns != 1) columns = (W - margin) / pitch;
    m_nColumns = std::max(columns, 1);

    // Truncating division: H − 3 may be negative and then still gives 0, so a
    // panel lower than three pixels has one visible row.
    m_nVisibleRows = (H - kTopMargin) / rowPitch + 1;
    m_nTotalRows = m_nItemCount / m_nColumns + (m_nItemCount % m_nColumns != 0 ? 1 : 0);

    // The narrow pitch is wider than the panel, so x0 is negative there
    // (−37 for 196 pixels) and only x0 + margin (−1) is a real position. The
    // division truncates toward zero, not down: 195 pixels give −37 as well.
    m_nX0 = (W - m_nColumns * pitch - margin) / 2;

    SetFirstIndex((nScrollOffset / rowPitch) * m_nColumns);

    // One more row is drawn when the top row is cut by the scroll offset.
    const int rows = m_nVisibleRows + (nScrollOffset % rowPitch != 0 ? 1 : 0);
    const std::int64_t end =
        static_cast<std::int64_t>(m_nFirstIndex) + static_cast<std::int64_t>(m_nColumns) * rows;
    // SetFirstIndex can answer past the end when not one whole row fits
    // (nothing is drawn then); the range never runs backwards.
    m_nDrawnEnd = static_cast<int>(
        std::max<std::int64_t>(m_nFirstIndex, std::min<std::int64_t>(end, m_nItemCount)));
}

int CPanelLayout::SetFirstIndex(int a) {
    const int perScreen = PerScreen();
    if (perScreen >= m_nItemCount || a < 0) {
        a = 0;
    } else if (a > m_nItemCount - perScreen) {
        // Rounded up, so that the rows stay aligned: the last screen may show
        // fewer than perScreen items below a partly empty last row.
        const int need = m_nItemCount - perScreen;
        a = (need + m_nColumns - 1) / m_nColumns * m_nColumns;
    }
    m_nFirstIndex = std::max(a, 0);
    return m_nFirstIndex;
}

int CPanelLayout::SetScrollOffset(int v) { return LimitOffset(v); }

int CPanelLayout::LimitOffset(std::int64_t v) {
    // Wide enough for an offset minus any wheel delta or drag distance.
    if (v < 0) v = 0;
    const std::int64_t limit = static_cast<std::int64_t>(ContentHeight()) - m_nClientHeight;
    if (v > limit) v = limit;
    if (v < 0) v = 0;
    m_nScrollOffset = static_cast<int>(v);
    return m_nScrollOffset;
}

QPoint CPanelLayout::CellOrigin(int i) const {
    const int rowPitch = RowPitch(m_bWide);
    const int d = i - m_nFirstIndex;
    const int row = FloorDiv(d, m_nColumns);
    const int column = d - row * m_nColumns;
    const int x = m_nX0 + LeftMargin(m_bWide) + column * ColumnPitch(m_bWide);
    const int y = row * rowPitch - m_nScrollOffset % rowPitch + kTopMargin;
    return QPoint(x, y);
}

QRect CPanelLayout::PictureRect(const QPoint& ptOrigin, bool bWide) {
    // Narrow: (x + 1, y + 1) to (x + 197, y + 147), right and bottom outside;
    // wide: (x, y) to (x + 210, y + 218).
    if (bWide) return QRect(ptOrigin.x(), ptOrigin.y(), kWidePictureWidth, kWidePictureHeight);
    return QRect(ptOrigin.x() + 1, ptOrigin.y() + 1, kNarrowPictureWidth, kNarrowPictureHeight);
}

int CPanelLayout::HitTest(const QPoint& pt) const {
    for (int i = m_nFirstIndex; i < m_nDrawnEnd; ++i) {
        if (PictureRect(CellOrigin(i), m_bWide).contains(pt)) return i;
    }
    return -1;
}

std::optional<int> CPanelLayout::WheelOffset(int nDelta, int nWindowHeight) {
    if (nWindowHeight >= ContentHeight()) return std::nullopt;
    return LimitOffset(static_cast<std::int64_t>(m_nScrollOffset) - nDelta);
}

std::optional<int> CPanelLayout::VScrollOffset(int nCode, int nTrackPos) {
    const std::int64_t offset = m_nScrollOffset;
    const int rowPitch = RowPitch(m_bWide);
    switch (nCode) {
        case SB_LINEUP:
            return LimitOffset(offset - 1);
        case SB_LINEDOWN:
            return LimitOffset(offset + 1);
        case SB_PAGEUP:
            return LimitOffset(offset - rowPitch);
        case SB_PAGEDOWN:
            return LimitOffset(offset + rowPitch);
        case SB_THUMBTRACK:
            return LimitOffset(nTrackPos);
        default:
            return std::nullopt;
    }
}

int CPanelLayout::DragOffset(int nLastY, int nY) {
    return LimitOffset(static_cast<std::int64_t>(m_nScrollOffset) + nLastY - nY);
}

bool CPanelLayout::DragStarts(int nPressY, int nY) {
    // y = 0 stands for "no press point", so a press on the panel's top pixel
    // row can never start a drag either.
    if (nPressY == 0) return false;
    return std::llabs(static_cast<long long>(nY) - nPressY) > kDragDistance;
}

int CPanelLayout::ArrowTarget(int nKey, int nFirstSelected, int nCount, int nColumns) {
    if (nCount < 2) return -1;
    nColumns = std::max(nColumns, 1);
    // With nothing selected the start is −1: right gives item 0, down gives
    // item columns − 1 (the end of the first row), left and up nothing.
    std::int64_t r = 0;
    switch (nKey) {
        case Qt::Key_Left:
            r = static_cast<std::int64_t>(nFirstSelected) - 1;
            break;
        case Qt::Key_Up:
            r = static_cast<std::int64_t>(nFirstSelected) - nColumns;
            break;
        case Qt::Key_Right:
            r = static_cast<std::int64_t>(nFirstSelected) + 1;
            break;
        case Qt::Key_Down:
            r = static_cast<std::int64_t>(nFirstSelected) + nColumns;
            // Only a partly filled last row catches a move past the end; from
            // inside that row it moves sideways to the last item.
            if (r >= nCount && nCount % nColumns != 0) r = nCount - 1;
            break;
        default:
            return -1;
    }
    if (r < 0 || r >= nCount) return -1;
    return static_cast<int>(r);
}

std::optional<int> CPanelLayout::ScrollForTarget(int nTarget) {
    // The first visible index is the partly visible top row's; a target in
    // that row counts as in view. Whole rows only count below it, so a target
    // in a partly visible bottom row is scrolled to.
    if (nTarget >= m_nFirstIndex && nTarget < m_nFirstIndex + PerScreen()) return std::nullopt;
    // Through the limit: a target in the last rows would otherwise put its
    // row at the top with empty space below and the bar past its end.
    return LimitOffset(static_cast<std::int64_t>(nTarget / m_nColumns) * RowPitch(m_bWide));
}

QPoint CPanelLayout::ActionPadAnchor(const QPoint& ptCellOrigin, const QRect& rcMain, bool bWide) {
    const int bottom = rcMain.top() + rcMain.height();
    const int x = ptCellOrigin.x();
    const int y = ptCellOrigin.y();
    if (bWide) {
        // Below the card, or near its top when the card's lower edge is below
        // the window; only the anchor is checked, not the pad hanging from it.
        return QPoint(x + 105, y + 198 > bottom ? y + 10 : y + 198);
    }
    return QPoint(x - 10, std::min(y + 148, bottom));
}

QPoint CPanelLayout::ActionPadPosition(const QPoint& ptAnchor, const QSize& szPad, bool bFromViewer,
                                       bool bWide, const QRect& rcMain) {
    const int w = szPad.width();
    const int h = szPad.height();
    if (bFromViewer) {
        const int y = rcMain.top() + rcMain.height() - h;
        if (bWide) return QPoint(rcMain.left() + rcMain.width() - w - 20, y);
        return QPoint(rcMain.left() - w - 15, y);
    }
    if (bWide) return QPoint(ptAnchor.x() - w / 2, ptAnchor.y());
    return QPoint(ptAnchor.x() - w, ptAnchor.y() - h);
}
