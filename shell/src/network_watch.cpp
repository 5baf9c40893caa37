/*
 * Tells its users when the network becomes reachable or unreachable, through Qt's network
 * information backend. It also reports when the machine wakes from sleep, through login1's
 * PrepareForSleep signal on the system bus. Start succeeds when at least one of the two sources
 * could be hooked up.
 */
#include "shell/network_watch.h"

#include <QDBusConnection>
#include <QNetworkInformation>

CNetworkWatch::CNetworkWatch(QObject* parent) : QObject(parent) {}

bool CNetworkWatch::Start() {
    // With no backend that reports reachability, only the sleep signal can work.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation* info = QNetworkInformation::instance();
        m_bReachability = info != nullptr;
        if (info != nullptr) {
            connect(info, &QNetworkInformation::reachabilityChanged, this,
                    [this](QNetworkInformation::Reachability reachability) {
                        // "Unknown" is no reason to stop trying.
                        emit reachabilityChanged(reachability !=
                                                 QNetworkInformation::Reachability::Disconnected);
                    });
        }
    }
    bool bSleep = false;
    QDBusConnection system = QDBusConnection::systemBus();
    // Without a system bus there is no sleep signal, and bSleep stays false.
    if (system.isConnected())
        bSleep = system.connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            this, SLOT(OnPrepareForSleep(bool)));
    return m_bReachability || bSleep;
}

void CNetworkWatch::OnPrepareForSleep(bool bSleeping) {
    // login1 sends true before suspending and false after resuming; only the resume is reported.
    if (!bSleeping) emit woke();
}
