// CSyncSchedule: when the next pass may start. The minute timer keeps
// ticking; after failures of one kind in a row the ticks are let through
// only after 1, 2, 4, 8 and then every 15 minutes (each stretched by up to a
// fifth, at random, so that many clients do not come back at once). A pass
// that completes resets it; the sync button goes through it. While the
// desktop says the network is down no tick goes through, and its return or
// the machine's waking starts a pass at once. While paused nothing goes
// through, the button neither; resuming starts a pass at once. A plain
// class: times come in as milliseconds of a steady clock, the randomness
// through the constructor.
#pragma once

#include <cstdint>
#include <functional>

class CSyncSchedule {
public:
    // A number in [0, 1).
    using Random = std::function<double()>;
    static constexpr int kMaxJitterPercent = 20;

    explicit CSyncSchedule(Random random);

    // The minute timer: whether to start a pass now.
    bool OnTick(std::int64_t nNowMs);
    // The sync button: unless paused; the back-off waits on from this attempt if it fails.
    bool OnButton() const { return !m_bPaused; }
    // A pass the window asks for itself (start-up, a change to send): unless paused.
    bool OnRequest() const { return !m_bPaused; }
    // A pass ended with a TidewellFailureKind.
    void OnPassEnded(int nFailureKind, std::int64_t nNowMs);
    // Whether to start a pass now: on the way back from unreachable.
    bool OnReachability(bool bReachable);
    // The machine woke from sleep: start a pass now.
    bool OnWake();
    // Whether to start a pass now: on resuming, unless the network is down.
    bool SetPaused(bool bPaused);
    bool Paused() const { return m_bPaused; }

    // Failures of the same kind in a row, and the wait the last one set.
    int Failures() const { return m_nFailures; }
    std::int64_t WaitMs() const { return m_nWaitMs; }
    // Before this time (steady milliseconds) ticks do not go through.
    std::int64_t NotBeforeMs() const { return m_nNotBeforeMs; }
    // The back-off step for the n-th failure in a row (n >= 1), before jitter.
    static std::int64_t StepMs(int nFailures);

private:
    Random m_random;
    int m_nFailureKind = 0;
    int m_nFailures = 0;
    std::int64_t m_nNotBeforeMs = 0;
    std::int64_t m_nWaitMs = 0;
    bool m_bUnreachable = false;
    bool m_bPaused = false;
};
