/*
 * Checks the platform name once and skips raising where the platform keeps no stacking order. The
 * raise warning is filtered out by a message handler that passes everything else to the one before
 * it.
 */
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

namespace {

QtMessageHandler g_previousHandler = nullptr;

void DropRaiseWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Only this exact warning text is dropped.
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()"))
        return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

}  // namespace

void QuietenRaiseWarnings() {
    // Installs the filter once, and only on a platform that does not raise.
    if (PlatformRaisesWindows() || g_previousHandler != nullptr) return;
    g_previousHandler = qInstallMessageHandler(DropRaiseWarning);
}

void RaiseWindow(QWidget& window) {
    if (PlatformRaisesWindows()) window.raise();
}

void ActivateWindow(QWidget& window) {
    // The window system would refuse it anyway, after a warning.
    if (window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) return;
    window.activateWindow();
}
