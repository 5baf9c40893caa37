/*
 * Turns pass results and pause, reachability and keyring events into one SyncState, with the texts
 * and badge the window shows for it. A settled state keeps what the last meaningful pass found;
 * Update lays pause, a running pass and lost reachability over it, in that order of priority, and
 * notifies each time. Progress only changes the counters and notifies without recomputing the
 * state. Times read HH:mm for today and add month and day otherwise.
 */
#include "shell/sync_status.h"

#include "uikit/ui_strings.h"
#include <tidewell/tidewell.h>

// Any kind not listed maps to Failed; PassEnded never hands it the stopped or folder-busy kinds.
SyncState CSyncStatus::StateOf(int nFailureKind) {
    switch (nFailureKind) {
        case kTidewellNoFailure:
            return SyncState::UpToDate;
        case kTidewellUnreachable:
            return SyncState::Offline;
        case kTidewellCredentialsRefused:
            return SyncState::SignedOut;
        case kTidewellCertificateUntrusted:
            return SyncState::CertificateUntrusted;
        case kTidewellServiceError:
            return SyncState::ServiceError;
        case kTidewellDiskFull:
            return SyncState::DiskFull;
        default:
            return SyncState::Failed;
    }
}

void CSyncStatus::PassStarted() {
    m_bRunning = true;
    m_nDone = 0;
    m_nTotal = -1;
    Update();
}

void CSyncStatus::Progress(int nDone, int nTotal) {
    // Calls outside a pass are ignored, and a repeat of the same pair sends no notice.
    if (!m_bRunning || (nDone == m_nDone && nTotal == m_nTotal)) return;
    m_nDone = nDone;
    m_nTotal = nTotal;
    if (m_onChanged) m_onChanged();
}

void CSyncStatus::PassEnded(const SyncPassOutcome& outcome) {
    m_bRunning = false;
    // A stopped pass says nothing new about the account or the service, nor does one that
    // found the folder held by another process's pass (that ends soon; the next tick tries).
    if (outcome.nFailureKind != kTidewellStopped && outcome.nFailureKind != kTidewellFolderBusy) {
        // A stopped or folder-busy pass keeps the previous settled state and texts, but still
        // clears the running flag and updates.
        m_settled = StateOf(outcome.nFailureKind);
        m_strFailure = outcome.strFailure;
        m_nFreeBytes = outcome.nFreeBytes;
        m_nFailedDownloads = outcome.nFailedDownloads;
        m_strFailedDownloads = outcome.strFailedDownloads;
        // The UpToDate texts dereference m_lastSynced, and this is where it is set together with
        // that state.
        if (m_settled == SyncState::UpToDate) m_lastSynced = m_clock();
        // A pass that signed in had the password, wherever it came from.
        if (m_settled != SyncState::SignedOut) m_bKeyringSignedOut = false;
        // The offline time keeps its first moment: offline at 10:00 and again at 10:05 still shows
        // 10:00. Another result clears it only while the network is not reported lost.
        if (m_settled == SyncState::Offline) {
            if (!m_offlineSince) m_offlineSince = m_clock();
        } else if (!m_bUnreachable) {
            m_offlineSince.reset();
        }
    }
    Update();
}

void CSyncStatus::SetPaused(bool bPaused) {
    m_bPaused = bPaused;
    Update();
}

void CSyncStatus::SetReachable(bool bReachable) {
    m_bUnreachable = !bReachable;
    // Losing the network starts the offline time if it is not already running; regaining it clears
    // the time unless the last pass itself ended offline.
    if (m_bUnreachable && !m_offlineSince) m_offlineSince = m_clock();
    if (!m_bUnreachable && m_settled != SyncState::Offline) m_offlineSince.reset();
    Update();
}

void CSyncStatus::SetKeyringSignedOut() {
    m_bKeyringSignedOut = true;
    // The keyring sign-out picks its own detail text; the next pass that does not end signed out
    // clears the flag.
    m_settled = SyncState::SignedOut;
    Update();
}

void CSyncStatus::Update() {
    SyncState state = m_settled;
    // Priority is paused, then syncing, then unreachable, then the settled state: paused while
    // offline shows Paused.
    if (m_bPaused)
        state = SyncState::Paused;
    else if (m_bRunning)
        state = SyncState::Syncing;
    else if (m_bUnreachable)
        state = SyncState::Offline;
    // Told every time: the window compares the words it shows.
    m_state = state;
    if (m_onChanged) m_onChanged();
}

