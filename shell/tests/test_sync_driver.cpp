/*
 * Checks CSyncDriver as the shell sees it. The tests feed it ticks, button presses, reachability,
 * wake, pause and the two ends of a pass. They then count how often it asks for a pass and read
 * the state its Status() reports. Rig stands in for the worker, both clocks and the random source,
 * so time only moves and a pass only counts as run when a test does it by hand.
 */
#include <QDateTime>
#include <gtest/gtest.h>

#include "shell/sync_driver.h"
#include "uikit/ui_strings.h"
#include <tidewell/tidewell.h>

namespace {

// One minute in milliseconds, the unit of nowMs and of the retry timer's interval.
constexpr std::int64_t kMin = 60'000;

// A driver whose clock, randomness, worker and progress the test holds.
struct Rig {
    // What the driver's millisecond clock returns; nothing moves it but the tests.
    std::int64_t nowMs = 0;
    // Each time the driver asks for a pass; this count is the tests' only view of that decision.
    int requests = 0;
    int done = 0;
    int total = -1;
    // The callbacks, in order, ask for a pass, report progress, read the millisecond clock, draw a
    // random number and read the wall clock. The fixed draw of 0.5 stretches every back-off wait
    // to 110% of its step, as the intervals below check.
    CSyncDriver driver{{
        [this] { ++requests; },
        [this](int* pnDone, int* pnTotal) {
            *pnDone = done;
            *pnTotal = total;
            return true;
        },
        [this] { return nowMs; },
        [] { return 0.5; },
        [] { return QDateTime(QDate(2026, 12, 13), QTime(14, 2)); },
    }};

    // Runs both ends of a pass with no work between, so nKind alone decides what the driver makes
    // of it.
    void Pass(int nKind) {
        driver.OnPassStarted();
        SyncPassOutcome outcome;
        outcome.nFailureKind = nKind;
        driver.OnPassEnded(outcome);
    }
};

TEST(SyncDriverTest, TicksAndButtonAfterFailures) {
    Rig rig;
    rig.driver.OnTick();
    EXPECT_EQ(rig.requests, 1);

    rig.Pass(kTidewellUnreachable);
    // The wait ends by its own timer, not at the next whole minute.
    ASSERT_TRUE(rig.driver.RetryTimer().isActive());
    // 60 000 × 110 / 100 = 66 000 ms: the first one-minute step stretched by the 0.5 draw.
    EXPECT_EQ(rig.driver.RetryTimer().interval(), kMin * 110 / 100);
    rig.nowMs = kMin;
    // A tick at 60 000 ms still falls inside the 66 000 ms wait, so it asks for nothing, while the
    // button below ignores the wait.
    rig.driver.OnTick();
    EXPECT_EQ(rig.requests, 1);
    rig.driver.OnButton();
    EXPECT_EQ(rig.requests, 2);
    rig.Pass(kTidewellUnreachable);
    EXPECT_EQ(rig.driver.RetryTimer().interval(), 2 * kMin * 110 / 100);
    rig.nowMs += 2 * kMin * 110 / 100;
    // The braces build the timer's private-signal argument, so the test fires the 132 000 ms
    // timeout at once instead of waiting for it.
    emit rig.driver.RetryTimer().timeout({});
    EXPECT_EQ(rig.requests, 3);

    rig.Pass(kTidewellNoFailure);
    EXPECT_FALSE(rig.driver.RetryTimer().isActive());
    rig.driver.OnTick();
    EXPECT_EQ(rig.requests, 4);
    EXPECT_EQ(rig.driver.Status().State(), SyncState::UpToDate);
}

TEST(SyncDriverTest, NetworkAndWake) {
    Rig rig;
    rig.driver.OnReachability(false);
    EXPECT_EQ(rig.driver.Status().State(), SyncState::Offline);
    // While offline neither a tick nor a wake asks; the network's return asks once by itself.
    rig.driver.OnTick();
    rig.driver.OnWake();
    EXPECT_EQ(rig.requests, 0);
    rig.driver.OnReachability(true);
    EXPECT_EQ(rig.requests, 1);
    rig.driver.OnWake();
    EXPECT_EQ(rig.requests, 2);
}

TEST(SyncDriverTest, PausedNothingAsksForAPassAndResumingDoesAtOnce) {
    Rig rig;
    rig.Pass(kTidewellServiceError);
    rig.driver.SetPaused(true);
    EXPECT_TRUE(rig.driver.Paused());
    EXPECT_EQ(rig.driver.Status().State(), SyncState::Paused);
    EXPECT_EQ(rig.driver.Status().Badge(), SyncBadge::Paused);
    // A hundred minutes is past any back-off, so only the pause can be holding back every trigger
    // below.
    rig.nowMs = 100 * kMin;
    rig.driver.OnTick();
    emit rig.driver.RetryTimer().timeout({});
    rig.driver.OnWake();
    rig.driver.OnButton();
    rig.driver.OnRequest();
    rig.driver.OnReachability(false);
    rig.driver.OnReachability(true);
    EXPECT_EQ(rig.requests, 0);

    rig.driver.SetPaused(false);
    EXPECT_EQ(rig.requests, 1);
    // What the last pass said comes back.
    EXPECT_EQ(rig.driver.Status().State(), SyncState::ServiceError);
    rig.driver.OnRequest();
    EXPECT_EQ(rig.requests, 2);
}

TEST(SyncDriverTest, ProgressOnlyWhileAPassRuns) {
    SelectUiStrings(kLangEnglish);
    Rig rig;
    rig.done = 2;
    rig.total = 5;
    // With no pass started the poll leaves NotSynced. During a pass, 2 done of 5 reads as entry 3
    // of 5, the one in progress.
    rig.driver.PollProgress();
    EXPECT_EQ(rig.driver.Status().State(), SyncState::NotSynced);
    rig.driver.OnPassStarted();
    rig.driver.PollProgress();
    EXPECT_EQ(rig.driver.Status().ShortText().toStdString(), "Syncing 3 of 5");
}

}  // namespace
