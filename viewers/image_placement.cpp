/*
 * Works out from the picture and window sizes alone where the image viewer draws the picture, its
 * white frame and its close button. DisplayRect uses FittedSize in fit mode, or the caller's
 * offset at natural size, and FrameRect and CloseButtonPos work from the rectangle it returns.
 */
#include "image_placement.h"

#include <algorithm>

QSize CImagePlacement::FittedSize(const QSize& picture, const QSize& window) {
    const int w = picture.width();
    const int h = picture.height();
    // An empty picture gives 0×0, which also keeps the divisions below from dividing by zero.
    if (w <= 0 || h <= 0) return QSize(0, 0);
    const double maxW = 0.75 * window.width();
    const double maxH = 0.75 * window.height();
    if (w <= maxW && h <= maxH) return picture;
    // Held as a float, as the sizes are truncated from it.
    const float scale = static_cast<float>(std::min(maxW / w, maxH / h));
    // For example, a 2000×1000 picture on a 1600×1200 window gives limits 1200×900 and scales 0.6
    // and 0.9. The smaller one wins, so the result is 1200×600.
    return QSize(static_cast<int>(static_cast<float>(w) * scale),
                 static_cast<int>(static_cast<float>(h) * scale));
}

QRect CImagePlacement::DisplayRect(const QSize& picture, const QSize& window, bool bFitMode,
                                   const QPoint& offset) {
    if (!bFitMode) return QRect(offset, picture);
    const QSize shown = FittedSize(picture, window);
    // Integer halves centre the picture, so an odd leftover puts the extra pixel on the right or
    // bottom.
    return QRect((window.width() - shown.width()) / 2, (window.height() - shown.height()) / 2,
                 shown.width(), shown.height());
}

QRect CImagePlacement::FrameRect(const QRect& display) {
    return display.adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin);
}

QPoint CImagePlacement::CloseButtonPos(const QRect& display, const QSize& window, bool bFitMode) {
    // The button's corner sits at the fitted picture's right edge.
    if (bFitMode) return QPoint(display.x() + display.width(), display.y() - kCloseAbove);
    return QPoint(window.width() - kCloseFromRight, kCloseFromTop);
}

QPoint CImagePlacement::CentredOffset(const QSize& picture, const QSize& workArea) {
    return QPoint((workArea.width() - picture.width()) / 2,
                  (workArea.height() - picture.height()) / 2);
}
