#include "text_sheet_layout.h"

QRect CTextSheetLayout::EditRect(const QSize& sheet) {
    return QRect(20, 42, sheet.width() - 80, sheet.height() - 60);
}

QPoint CTextSheetLayout::CloseButtonPos(const QSize& sheet) {
    return QPoint(sheet.width() - 42, 7);
}

QRect CTextSheetLayout::ScrollArea(const QSize& sheet) {
    // From (0, 25) to (W − 16, H − 10): the bar's column ends 16 pixels inside
    // the paper's edge and its track 30 above the bottom.
    return QRect(QPoint(0, 25), QSize(sheet.width() - 16, sheet.height() - 10 - 25));
}

QRect CTextSheetLayout::FrameRect(const QRect& sheet) {
    const float sx = static_cast<float>(sheet.width()) / kPaperWidth;
    const float sy = static_cast<float>(sheet.height()) / kPaperHeight;
    const int width = static_cast<int>(sx * kFrameWidth - 1);
    const int height = static_cast<int>(sy * kFrameHeight - 1);
    const int x = static_cast<int>(static_cast<float>(sheet.x()) - sx * kFrameLeft);
    const int y = static_cast<int>(static_cast<float>(sheet.y()) - sy * kFrameUp);
    return QRect(x, y, width, height);
}
