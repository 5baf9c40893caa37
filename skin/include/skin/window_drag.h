// Dragging a window without a caption by its body: the window system moves
// it where it can; without a window manager (a bare X server, offscreen) the
// window follows the pointer here.
#pragma once

#include <QPoint>

class QWidget;

class CWindowDrag {
public:
    // A left press at ptGlobal (screen) on `window`.
    void Start(QWidget& window, const QPoint& ptGlobal);
    // The pointer moved to ptGlobal with `leftDown`: true when the window
    // followed it.
    bool Follow(QWidget& window, const QPoint& ptGlobal, bool leftDown);
    // The left button came up.
    void Stop() { m_bDragging = false; }
    bool IsDragging() const { return m_bDragging; }

private:
    bool m_bDragging = false;
    QPoint m_ptOffset;
};
