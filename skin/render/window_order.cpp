#include "skin/window_order.h"

#include <QGuiApplication>
#include <QWidget>

bool PlatformRaisesWindows() {
    static const bool s_bRaises = [] {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }();
    return s_bRaises;
}

void RaiseWindow(QWidget& window) {
    if (PlatformRaisesWindows()) window.raise();
}

void ActivateWindow(QWidget& window) {
    // The window system would refuse it anyway, after a warning.
    if (window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) return;
    window.activateWindow();
}
