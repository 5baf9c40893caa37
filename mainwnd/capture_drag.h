// Dragging captures out of the item panel into other programs, without a
// window: which way a press on a card goes once the mouse moves (scrolling
// the content or dragging the capture out), and what the drag carries.
#pragma once

#include <memory>
#include <vector>

#include <QPoint>
#include <QString>

class QMimeData;

enum class PressMove {
    kUndecided,  // not far enough yet (or no press)
    kScroll,     // drags the content, as before
    kDragOut,    // drags the capture out
};

class CPressGesture {
public:
    // A mainly horizontal move this far (strictly more) from the press on a
    // card drags the capture out; a mainly vertical one scrolls as it did
    // (CPanelLayout::kDragDistance).
    static constexpr int kDragOutDistance = 20;

    // What a move to pt with the left button down does, for a press at
    // ptPress (y 0: no press point, as after a double-click); bOnCard: the
    // press was on a card.
    static PressMove Decide(const QPoint& ptPress, const QPoint& pt, bool bOnCard);
};

struct CaptureDragItem {
    QString strPath;  // the local file in the data folder
    int nKind = 0;    // ItemKind
};

// What dragging these captures offers: every existing file as a file URL
// (text/uri-list) so that file managers copy them and chat programs attach
// them; for one text clip also its text (text/plain, as its viewer shows it),
// for one picture also the picture (image/png). Null when no file is left
// to offer.
std::unique_ptr<QMimeData> MakeCaptureMimeData(const std::vector<CaptureDragItem>& vecItems);
