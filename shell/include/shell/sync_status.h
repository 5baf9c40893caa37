// CSyncStatus: what the program tells the user about syncing. A plain class
// on the window thread, fed by the worker's pass outcomes and by the network
// watch; the window shows its texts and badge and never decides them itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>

enum class SyncState {
    NotSynced,  // no pass has ended yet
    UpToDate,
    Syncing,
    Paused,
    Offline,
    SignedOut,
    CertificateUntrusted,
    ServiceError,
    DiskFull,
    Failed,  // a local failure: a file that could not be written or read
};

enum class SyncBadge { None, Grey, Red, Paused };

// A capture that a pass brought: a record that was not there before it.
struct ArrivedCapture {
    std::int64_t nFileId = 0;
    std::u16string strName;
    std::u16string strPath;  // in Data
    std::int64_t nCreatedTime = 0;
};

// What one pass left behind, read by the worker when the pass ends.
struct SyncPassOutcome {
    int nFailureKind = 0;  // TidewellFailureKind
    std::u16string strFailure;
    int nFailedDownloads = 0;
    std::u16string strFailedDownloads;  // "NAME: REASON" lines
    std::int64_t nFreeBytes = -1;
    // The captures the pass added, in record order.
    std::vector<ArrivedCapture> arrived;
    // The pass began with no records: the account's first, whose captures are all history.
    bool bFirstPass = false;
};

class CSyncStatus {
public:
    using Clock = std::function<QDateTime()>;
    explicit CSyncStatus(Clock clock = &QDateTime::currentDateTime) : m_clock(std::move(clock)) {}

    // Runs after every change of what the status says.
    void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

    void PassStarted();
    // Captures stored so far of the new ones the pass's listing found; a
    // negative total: the listing is not known yet.
    void Progress(int nDone, int nTotal);
    void PassEnded(const SyncPassOutcome& outcome);
    void SetPaused(bool bPaused);
    // The desktop's word on the network; unknown is treated as reachable.
    void SetReachable(bool bReachable);
    // The keyring did not give the password: signed out until a pass completes.
    void SetKeyringSignedOut();

    SyncState State() const { return m_state; }
    SyncBadge Badge() const;
    // Whether the card offers "Sign in again".
    bool NeedsSignIn() const { return m_state == SyncState::SignedOut; }
    // The button's tooltip and accessible description ("Syncing 12 of 40").
    QString ShortText() const;
    // The card's status line, with the captures left out after it.
    QString DetailText() const;
    // "" when the latest pass downloaded everything it listed.
    QString NotDownloadedText() const;
    const std::u16string& NotDownloadedDetail() const { return m_strFailedDownloads; }
    std::optional<QDateTime> LastSynced() const { return m_lastSynced; }
    std::optional<QDateTime> OfflineSince() const { return m_offlineSince; }

    // The state a failure kind of a finished pass leads to.
    static SyncState StateOf(int nFailureKind);

private:
    void Update();
    // "14:02" today, "12/11 14:02" on another day.
    QString TimeText(const QDateTime& when) const;

    Clock m_clock;
    SyncState m_state = SyncState::NotSynced;
    // What the last finished pass said, shown again after a pause or a pass.
    SyncState m_settled = SyncState::NotSynced;
    bool m_bPaused = false;
    bool m_bRunning = false;
    bool m_bKeyringSignedOut = false;
    bool m_bUnreachable = false;
    int m_nDone = 0;
    int m_nTotal = -1;
    std::optional<QDateTime> m_lastSynced;
    std::optional<QDateTime> m_offlineSince;
    std::u16string m_strFailure;
    std::int64_t m_nFreeBytes = -1;
    int m_nFailedDownloads = 0;
    std::u16string m_strFailedDownloads;
    std::function<void()> m_onChanged;
};
