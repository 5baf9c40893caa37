/*
 * Decides whether a press-and-move on the item panel scrolls the content or drags a capture out,
 * and builds what such a drag carries. Decide rejects a missing press, then tries the horizontal
 * drag-out before the panel's own scroll threshold. MakeCaptureMimeData keeps only captures whose
 * file exists and offers their URLs. When exactly one remains, a text clip or picture also gets
 * its content.
 */
#include "capture_drag.h"

#include <cstdlib>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include "viewers/capture_file.h"
#include <uikit/item_kind.h>

#include "panel_layout.h"

PressMove CPressGesture::Decide(const QPoint& ptPress, const QPoint& pt, bool bOnCard) {
    if (ptPress.y() == 0) return PressMove::kUndecided;
    const int dx = std::abs(pt.x() - ptPress.x());
    const int dy = std::abs(pt.y() - ptPress.y());
    // Tested before scrolling, so it wins when both thresholds are passed. Example: press
    // (100,50), move to (125,55) on a card: dx 25 > dy 5 and 25 > 20, so kDragOut; off a card the
    // same move only reaches the scroll test.
    if (bOnCard && dx > dy && dx > kDragOutDistance) return PressMove::kDragOut;
    if (CPanelLayout::DragStarts(ptPress.y(), pt.y())) return PressMove::kScroll;
    return PressMove::kUndecided;
}

std::unique_ptr<QMimeData> MakeCaptureMimeData(const std::vector<CaptureDragItem>& vecItems) {
    QList<QUrl> urls;
    std::vector<const CaptureDragItem*> offered;
    for (const CaptureDragItem& item : vecItems) {
        // A capture not yet downloaded (or gone) has nothing to drop.
        if (!QFileInfo(item.strPath).isFile()) continue;
        urls << QUrl::fromLocalFile(QFileInfo(item.strPath).absoluteFilePath());
        offered.push_back(&item);
    }
    if (urls.isEmpty()) return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    // Counts the files that exist, not the items asked for: two captures with one not downloaded
    // still get the single-capture content.
    if (offered.size() != 1) return data;
    const CaptureDragItem& one = *offered.front();
    if (one.nKind == kKindText) {
        if (const auto text = ReadCaptureText(one.strPath, kMaxCaptureTextBytes))
            data->setText(ShownCaptureText(*text));
    } else if (one.nKind == kKindImage) {
        const QImage picture = LoadCapturePicture(one.strPath);
        QByteArray png;
        QBuffer buffer(&png);
        // A picture that fails to load or encode still drags as its file URL, only without
        // image/png.
        if (!picture.isNull() && buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"))
            data->setData(QStringLiteral("image/png"), png);
    }
    return data;
}
