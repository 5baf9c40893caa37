// The main window's layout arithmetic: where the window stands on the
// screen, where its buttons and its panel go, and where its drop shadow lies.
#pragma once

#include <QPoint>
#include <QRect>

// The widths of the five header buttons' first pictures.
struct HeaderButtonWidths {
    int nClose = 25;
    int nMinimise = 25;
    int nDisplayMode = 35;
    int nSync = 35;
    int nAccount = 35;
};

struct HeaderButtonPositions {
    QPoint ptClose;
    QPoint ptMinimise;
    QPoint ptDisplayMode;
    QPoint ptSync;
    QPoint ptAccount;
};

class CMainLayout {
public:
    static constexpr int kNarrowWidth = 215;
    static constexpr int kHeaderHeight = 90;
    // Presses above this line drag the window.
    static constexpr int kDragBandHeight = 85;
    static constexpr int kNarrowHeaderLeft = 110;
    static constexpr int kWideHeaderLeft = 260;

    // Header buttons for a client width cx.
    static HeaderButtonPositions ButtonPositions(int cx, bool bWide, const HeaderButtonWidths& w);
    // The item panel for a client size cx × cy.
    static QRect PanelRect(int cx, int cy);
    // The same while the search bar stands under the header, above the panel.
    static QRect PanelRect(int cx, int cy, bool bSearchOpen);
    static constexpr int kSearchBarHeight = 30;
    // The search bar under the header, as wide as the panel.
    static QRect SearchBarRect(int cx);
    // The window for a work area of that size; its origin is not added.
    static QRect WindowRect(const QSize& workArea, bool bWide);
    // The drop shadow around the window rectangle rc.
    static QRect ShadowRect(const QRect& rc, bool bWide);
    // Width of the header part copied unchanged from the background.
    static int HeaderLeft(bool bWide) { return bWide ? kWideHeaderLeft : kNarrowHeaderLeft; }
};
