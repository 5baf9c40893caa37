/*
 * KeepRunning starts only idle timers. CShownTimer looks again on the window's show and hide
 * events, seen through an event filter, and on application state changes. It runs the timer only
 * while the window is visible and the optional predicate agrees.
 */
#include "skin/window_timers.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

void KeepRunning(QTimer& timer) {
    if (!timer.isActive()) timer.start();
}

CShownTimer::CShownTimer(QWidget& window, QTimer& timer, std::function<bool()> wanted)
    : m_window(window), m_timer(timer), m_fnWanted(std::move(wanted)) {
    m_window.installEventFilter(this);
    // Without a GUI application there is no state signal, and only show and hide drive the timer.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &CShownTimer::Update);
    Update();
}

void CShownTimer::Update() {
    const bool wanted = m_window.isVisible() && (!m_fnWanted || m_fnWanted());
    if (wanted)
        KeepRunning(m_timer);
    else if (m_timer.isActive())
        m_timer.stop();
}

bool CShownTimer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        Update();
    // The filter only watches; every event goes on unchanged.
    return QObject::eventFilter(watched, event);
}
