// The main window's arithmetic without a screen: where the window, its
// buttons, its panel and its drop shadow go, and the steps of its slide.
#include <QSize>
#include <gtest/gtest.h>

#include "mainwnd/main_layout.h"
#include "mainwnd/show_animation.h"

namespace {

// The expected x of each header button for window width cx. Close and minimise sit on row y 6, and
// the other three on row y 40.
struct ButtonCase {
    int cx;
    bool wide;
    int close, minimise, displayMode, sync, account;
};

class ButtonPositionsTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonPositionsTest, FollowTheRightEdge) {
    const ButtonCase& c = GetParam();
    const HeaderButtonPositions at =
        CMainLayout::ButtonPositions(c.cx, c.wide, HeaderButtonWidths{});
    EXPECT_EQ(at.ptClose, QPoint(c.close, 6));
    EXPECT_EQ(at.ptMinimise, QPoint(c.minimise, 6));
    EXPECT_EQ(at.ptDisplayMode, QPoint(c.displayMode, 40));
    EXPECT_EQ(at.ptSync, QPoint(c.sync, 40));
    EXPECT_EQ(at.ptAccount, QPoint(c.account, 40));
}

// With default widths at cx 215, close is 215 − 25 − 6 = 184 and minimise 159. Account is 215 − 35
// − 35 − 13 = 132 and display mode 215 − 35 − 35 − 35 − 20 = 90.
INSTANTIATE_TEST_SUITE_P(BothModes, ButtonPositionsTest,
                         testing::Values(ButtonCase{215, false, 184, 159, 90, 174, 132},
                                         // Wide: close cx − 41, minimise cx − 66, sync cx − 51,
                                         // account cx − 93, display mode cx − 135.
                                         ButtonCase{1536, true, 1495, 1470, 1401, 1485, 1443},
                                         ButtonCase{1100, true, 1059, 1034, 965, 1049, 1007}));

// Widening close to 30 moves close and minimise left by 5. Widening sync to 40 moves account and
// display mode left by 5 as well, because each button is placed after the widths of those to its
// right.
TEST(MainLayout, ButtonsMoveWithTheirPictureWidths) {
    HeaderButtonWidths w;
    w.nClose = 30;
    w.nSync = 40;
    const HeaderButtonPositions at = CMainLayout::ButtonPositions(215, false, w);
    EXPECT_EQ(at.ptClose.x(), 215 - 30 - 6);
    EXPECT_EQ(at.ptMinimise.x(), 215 - 25 - 30 - 6);
    EXPECT_EQ(at.ptAccount.x(), 215 - 35 - 40 - 13);
    EXPECT_EQ(at.ptDisplayMode.x(), 215 - 35 - 35 - 40 - 20);
}

// The panel starts at (10, 90). Its width is cx − 19 (215 gives 196) and its height is cy − 100
// (967 gives 867).
TEST(MainLayout, PanelFillsTheWindowBelowTheHeader) {
    EXPECT_EQ(CMainLayout::PanelRect(215, 967), QRect(10, 90, 196, 867));
    EXPECT_EQ(CMainLayout::PanelRect(1536, 967), QRect(10, 90, 1517, 867));
}

struct WindowCase {
    QSize workArea;
    bool wide;
    QRect expected;
};

class WindowRectTest : public testing::TestWithParam<WindowCase> {};

