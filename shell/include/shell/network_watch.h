// CNetworkWatch: what the desktop says about the network and sleep. The
// reachability comes from Qt's network information (NetworkManager on
// Debian), the waking from logind's PrepareForSleep(false) on the system
// bus; either may be missing, and then nothing is reported.
#pragma once

#include <QObject>

class CNetworkWatch : public QObject {
    Q_OBJECT

public:
    explicit CNetworkWatch(QObject* parent = nullptr);

    // Connects to what this machine has; false when it has neither.
    bool Start();
    // Whether a reachability backend answered.
    bool KnowsReachability() const { return m_bReachability; }

signals:
    void reachabilityChanged(bool bReachable);
    void woke();

private slots:
    void OnPrepareForSleep(bool bSleeping);

private:
    bool m_bReachability = false;
};