SyncBadge CSyncStatus::Badge() const {
    // No badge while nothing is wrong or a pass runs, grey for offline, red for each failure
    // state.
    switch (m_state) {
        case SyncState::NotSynced:
        case SyncState::UpToDate:
        case SyncState::Syncing:
            return SyncBadge::None;
        case SyncState::Paused:
            return SyncBadge::Paused;
        case SyncState::Offline:
            return SyncBadge::Grey;
        default:
            return SyncBadge::Red;
    }
}

QString CSyncStatus::TimeText(const QDateTime& when) const {
    // The date is compared with the injected clock, so a time from an earlier day shows its month
    // and day.
    if (when.date() == m_clock().date()) return when.toString(QStringLiteral("HH:mm"));
    return when.toString(QStringLiteral("MM/dd HH:mm"));
}

QString CSyncStatus::ShortText() const {
    switch (m_state) {
        case SyncState::NotSynced:
            return UiString(IDS_STATUS_NOT_SYNCED);
        case SyncState::UpToDate:
            return UiString(IDS_STATUS_UP_TO_DATE).arg(TimeText(*m_lastSynced));
        case SyncState::Syncing:
            // The item in progress is counted from one and capped at the total: done 0 of 5 shows
            // 1 of 5, done 5 of 5 shows 5, not 6; an unknown or zero total shows the plain text.
            if (m_nTotal > 0)
                return UiString(IDS_STATUS_SYNCING_COUNT)
                    .arg(qMin(m_nDone + 1, m_nTotal))
                    .arg(m_nTotal);
            return UiString(IDS_STATUS_SYNCING);
        case SyncState::Paused:
            return UiString(IDS_STATUS_PAUSED);
        case SyncState::Offline:
            return UiString(IDS_STATUS_OFFLINE);
        case SyncState::SignedOut:
            return UiString(IDS_STATUS_SIGNED_OUT);
        case SyncState::CertificateUntrusted:
            return UiString(IDS_STATUS_CERTIFICATE);
        case SyncState::ServiceError:
            return UiString(IDS_STATUS_SERVICE_ERROR);
        case SyncState::DiskFull:
            return UiString(IDS_STATUS_DISK_FULL);
        case SyncState::Failed:
            return UiString(IDS_STATUS_FAILED);
    }
    return {};
}

QString CSyncStatus::DetailText() const {
    const QString failure = QString::fromStdU16String(m_strFailure);
    switch (m_state) {
        case SyncState::NotSynced:
            return UiString(IDS_STATUS_NOT_SYNCED_DETAIL);
        case SyncState::UpToDate:
            return UiString(IDS_STATUS_UP_TO_DATE_DETAIL).arg(TimeText(*m_lastSynced));
        case SyncState::Syncing:
            return ShortText();
        case SyncState::Paused:
            return UiString(IDS_STATUS_PAUSED_DETAIL);
        case SyncState::Offline:
            return UiString(IDS_STATUS_OFFLINE_DETAIL)
                .arg(TimeText(m_offlineSince.value_or(m_clock())));
        case SyncState::SignedOut:
            return UiString(m_bKeyringSignedOut ? IDS_SIGNED_OUT_KEYRING
                                                : IDS_STATUS_SIGNED_OUT_DETAIL);
        case SyncState::CertificateUntrusted:
            return UiString(IDS_STATUS_CERTIFICATE_DETAIL);
        case SyncState::ServiceError:
            return UiString(IDS_STATUS_SERVICE_ERROR_DETAIL).arg(failure);
        case SyncState::DiskFull:
            return UiString(IDS_STATUS_DISK_FULL_DETAIL)
                .arg(m_nFreeBytes < 0 ? 0 : m_nFreeBytes / (1024 * 1024));
        case SyncState::Failed:
            return UiString(IDS_STATUS_FAILED_DETAIL).arg(failure);
    }
    return {};
}

QString CSyncStatus::NotDownloadedText() const {
    // Zero or a negative count gives an empty string.
    if (m_nFailedDownloads <= 0) return {};
    if (m_nFailedDownloads == 1) return UiString(IDS_STATUS_ONE_NOT_DOWNLOADED);
    return UiString(IDS_STATUS_N_NOT_DOWNLOADED).arg(m_nFailedDownloads);
}
