// CSyncDriver: the window thread's side of syncing. It asks for passes when
// the schedule lets them through (the minute tick, a retry after a back-off,
// the network's return, waking from sleep, the button) and keeps the status
// up to date with what the worker reports. Collaborators come in as calls,
// so a test drives it without a worker or a window.
#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QTimer>

#include "shell/sync_schedule.h"
#include "shell/sync_status.h"

class CSyncDriver : public QObject {
public:
    struct Calls {
        // Signals the sync event.
        std::function<void()> requestPass;
        // The running pass's counts: done and total (negative: not known yet);
        // false when there are none to read.
        std::function<bool(int* pnDone, int* pnTotal)> readProgress;
        // Milliseconds of a steady clock; null: the system's.
        std::function<std::int64_t()> steadyMs;
        // A number in [0, 1) for the jitter; null: the system's.
        CSyncSchedule::Random random;
        CSyncStatus::Clock clock;
    };

    explicit CSyncDriver(Calls calls, QObject* parent = nullptr);

    CSyncStatus& Status() { return m_status; }
    const CSyncStatus& Status() const { return m_status; }
    const CSyncSchedule& Schedule() const { return m_schedule; }
    // The one-shot timer that ends a back-off wait (tests fire it).
    QTimer& RetryTimer() { return m_timerRetry; }

    void OnTick();
    void OnButton();
    // The window asks for a pass itself: start-up, a removal or a tag to send.
    void OnRequest();
    void OnPassStarted();
    // While a pass runs: reads its counts into the status.
    void PollProgress();
    void OnPassEnded(const SyncPassOutcome& outcome);
    void OnReachability(bool bReachable);
    void OnWake();
    // Pausing holds every pass back; resuming starts one at once.
    void SetPaused(bool bPaused);
    bool Paused() const { return m_schedule.Paused(); }

private:
    std::int64_t NowMs() const;
    void Request();

    Calls m_calls;
    CSyncStatus m_status;
    CSyncSchedule m_schedule;
    QTimer m_timerRetry;
    bool m_bRunning = false;
};
