// Where the image viewer puts the picture, its frame and its close button
// on a window of the work area's size. Plain arithmetic, so that tables of
// sizes can check it without a screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class CImagePlacement {
public:
    // A picture wider or taller than this share of the window is shrunk.
    static constexpr float kFitShare = 0.75f;
    static constexpr int kFrameMargin = 5;
    // The close button sits this far above the fitted picture's top edge.
    static constexpr int kCloseAbove = 37;
    // At natural size the close button keeps to the window's top-right corner.
    static constexpr int kCloseFromRight = 40;
    static constexpr int kCloseFromTop = 10;

    // The picture's size in fit mode: shrunk by one float scale (each side
    // truncated) when it exceeds three quarters of the window, else unchanged.
    static QSize FittedSize(const QSize& picture, const QSize& window);
    // Where the picture is drawn: centred at its fitted size, or at `offset`
    // at its natural size.
    static QRect DisplayRect(const QSize& picture, const QSize& window, bool bFitMode,
                             const QPoint& offset);
    // The white frame around a displayed picture.
    static QRect FrameRect(const QRect& display);
    // The close button's top-left corner.
    static QPoint CloseButtonPos(const QRect& display, const QSize& window, bool bFitMode);
    // The natural-size offset that centres the picture in the work area.
    static QPoint CentredOffset(const QSize& picture, const QSize& workArea);
};
