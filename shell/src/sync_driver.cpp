/*
 * Couples a CSyncSchedule, which decides when a pass may run, with a CSyncStatus, which turns
 * events into the state the window shows, and passes each yes from the schedule to requestPass.
 * The wall clock, the random source and the steady time can each be injected through Calls;
 * otherwise the current date and time, Qt's global generator and a process-wide elapsed timer
 * serve.
 */
#include "shell/sync_driver.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>

CSyncDriver::CSyncDriver(Calls calls, QObject* parent)
    : QObject(parent),
      m_calls(std::move(calls)),
      m_status(m_calls.clock ? m_calls.clock : CSyncStatus::Clock(&QDateTime::currentDateTime)),
      m_schedule(m_calls.random ? m_calls.random
                                : [] { return QRandomGenerator::global()->generateDouble(); }) {
    m_timerRetry.setSingleShot(true);
    connect(&m_timerRetry, &QTimer::timeout, this, &CSyncDriver::OnTick);
}

std::int64_t CSyncDriver::NowMs() const {
    if (m_calls.steadyMs) return m_calls.steadyMs();
    // The static timer is shared by every driver and starts on the first call, so these times are
    // only compared with each other, never read as wall time.
    static QElapsedTimer s_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    return s_clock.elapsed();
}

void CSyncDriver::Request() {
    if (m_calls.requestPass) m_calls.requestPass();
}

void CSyncDriver::OnTick() {
    if (m_schedule.OnTick(NowMs())) Request();
}

void CSyncDriver::OnButton() {
    if (m_schedule.OnButton()) Request();
}

void CSyncDriver::OnRequest() {
    if (m_schedule.OnRequest()) Request();
}

void CSyncDriver::OnPassStarted() {
    m_bRunning = true;
    m_status.PassStarted();
}

void CSyncDriver::PollProgress() {
    int done = 0;
    int total = -1;
    // A total of -1 means unknown; progress is read only while a pass runs, and a failed read
    // changes nothing.
    if (m_bRunning && m_calls.readProgress && m_calls.readProgress(&done, &total))
        m_status.Progress(done, total);
}

void CSyncDriver::OnPassEnded(const SyncPassOutcome& outcome) {
    m_bRunning = false;
    // The schedule is updated before the timer is armed, because the timer reads the back-off this
    // pass just set.
    m_schedule.OnPassEnded(outcome.nFailureKind, NowMs());
    m_status.PassEnded(outcome);
    // The minute tick alone would round every wait up to whole minutes.
    if (m_schedule.WaitMs() > 0)
        m_timerRetry.start(static_cast<int>(m_schedule.NotBeforeMs() - NowMs()));
    else
        m_timerRetry.stop();
}

void CSyncDriver::OnReachability(bool bReachable) {
    m_status.SetReachable(bReachable);
    if (m_schedule.OnReachability(bReachable)) Request();
}

void CSyncDriver::OnWake() {
    if (m_schedule.OnWake()) Request();
}

void CSyncDriver::SetPaused(bool bPaused) {
    // The status shows the pause at once, but a pass is requested only when the schedule reports a
    // resume while reachable.
    const bool bStart = m_schedule.SetPaused(bPaused);
    m_status.SetPaused(bPaused);
    if (bStart) Request();
}
