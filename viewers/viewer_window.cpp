/*
 * Helpers the viewers share: primary-screen geometry, empty when there is no screen; Escape and
 * Enter handling; and the in-front check that gates the pad timer.
 */
#include "viewer_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

QRect PrimaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect();
}

QRect PrimaryWorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

bool TakeViewerKey(QKeyEvent* event, const std::function<void()>& close) {
    switch (event->key()) {
        case Qt::Key_Escape:
            close();
            break;
        // Return and Enter are accepted without acting, so they go no further than this viewer.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            break;
        default:
            return false;
    }
    event->accept();
    return true;
}

bool ProgramInFront() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

bool PadTimerMayAct(const QWidget& viewer) { return viewer.isVisible() && ProgramInFront(); }
