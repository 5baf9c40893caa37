/*
 * Moves the window itself only when the window system would not start a move.
 */
#include "skin/window_drag.h"

#include <QWidget>
#include <QWindow>

void CWindowDrag::Start(QWidget& window, const QPoint& ptGlobal) {
    m_bDragging = false;
    QWindow* handle = window.windowHandle();
    if (handle != nullptr && handle->startSystemMove()) return;
    m_bDragging = true;
    // A press at (110, 220) on a window at (100, 200) keeps the corner 10, 20 behind the pointer.
    m_ptOffset = ptGlobal - window.pos();
}

bool CWindowDrag::Follow(QWidget& window, const QPoint& ptGlobal, bool leftDown) {
    if (!m_bDragging || !leftDown) return false;
    window.move(ptGlobal - m_ptOffset);
    return true;
}
