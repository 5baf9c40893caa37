// Ending the program on SIGTERM, SIGINT or SIGHUP (a session that logs out,
// Ctrl+C in a terminal, `kill`) the way the close button does, so the sync
// worker stops and every file is left whole. While the object lives, those
// signals are turned into a call of onQuit on the thread that made it.
#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

class CQuitSignals : public QObject {
    Q_OBJECT

public:
    explicit CQuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    // Gives the signals their default action back.
    ~CQuitSignals() override;

    // False when the signals could not be caught (they keep their default).
    bool IsActive() const { return m_pNotifier != nullptr; }

private:
    void OnSignal();

    std::function<void()> m_fnQuit;
    QSocketNotifier* m_pNotifier = nullptr;
};