// Each fractional position and size is truncated, not rounded, as the worked numbers in the cases
// show.
TEST_P(WindowRectTest, TruncatesLikeTheDesign) {
    const WindowCase& c = GetParam();
    EXPECT_EQ(CMainLayout::WindowRect(c.workArea, c.wide), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreas, WindowRectTest,
    testing::Values(WindowCase{{1920, 1040}, false, QRect(1657, 36, 215, 967)},
                    WindowCase{{1920, 1040}, true, QRect(192, 36, 1536, 967)},
                    // 1366 × 728: h = 677 (677.04), y = 25 (25.5); narrow x =
                    // 1366 − (1366 − 1092) / 8 − 215 = 1117; wide w = 1092 (1092.8).
                    WindowCase{{1366, 728}, false, QRect(1117, 25, 215, 677)},
                    WindowCase{{1366, 728}, true, QRect(137, 25, 1092, 677)}));

TEST(MainLayout, WindowIgnoresTheWorkAreaOrigin) {
    // Only the size counts; a work area beside a left panel gives the same place.
    EXPECT_EQ(CMainLayout::WindowRect(QRect(70, 30, 1920, 1040).size(), false),
              QRect(1657, 36, 215, 967));
}

struct ShadowCase {
    QRect window;
    bool wide;
    QRect expected;
};

class ShadowRectTest : public testing::TestWithParam<ShadowCase> {};

// The shadow picture is scaled by the window's size against the picture's own window size. Its
// left offset scales by the same factor, and every result is truncated.
TEST_P(ShadowRectTest, ScalesTheShadowPicture) {
    const ShadowCase& c = GetParam();
    EXPECT_EQ(CMainLayout::ShadowRect(c.window, c.wide), c.expected);
}

INSTANTIATE_TEST_SUITE_P(BothModes, ShadowRectTest,
                         testing::Values(
                             // sx = 215 / 220, sy = 967 / 688: 239.43 × 997.92, x = 1654 − 12.70.
                             ShadowCase{QRect(1654, 36, 215, 967), false,
                                        QRect(1641, 36, 239, 997)},
                             // sx = 1536 / 1100: 1577.89 wide, x = 189 − 18.15.
                             ShadowCase{QRect(189, 36, 1536, 967), true, QRect(170, 36, 1577, 997)},
                             // The shadow pictures' own window sizes give the pictures unscaled.
                             ShadowCase{QRect(100, 0, 220, 688), false, QRect(87, 0, 245, 710)},
                             ShadowCase{QRect(100, 0, 1100, 688), true, QRect(87, 0, 1130, 710)},
                             // Truncation goes toward zero left of the screen's origin as well.
                             ShadowCase{QRect(5, 0, 215, 967), false, QRect(-7, 0, 239, 997)}));

// The slide starts at 1690, 33 right of the layout's x of 1657. Six steps of −6 end at 1654, the
// shown x, while alpha rises from 0 to 100 in steps of 20.
TEST(ShowAnimation, ShowingSlidesLeftWhileFadingIn) {
    const std::vector<AnimationStep> expected = {{-6, 0},  {-6, 20}, {-6, 40},
                                                 {-6, 60}, {-6, 80}, {-6, 100}};
    EXPECT_EQ(CShowAnimation::Steps(true), expected);
    const QRect window(1657, 36, 215, 967);
    EXPECT_EQ(CShowAnimation::StartPoint(window, true), QPoint(1690, 36));
    EXPECT_EQ(CShowAnimation::ShownRect(window), QRect(1654, 36, 215, 967));
}

// Hiding starts where the window already stands. It moves +6 per step while alpha falls from 99 to
// 0 in steps of 20.
TEST(ShowAnimation, HidingSlidesRightWhileFadingOut) {
    const std::vector<AnimationStep> expected = {{6, 99}, {6, 79}, {6, 59},
                                                 {6, 39}, {6, 19}, {6, 0}};
    EXPECT_EQ(CShowAnimation::Steps(false), expected);
    EXPECT_EQ(CShowAnimation::StartPoint(QRect(189, 36, 1536, 967), false), QPoint(189, 36));
}

// The single reduced-motion step carries the whole sum of the normal steps, −36 when showing and
// +36 when hiding. It jumps straight to the final alpha, 100 or 0.
TEST(ShowAnimation, WithReducedMotionOneStepMakesTheWholeMove) {
    for (const bool bShow : {true, false}) {
        int dx = 0;
        for (const AnimationStep& step : CShowAnimation::Steps(bShow)) dx += step.nDx;
        const std::vector<AnimationStep> expected = {{dx, bShow ? 100 : 0}};
        EXPECT_EQ(CShowAnimation::Steps(bShow, true), expected) << bShow;
    }
}

}  // namespace
