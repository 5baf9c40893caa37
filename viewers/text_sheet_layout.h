// The text viewer's sheet: where its text, close button and scroll bar lie
// on the paper, and where the shadow frame goes around the sheet.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class CTextSheetLayout {
public:
    // The paper artwork the frame picture was drawn around.
    static constexpr int kPaperWidth = 414;
    static constexpr int kPaperHeight = 415;
    static constexpr int kFrameWidth = 430;
    static constexpr int kFrameHeight = 431;
    static constexpr int kFrameLeft = 7;
    static constexpr int kFrameUp = 3;

    static QRect EditRect(const QSize& sheet);
    static QPoint CloseButtonPos(const QSize& sheet);
    // The area the overlay bar lies along the right edge of (x, y, w, h).
    static QRect ScrollArea(const QSize& sheet);
    // The shadow frame for a sheet at `sheet` (screen coordinates), scaled
    // with the sheet from the artwork's proportions.
    static QRect FrameRect(const QRect& sheet);
};
