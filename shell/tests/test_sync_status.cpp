/*
 * Checks CSyncStatus, which holds the state, badge and texts shown for sync. A pass's start,
 * progress and outcome decide the settled state, while pause and reachability lie over that state
 * without changing it. The clock is injected and the strings are set to English in SetUp, so the
 * expected texts can name exact times. Outcome builds the pass results fed in, and most cases
 * check State, Badge and text together.
 */
#include <QDateTime>
#include <gtest/gtest.h>

#include "shell/sync_status.h"
#include "uikit/ui_strings.h"
#include <tidewell/tidewell.h>

namespace {

// The fixed time the clock starts at; texts below read it as 12:00.
const QDateTime kNoon(QDate(2026, 12, 13), QTime(12, 0));

// A clock the test moves by hand.
struct Clock {
    QDateTime now = kNoon;
    // Hands out a lambda that reads now at each call, so moving clock.now later changes what every
    // status built from it sees.
    CSyncStatus::Clock Get() {
        return [this] { return now; };
    }
};

SyncPassOutcome Outcome(int nKind, std::u16string strFailure = {}) {
    SyncPassOutcome outcome;
    outcome.nFailureKind = nKind;
    outcome.strFailure = std::move(strFailure);
    return outcome;
}

class SyncStatusTest : public ::testing::Test {
protected:
    void SetUp() override { SelectUiStrings(kLangEnglish); }
    Clock clock;
    // Built after clock, in declaration order, so the clock it captures already exists.
    CSyncStatus status{clock.Get()};
};

// Every state a finished pass can leave, reached from every settled state.
TEST_F(SyncStatusTest, PassOutcomeDecidesStateFromAnyState) {
    struct Case {
        int nKind;
        SyncState state;
        SyncBadge badge;
        const char* shortText;
    };
    const Case cases[] = {
        {kTidewellNoFailure, SyncState::UpToDate, SyncBadge::None, "Up to date, last synced 12:00"},
        {kTidewellUnreachable, SyncState::Offline, SyncBadge::Grey, "Offline"},
        {kTidewellCredentialsRefused, SyncState::SignedOut, SyncBadge::Red, "Signed out"},
        {kTidewellCertificateUntrusted, SyncState::CertificateUntrusted, SyncBadge::Red,
         "Certificate not trusted"},
        {kTidewellServiceError, SyncState::ServiceError, SyncBadge::Red, "Service error"},
        {kTidewellDiskFull, SyncState::DiskFull, SyncBadge::Red, "Disk almost full"},
        {kTidewellLocalError, SyncState::Failed, SyncBadge::Red, "Sync failed"},
    };
    // Each of the seven outcomes is reached from each of the seven, 49 pairs, to show the new
    // state never depends on the old one. In between, a running pass always reads Syncing with no
    // badge.
    for (const Case& from : cases) {
        for (const Case& to : cases) {
            CSyncStatus s(clock.Get());
            s.PassStarted();
            s.PassEnded(Outcome(from.nKind));
            s.PassStarted();
            EXPECT_EQ(s.State(), SyncState::Syncing);
            EXPECT_EQ(s.Badge(), SyncBadge::None);
            s.PassEnded(Outcome(to.nKind));
            EXPECT_EQ(s.State(), to.state) << from.nKind << " -> " << to.nKind;
            EXPECT_EQ(s.Badge(), to.badge) << from.nKind << " -> " << to.nKind;
            EXPECT_EQ(s.ShortText().toStdString(), to.shortText);
            // NeedsSignIn follows the state: true only for SignedOut.
            EXPECT_EQ(s.NeedsSignIn(), to.state == SyncState::SignedOut);
        }
    }
}

// A stopped pass, and one that found the folder held by another process's pass, say nothing
// about the account: no failure banner, the state stays.
TEST_F(SyncStatusTest, StoppedOrBusyPassKeepsWhatTheLastPassSaid) {
    for (const int kind : {kTidewellStopped, kTidewellFolderBusy}) {
        CSyncStatus s{clock.Get()};
        EXPECT_EQ(s.State(), SyncState::NotSynced);
        s.PassStarted();
        // From the fresh NotSynced, then after a refusal and after a success, the stopped or busy
        // pass leaves the state as it found it.
        s.PassEnded(Outcome(kind));
        EXPECT_EQ(s.State(), SyncState::NotSynced) << kind;

        s.PassStarted();
        s.PassEnded(Outcome(kTidewellCredentialsRefused));
        s.PassStarted();
        s.PassEnded(Outcome(kind));
        EXPECT_EQ(s.State(), SyncState::SignedOut) << kind;
        s.PassStarted();
        s.PassEnded(Outcome(kTidewellNoFailure));
        s.PassStarted();
        s.PassEnded(Outcome(kind));
        EXPECT_EQ(s.State(), SyncState::UpToDate) << kind;
        EXPECT_EQ(s.Badge(), SyncBadge::None) << kind;
    }
}

TEST_F(SyncStatusTest, SyncingCountsOnceTheListingIsKnown) {
    status.PassStarted();
    EXPECT_EQ(status.ShortText().toStdString(), "Syncing");
    // A total of -1 means the listing is not known yet, so no count is shown.
    status.Progress(0, -1);
    EXPECT_EQ(status.ShortText().toStdString(), "Syncing");
    // The count shown is the entry in progress, done + 1: 11 finished of 40 reads 12 of 40, while
    // 40 of 40 stays 40 and not 41.
    status.Progress(11, 40);
    EXPECT_EQ(status.ShortText().toStdString(), "Syncing 12 of 40");
    status.Progress(40, 40);
    EXPECT_EQ(status.ShortText().toStdString(), "Syncing 40 of 40");
    // Nothing new: no count to give.
    status.Progress(0, 0);
    EXPECT_EQ(status.ShortText().toStdString(), "Syncing");
    status.PassEnded(Outcome(kTidewellNoFailure));
    // Counts after the pass are stale and ignored.
    status.Progress(3, 9);
    EXPECT_EQ(status.State(), SyncState::UpToDate);
}

TEST_F(SyncStatusTest, LastSyncedIsTheLastCompletedPass) {
    status.PassStarted();
    status.PassEnded(Outcome(kTidewellNoFailure));
    // The clock moves 2 hours 2 minutes to 14:02, yet the up-to-date detail still names the noon
    // pass.
    clock.now = kNoon.addSecs(2 * 3600 + 120);
    EXPECT_EQ(status.DetailText().toStdString(), "Up to date · last synced 12:00");
    status.PassStarted();
    status.PassEnded(Outcome(kTidewellUnreachable));
    ASSERT_TRUE(status.LastSynced());
    // The unreachable pass leaves LastSynced at noon; only a completed pass moves it.
    EXPECT_EQ(*status.LastSynced(), kNoon);
    EXPECT_EQ(status.DetailText().toStdString(),
              "Offline since 14:02 — will sync when the service can be reached");
    // Still offline a pass later: since when it went, not the latest try.
    clock.now = kNoon.addSecs(3 * 3600);
    status.PassStarted();
    status.PassEnded(Outcome(kTidewellUnreachable));
    EXPECT_EQ(status.DetailText().toStdString(),
              "Offline since 14:02 — will sync when the service can be reached");
    status.PassStarted();
    status.PassEnded(Outcome(kTidewellNoFailure));
    // The completed pass at 15:00 ends the offline spell and becomes the last sync that the
    // next-day text below reports.
    EXPECT_FALSE(status.OfflineSince());
    // Another day shows its date.
    clock.now = kNoon.addDays(1);
    EXPECT_EQ(status.ShortText().toStdString(), "Up to date, last synced 12/13 15:00");
}

TEST_F(SyncStatusTest, DetailsNameTheReason) {
    // PassEnded also works with no PassStarted before it; the outcome's strFailure is appended to
    // the service-error detail.
    status.PassEnded(Outcome(kTidewellServiceError, u"listing failed: HTTP 503"));
    EXPECT_EQ(status.DetailText().toStdString(),
              "The service answered with an error: listing failed: HTTP 503");
    SyncPassOutcome full = Outcome(kTidewellDiskFull);
    // 150 × 1024 × 1024 + 5 bytes reads as 150 MB: a megabyte here is 1 048 576 bytes and the 5
    // leftover bytes do not show.
    full.nFreeBytes = 150 * 1024 * 1024 + 5;
    status.PassEnded(full);
    EXPECT_EQ(status.DetailText().toStdString(),
              "Disk almost full: downloads paused (150 MB free)");
    status.PassEnded(Outcome(kTidewellCredentialsRefused));
    EXPECT_EQ(status.DetailText().toStdString(), "Signed out — the service refused the password");
}

TEST_F(SyncStatusTest, CapturesLeftOutStandBesideAnyState) {
    SyncPassOutcome outcome = Outcome(kTidewellNoFailure);
    // Failed downloads are reported beside the state, not as one: the pass still reads UpToDate.
    outcome.nFailedDownloads = 1;
    outcome.strFailedDownloads = u"a.jpg: download failed: HTTP 500\n";
    status.PassEnded(outcome);
    EXPECT_EQ(status.State(), SyncState::UpToDate);
    // One failure is worded in the singular and three in the plural; the detail is the outcome's
    // text as given.
    EXPECT_EQ(status.NotDownloadedText().toStdString(), "1 capture could not be downloaded");
    EXPECT_EQ(status.NotDownloadedDetail(), u"a.jpg: download failed: HTTP 500\n");
    outcome.nFailedDownloads = 3;
    status.PassEnded(outcome);
    EXPECT_EQ(status.NotDownloadedText().toStdString(), "3 captures could not be downloaded");
    // A pass with no failed downloads clears the notice, so it always reflects the latest pass.
    status.PassEnded(Outcome(kTidewellNoFailure));
    EXPECT_TRUE(status.NotDownloadedText().isEmpty());
}

// Pause and the network's word lie over the settled state and give it back.
TEST_F(SyncStatusTest, PauseAndReachabilityOverlay) {
    status.PassEnded(Outcome(kTidewellCertificateUntrusted));
    // Reachability going down shows Offline with a grey badge over CertificateUntrusted, which
    // stays underneath.
    status.SetReachable(false);
    EXPECT_EQ(status.State(), SyncState::Offline);
    EXPECT_EQ(status.Badge(), SyncBadge::Grey);
    status.SetPaused(true);
    EXPECT_EQ(status.State(), SyncState::Paused);
    EXPECT_EQ(status.Badge(), SyncBadge::Paused);
    status.PassStarted();
    // Pause covers even a running pass; unpausing shows Syncing, which in turn covers the offline
    // overlay.
    EXPECT_EQ(status.State(), SyncState::Paused);
    status.SetPaused(false);
    EXPECT_EQ(status.State(), SyncState::Syncing);
    status.PassEnded(Outcome(kTidewellStopped));
    // A stopped pass brings no news, so the offline overlay shows again, and the network's return
    // uncovers the untrusted certificate.
    EXPECT_EQ(status.State(), SyncState::Offline);
    status.SetReachable(true);
    EXPECT_EQ(status.State(), SyncState::CertificateUntrusted);
    EXPECT_FALSE(status.OfflineSince());
}

TEST_F(SyncStatusTest, AKeyringThatGaveNoPasswordSignsOutUntilAPassSignsIn) {
    status.SetKeyringSignedOut();
    EXPECT_EQ(status.State(), SyncState::SignedOut);
    EXPECT_TRUE(status.NeedsSignIn());
    EXPECT_EQ(status.DetailText().toStdString(),
              "Signed out — the keyring did not give the password");
    // It stands while passes are refused; once one got further, a refusal is the service's.
    status.PassEnded(Outcome(kTidewellCredentialsRefused));
    // A refusal straight after keeps the keyring reason.
    EXPECT_EQ(status.DetailText().toStdString(),
              "Signed out — the keyring did not give the password");
    status.PassEnded(Outcome(kTidewellUnreachable));
    // The unreachable outcome between them ends the keyring reason, so this refusal is reported as
    // the service's.
    status.PassEnded(Outcome(kTidewellCredentialsRefused));
    EXPECT_EQ(status.DetailText().toStdString(), "Signed out — the service refused the password");
}

TEST_F(SyncStatusTest, EveryChangeIsTold) {
    int nChanges = 0;
    status.SetOnChanged([&] { ++nChanges; });
    status.PassStarted();
    status.Progress(1, 2);
    // The same counts give the same words and tell nothing, so four of the five calls notify.
    status.Progress(1, 2);  // the same words
    status.PassEnded(Outcome(kTidewellNoFailure));
    status.SetPaused(true);
    EXPECT_EQ(nChanges, 4);
}

TEST_F(SyncStatusTest, TextsInEveryLanguage) {
    status.PassEnded(Outcome(kTidewellUnreachable));
    for (int lang : {kLangTraditional, kLangSimplified, kLangEnglish}) {
        SelectUiStrings(lang);
        EXPECT_FALSE(status.ShortText().isEmpty());
        // Each language's detail names the offline time from the clock, still noon.
        EXPECT_TRUE(status.DetailText().contains(QStringLiteral("12:00"))) << lang;
    }
}

}  // namespace
