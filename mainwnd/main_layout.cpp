/*
 * Stateless static arithmetic for the main window's geometry from a work area or client size. Take
 * cx = 1000, wide, and the default widths: m = 16, close at x = 959, minimise at 934, sync at 949,
 * account at 907, and display mode at 865.
 */
#include "main_layout.h"

#include <QSize>

HeaderButtonPositions CMainLayout::ButtonPositions(int cx, bool bWide,
                                                   const HeaderButtonWidths& w) {
    const int m = bWide ? 16 : 6;
    HeaderButtonPositions pos;
    pos.ptClose = QPoint(cx - w.nClose - m, 6);
    pos.ptMinimise = QPoint(cx - w.nMinimise - w.nClose - m, 6);
    pos.ptSync = QPoint(cx - w.nSync - m, 40);
    pos.ptAccount = QPoint(cx - w.nAccount - w.nSync - (m + 7), 40);
    // Each button to the left leaves 7 more pixels of margin: m, m + 7, m + 14.
    pos.ptDisplayMode = QPoint(cx - w.nDisplayMode - w.nAccount - w.nSync - (m + 14), 40);
    return pos;
}

QRect CMainLayout::PanelRect(int cx, int cy) { return QRect(10, kHeaderHeight, cx - 19, cy - 100); }

QRect CMainLayout::PanelRect(int cx, int cy, bool bSearchOpen) {
    const QRect panel = PanelRect(cx, cy);
    return bSearchOpen ? panel.adjusted(0, kSearchBarHeight, 0, 0) : panel;
}

QRect CMainLayout::SearchBarRect(int cx) {
    return QRect(10, kHeaderHeight, cx - 19, kSearchBarHeight);
}

QRect CMainLayout::WindowRect(const QSize& workArea, bool bWide) {
    const int W = workArea.width();
    const int H = workArea.height();
    // Take a 1920 × 1080 work area: h = 1004 at y = 38. Wide gives w = 1536 at x = 192. Narrow
    // gives x = 1920 − 384 / 8 − 215 = 1657.
    const int h = H * 93 / 100;
    const int y = (H - h) / 2;
    if (bWide) {
        const int w = W * 80 / 100;
        return QRect((W - w) / 2, y, w, h);
    }
    return QRect(W - (W - W * 80 / 100) / 8 - kNarrowWidth, y, kNarrowWidth, h);
}

QRect CMainLayout::ShadowRect(const QRect& rc, bool bWide) {
    // The shadow pictures are drawn for a 1100 × 688 (wide) or 220 × 688
    // (narrow) window; the factors are single precision, as the artwork was
    // laid out with them.
    const float sx = static_cast<float>(rc.width()) / (bWide ? 1100.0f : 220.0f);
    const float sy = static_cast<float>(rc.height()) / 688.0f;
    const int w = static_cast<int>(sx * (bWide ? 1130.0f : 245.0f));
    const int h = static_cast<int>(sy * 710.0f);
    // The shadow starts 13 artwork pixels, scaled by sx, left of the window and at its top.
    const int x = static_cast<int>(static_cast<float>(rc.left()) - sx * 13.0f);
    return QRect(x, rc.top(), w, h);
}
