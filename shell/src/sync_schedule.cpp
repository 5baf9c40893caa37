#include "shell/sync_schedule.h"

#include <algorithm>

#include <tidewell/tidewell.h>

namespace {

constexpr std::int64_t kMinuteMs = 60'000;

// Failures that another try soon would only repeat.
bool BacksOff(int nFailureKind) {
    return nFailureKind != kTidewellNoFailure && nFailureKind != kTidewellStopped &&
           nFailureKind != kTidewellDiskFull;
}

}  // namespace

CSyncSchedule::CSyncSchedule(Random random) : m_random(std::move(random)) {}

std::int64_t CSyncSchedule::StepMs(int nFailures) {
    static constexpr int kMinutes[] = {1, 2, 4, 8, 15};
    const int step = std::clamp(nFailures, 1, 5) - 1;
    return kMinutes[step] * kMinuteMs;
}

bool CSyncSchedule::OnTick(std::int64_t nNowMs) {
    if (m_bPaused || m_bUnreachable) return false;
    return nNowMs >= m_nNotBeforeMs;
}

void CSyncSchedule::OnPassEnded(int nFailureKind, std::int64_t nNowMs) {
    // Neither says anything about the service: no back-off, and the next tick tries again.
    if (nFailureKind == kTidewellStopped || nFailureKind == kTidewellFolderBusy) return;
    if (!BacksOff(nFailureKind)) {
        m_nFailureKind = kTidewellNoFailure;
        m_nFailures = 0;
        m_nNotBeforeMs = 0;
        m_nWaitMs = 0;
        return;
    }
    m_nFailures = nFailureKind == m_nFailureKind ? m_nFailures + 1 : 1;
    m_nFailureKind = nFailureKind;
    const double jitter = std::clamp(m_random ? m_random() : 0.0, 0.0, 1.0);
    const std::int64_t step = StepMs(m_nFailures);
    m_nWaitMs = step + static_cast<std::int64_t>(step * jitter * kMaxJitterPercent / 100);
    m_nNotBeforeMs = nNowMs + m_nWaitMs;
}

bool CSyncSchedule::OnReachability(bool bReachable) {
    const bool bBack = m_bUnreachable && bReachable;
    m_bUnreachable = !bReachable;
    if (!bBack) return false;
    // The failures were the network's; they say nothing about the next try.
    m_nFailures = 0;
    m_nFailureKind = kTidewellNoFailure;
    m_nNotBeforeMs = 0;
    return !m_bPaused;
}

bool CSyncSchedule::OnWake() {
    m_nNotBeforeMs = 0;
    return !m_bPaused && !m_bUnreachable;
}

bool CSyncSchedule::SetPaused(bool bPaused) {
    const bool bResumed = m_bPaused && !bPaused;
    m_bPaused = bPaused;
    // The user asked for syncing back: the back-off does not hold it up.
    return bResumed && !m_bUnreachable;
}
