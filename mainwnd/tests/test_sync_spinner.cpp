// The sync button's turn: it keeps turning while a pass runs and stops only
// upright, after the pass has ended.
#include <gtest/gtest.h>

#include "mainwnd/sync_spinner.h"

namespace {

struct SpinCase {
    const char* name;
    int ticksSyncing;  // ticks while the pass runs
    int ticksToStop;   // further ticks until the icon stops
    int startAngle;    // where the icon stands when this pass begins
};

class SpinnerTest : public testing::TestWithParam<SpinCase> {};

TEST_P(SpinnerTest, StopsAtAFullTurnOnlyAfterThePass) {
    const SpinCase& c = GetParam();
    CSyncSpinner spinner;
    // Ticks of a running pass bring the icon to its start angle.
    spinner.Start();
    for (int a = 0; a < c.startAngle; a += CSyncSpinner::kStepDegrees)
        ASSERT_FALSE(spinner.Tick(true));
    for (int i = 0; i < c.ticksSyncing; ++i) {
        ASSERT_FALSE(spinner.Tick(true)) << "stopped while the pass ran, tick " << i;
        ASSERT_TRUE(spinner.IsSpinning());
        ASSERT_GT(spinner.Angle(), 0);
        ASSERT_LE(spinner.Angle(), 360);
    }
    int ticks = 0;
    while (!spinner.Tick(false)) {
        ASSERT_LT(++ticks, 100) << "never stopped";
    }
    ++ticks;
    EXPECT_EQ(ticks, c.ticksToStop);
    EXPECT_EQ(spinner.Angle() % 360, 0);
    EXPECT_FALSE(spinner.IsSpinning());
}

INSTANTIATE_TEST_SUITE_P(Passes, SpinnerTest,
                         testing::Values(
                             // A pass over before the first tick still makes one whole turn.
                             SpinCase{"EndedAtOnce", 0, 72, 0},
                             // Ended at 50 degrees: on to 360.
                             SpinCase{"EndedEarly", 10, 62, 0},
                             // Passing 360 while the pass runs does not stop it; 360 + 5 is 5.
                             SpinCase{"RanPastAFullTurn", 80, 64, 0},
                             // Ended exactly upright (72 ticks = 360): it still turns once more,
                             // the check comes after the step.
                             SpinCase{"EndedUpright", 72, 72, 0},
                             // A second pass starting where the first stopped (360).
                             SpinCase{"SecondPass", 3, 69, 360}),
                         [](const testing::TestParamInfo<SpinCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Spinner, AngleWrapsAbove360) {
    CSyncSpinner spinner;
    spinner.Start();
    for (int i = 0; i < 73; ++i) spinner.Tick(true);
    EXPECT_EQ(spinner.Angle(), 5);
}

}  // namespace
