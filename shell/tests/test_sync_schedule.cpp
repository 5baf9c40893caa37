/*
 * Checks CSyncSchedule alone. It takes each pass's failure kind and end time, counts consecutive
 * failures of one kind and turns that count into a jittered wait. For each trigger (tick, button,
 * request, wake, reachability, pause) it answers whether a pass should start now. The random
 * source is injected, so each test pins the jitter to known draws.
 */
#include <vector>

#include <gtest/gtest.h>

#include "shell/sync_schedule.h"
#include <tidewell/tidewell.h>

namespace {

constexpr std::int64_t kMin = 60'000;

TEST(SyncScheduleTest, BackOffDoublesToFifteenMinutesWithinJitter) {
    for (double jitter : {0.0, 0.5, 0.999}) {
        CSyncSchedule schedule([&] { return jitter; });
        std::int64_t now = 0;
        // The minutes of each wait before jitter: doubling from one and capped at fifteen.
        const std::int64_t steps[] = {1, 2, 4, 8, 15, 15, 15};
        for (std::int64_t minutes : steps) {
            schedule.OnPassEnded(kTidewellUnreachable, now);
            const std::int64_t wait = schedule.WaitMs();
            EXPECT_GE(wait, minutes * kMin);
            // The upper bound is 20% above the step, the most a draw just under 1 adds; at the
            // fifteen-minute cap that is 18 minutes.
            EXPECT_LE(wait, minutes * kMin * 120 / 100);
            // One millisecond early is not due and exactly at the end is, so the wait is counted
            // from the time the failing pass ended.
            EXPECT_FALSE(schedule.OnTick(now + wait - 1)) << minutes;
            EXPECT_TRUE(schedule.OnTick(now + wait)) << minutes;
            now += wait;
        }
    }
}

TEST(SyncScheduleTest, JitterFromTheRandomSource) {
    std::vector<double> draws = {0.0, 1.0 - 1e-9};
    size_t next = 0;
    CSyncSchedule schedule([&] { return draws[next++ % draws.size()]; });
    schedule.OnPassEnded(kTidewellServiceError, 0);
    // A draw of 0.0 adds nothing, so the first failure waits exactly 60 000 ms.
    EXPECT_EQ(schedule.WaitMs(), kMin);
    schedule.OnPassEnded(kTidewellServiceError, 0);
    // The second failure with a draw just under 1 gives 2 minutes × 1.2 ≈ 144 000 ms; the
    // one-millisecond tolerance covers rounding.
    EXPECT_NEAR(double(schedule.WaitMs()), 2.4 * kMin, 1.0);
}

TEST(SyncScheduleTest, WhatResetsAndWhatCounts) {
    struct Case {
        const char* name;
        std::vector<int> kinds;
        int failures;
    };
    const Case cases[] = {
        {"same kind counts", {kTidewellUnreachable, kTidewellUnreachable}, 2},
        {"another kind starts over", {kTidewellUnreachable, kTidewellServiceError}, 1},
        {"a completed pass resets", {kTidewellServiceError, kTidewellNoFailure}, 0},
        {"a stopped pass is no news", {kTidewellServiceError, kTidewellStopped}, 1},
        {"a busy folder is no news", {kTidewellServiceError, kTidewellFolderBusy}, 1},
        {"a busy folder alone does not back off", {kTidewellFolderBusy}, 0},
        {"disk full retries next pass", {kTidewellServiceError, kTidewellDiskFull}, 0},
        {"refused password backs off", {kTidewellCredentialsRefused}, 1},
    };
    for (const Case& c : cases) {
        CSyncSchedule schedule([] { return 0.0; });
        for (int kind : c.kinds) schedule.OnPassEnded(kind, 0);
        EXPECT_EQ(schedule.Failures(), c.failures) << c.name;
        // With jitter 0 any counted failure sets a wait of at least a minute, so a tick at 1 ms is
        // due exactly when the count is zero.
        EXPECT_EQ(schedule.OnTick(1), c.failures == 0) << c.name;
    }
}

TEST(SyncScheduleTest, ButtonGoesThroughTheBackOff) {
    CSyncSchedule schedule([] { return 0.0; });
    for (int i = 0; i < 5; ++i) schedule.OnPassEnded(kTidewellUnreachable, 0);
    EXPECT_FALSE(schedule.OnTick(kMin));
    // The button starts a pass even inside a back-off.
    EXPECT_TRUE(schedule.OnButton());
}

TEST(SyncScheduleTest, NetworkAndSleep) {
    CSyncSchedule schedule([] { return 0.0; });
    // Reachability asks for a pass only on a change from down to up.
    EXPECT_FALSE(schedule.OnReachability(true));  // was never down
    EXPECT_FALSE(schedule.OnReachability(false));
    EXPECT_FALSE(schedule.OnTick(0));
    EXPECT_FALSE(schedule.OnWake());  // woke without a network
    schedule.OnPassEnded(kTidewellUnreachable, 0);
    // Coming back also clears the failure count, so the unreachable failure recorded while down
    // does not delay the next tick.
    EXPECT_TRUE(schedule.OnReachability(true));  // back: a pass at once
    EXPECT_EQ(schedule.Failures(), 0);
    EXPECT_TRUE(schedule.OnTick(1));

    schedule.OnPassEnded(kTidewellServiceError, 0);
    // Waking with the network up asks at once and leaves the next tick due despite the service
    // error just counted.
    EXPECT_TRUE(schedule.OnWake());
    EXPECT_TRUE(schedule.OnTick(1));
}

TEST(SyncScheduleTest, PauseHoldsEveryPassAndResumingStartsOne) {
    CSyncSchedule schedule([] { return 0.0; });
    for (int i = 0; i < 5; ++i) schedule.OnPassEnded(kTidewellServiceError, 0);
    // A request is not held back by five failures.
    EXPECT_TRUE(schedule.OnRequest());
    EXPECT_FALSE(schedule.SetPaused(true));
    EXPECT_TRUE(schedule.Paused());
    EXPECT_FALSE(schedule.OnTick(kMin * 100));
    EXPECT_FALSE(schedule.OnButton());
    EXPECT_FALSE(schedule.OnRequest());
    EXPECT_FALSE(schedule.OnWake());
    EXPECT_FALSE(schedule.OnReachability(false));
    EXPECT_FALSE(schedule.OnReachability(true));
    // SetPaused answers true only on a change that should start a pass: never for pausing, never
    // for a repeat.
    EXPECT_FALSE(schedule.SetPaused(true));  // no news
    // Resuming goes through the back-off as the button does.
    EXPECT_TRUE(schedule.SetPaused(false));
    EXPECT_FALSE(schedule.SetPaused(false));
    EXPECT_TRUE(schedule.OnButton());

    // Resumed while the network is down: the pass waits for its return.
    schedule.SetPaused(true);
    schedule.OnReachability(false);
    // Resuming while the network is down starts nothing; the pass comes when the network returns.
    EXPECT_FALSE(schedule.SetPaused(false));
    EXPECT_TRUE(schedule.OnReachability(true));
}

}  // namespace
