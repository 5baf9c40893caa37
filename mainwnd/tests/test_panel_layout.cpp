// The item panel's arithmetic without a screen: the grid in both modes, the
// first visible index and the drawn range, the scroll limits and every way
// of scrolling, the hit test at the cells' edges, the arrow keys, the drag
// threshold and where the action pads go.
#include <limits>
#include <optional>
#include <string>

#include <Qt>
#include <gtest/gtest.h>

#include "mainwnd/panel_layout.h"
#include <skin/scrollbar.h>

namespace {

// The main window's panel: 1536 − 19 pixels wide (wide mode) or 215 − 19
// (narrow), 967 − 100 high.
constexpr int kWideW = 1517;
constexpr int kNarrowW = 196;
constexpr int kPanelH = 867;

CPanelLayout Layout(int W, int H, int nCount, int nOffset, bool bWide) {
    CPanelLayout layout;
    layout.Compute(W, H, nCount, nOffset, bWide);
    return layout;
}

struct GridCase {
    const char* name;
    int W, H, count, offset;
    bool wide;
    int columns, visibleRows, totalRows, x0, first, drawnEnd;
    QPoint firstOrigin;
};

class GridTest : public testing::TestWithParam<GridCase> {};

TEST_P(GridTest, ColumnsRowsOriginAndDrawnRange) {
    const GridCase& c = GetParam();
    const CPanelLayout layout = Layout(c.W, c.H, c.count, c.offset, c.wide);
    EXPECT_EQ(layout.Columns(), c.columns);
    EXPECT_EQ(layout.VisibleRows(), c.visibleRows);
    EXPECT_EQ(layout.TotalRows(), c.totalRows);
    EXPECT_EQ(layout.X0(), c.x0);
    EXPECT_EQ(layout.FirstIndex(), c.first);
    EXPECT_EQ(layout.DrawnEnd(), c.drawnEnd);
    EXPECT_EQ(layout.CellOrigin(c.first), c.firstOrigin);
}

INSTANTIATE_TEST_SUITE_P(
    BothModes, GridTest,
    testing::Values(
        // The 196-pixel skin picture, drawn at origin + 1, covers the panel.
        GridCase{"Narrow196", kNarrowW, kPanelH, 30, 0, false, 1, 6, 30, -37, 0, 6, {-1, 3}},
        // x0 = (195 − 234 − 36) / 2 truncates to −37, not down to −38.
        GridCase{"Narrow195Truncates", 195, kPanelH, 30, 0, false, 1, 6, 30, -37, 0, 6, {-1, 3}},
        // Scrolled by 200 = 151 + 49: the top row is cut, one more is drawn.
        GridCase{"NarrowPartlyScrolled",
                 kNarrowW,
                 kPanelH,
                 30,
                 200,
                 false,
                 1,
                 6,
                 30,
                 -37,
                 1,
                 8,
                 {-1, -46}},
        GridCase{"Wide1517", kWideW, kPanelH, 100, 0, true, 7, 4, 15, 11, 0, 28, {14, 3}},
        // Two whole rows scrolled: no extra row.
        GridCase{
            "WideTwoRowsScrolled", kWideW, kPanelH, 100, 442, true, 7, 4, 15, 11, 14, 42, {14, 3}},
        GridCase{
            "WidePartlyScrolled", kWideW, kPanelH, 100, 450, true, 7, 4, 15, 11, 14, 49, {14, -5}},
        // The drawn range stops at the item count; 10 items make 2 rows.
        GridCase{"WideFewItems", kWideW, kPanelH, 10, 0, true, 7, 4, 2, 11, 0, 10, {14, 3}},
        GridCase{"Wide1081", 1081, kPanelH, 100, 0, true, 5, 4, 20, 6, 0, 20, {9, 3}},
        // The left margin counts from the second column on: 428 − 3 < 2 × 213.
        GridCase{"Wide428OneColumn", 428, kPanelH, 10, 0, true, 1, 4, 10, 106, 0, 4, {109, 3}},
        GridCase{"Wide429TwoColumns", 429, kPanelH, 10, 0, true, 2, 4, 5, 0, 0, 8, {3, 3}},
        // Narrower than one pitch still gives one column.
        GridCase{"WideNarrowerThanAPitch", 100, kPanelH, 3, 0, true, 1, 4, 3, -58, 0, 3, {-55, 3}},
        // A panel lower than its top margin still has one visible row.
        GridCase{"NarrowTwoPixelsHigh", kNarrowW, 2, 5, 0, false, 1, 1, 5, -37, 0, 1, {-1, 3}},
        GridCase{"Empty", kWideW, kPanelH, 0, 0, true, 7, 4, 0, 11, 0, 0, {14, 3}}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(PanelLayout, CellsFollowInRowsOfColumns) {
    const CPanelLayout wide = Layout(kWideW, kPanelH, 100, 450, true);
    // first = 14, offset 450 cuts 8 pixels off the top row.
    EXPECT_EQ(wide.CellOrigin(20), QPoint(14 + 6 * 213, -5));
    EXPECT_EQ(wide.CellOrigin(21), QPoint(14, -5 + 221));
    EXPECT_EQ(wide.CellOrigin(48), QPoint(14 + 6 * 213, -5 + 4 * 221));
    // A row above the first visible one lies one row pitch higher, in the
    // same column.
    EXPECT_EQ(wide.CellOrigin(13), QPoint(14 + 6 * 213, -5 - 221));

    const CPanelLayout narrow = Layout(kNarrowW, kPanelH, 30, 0, false);
    EXPECT_EQ(narrow.CellOrigin(5), QPoint(-1, 3 + 5 * 151));
}

// 100 items in 7 columns, 3 whole rows (21 items) per 867-pixel screen:
// item count − per screen = 79.
struct FirstIndexCase {
    int count;
    int wanted;
    int expected;
};

class SetFirstIndexTest : public testing::TestWithParam<FirstIndexCase> {};

TEST_P(SetFirstIndexTest, KeepsTheLastScreenFull) {
    const FirstIndexCase& c = GetParam();
    CPanelLayout layout = Layout(kWideW, kPanelH, c.count, 0, true);
    EXPECT_EQ(layout.SetFirstIndex(c.wanted), c.expected);
    EXPECT_EQ(layout.FirstIndex(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(WidePanel, SetFirstIndexTest,
                         testing::Values(FirstIndexCase{100, -5, 0}, FirstIndexCase{100, 0, 0},
                                         FirstIndexCase{100, 77, 77},
                                         // Exactly count − per screen is kept as it is.
                                         FirstIndexCase{100, 79, 79},
                                         // Past it: the smallest multiple of 7 not below 79.
                                         FirstIndexCase{100, 80, 84}, FirstIndexCase{100, 1000, 84},
                                         // 98 = 14 rows: 98 − 21 = 77 is a multiple already.
                                         FirstIndexCase{98, 90, 77},
                                         // Everything fits on one screen.
                                         FirstIndexCase{21, 14, 0}, FirstIndexCase{10, 7, 0}));

TEST(PanelLayout, ComputeSnapsAnOffsetPastTheEndToTheLastScreen) {
    // Offsets past the limit are not corrected by the layout itself: row 13
    // would start at item 91; SetFirstIndex takes the smallest multiple of 7
    // not below 100 − 21 = 79.
    const CPanelLayout layout = Layout(kWideW, kPanelH, 100, 13 * 221, true);
    EXPECT_EQ(layout.FirstIndex(), 84);
    EXPECT_EQ(layout.DrawnEnd(), 100);
    EXPECT_EQ(layout.CellOrigin(84), QPoint(14, 3));
}

struct OffsetCase {
    int W, count;
    bool wide;
    int wanted, expected;
};

class SetScrollOffsetTest : public testing::TestWithParam<OffsetCase> {};

TEST_P(SetScrollOffsetTest, StopsAtTheEnd) {
    const OffsetCase& c = GetParam();
    CPanelLayout layout = Layout(c.W, kPanelH, c.count, 0, c.wide);
    EXPECT_EQ(layout.SetScrollOffset(c.wanted), c.expected);
    EXPECT_EQ(layout.ScrollOffset(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    BothModes, SetScrollOffsetTest,
    testing::Values(
        // Wide, 15 rows: 15 × 221 − 867 = 2448.
        OffsetCase{kWideW, 100, true, -1, 0}, OffsetCase{kWideW, 100, true, 0, 0},
        OffsetCase{kWideW, 100, true, 2448, 2448}, OffsetCase{kWideW, 100, true, 2449, 2448},
        OffsetCase{kWideW, 100, true, 1 << 30, 2448},
        // Narrow, 30 rows: 30 × 151 − 867 = 3663.
        OffsetCase{kNarrowW, 30, false, 3663, 3663}, OffsetCase{kNarrowW, 30, false, 3664, 3663},
        // Fewer rows than fit: the limit is negative and the offset stays 0.
        OffsetCase{kWideW, 10, true, 100, 0}, OffsetCase{kNarrowW, 5, false, 100, 0},
        OffsetCase{kWideW, 0, true, 100, 0}));

TEST(PanelLayout, WheelDoesNothingWhenEverythingFits) {
    // 14 items are 2 rows = 442 pixels.
    CPanelLayout layout = Layout(kWideW, 442, 14, 0, true);
    EXPECT_EQ(layout.WheelOffset(-120, 442), std::nullopt);
    EXPECT_EQ(layout.WheelOffset(-120, 900), std::nullopt);
    EXPECT_EQ(layout.ScrollOffset(), 0);

    // One pixel lower and there is one pixel to scroll.
    layout = Layout(kWideW, 441, 14, 0, true);
    EXPECT_EQ(layout.WheelOffset(-120, 441), 1);

    layout = Layout(kWideW, kPanelH, 0, 0, true);
    EXPECT_EQ(layout.WheelOffset(-120, kPanelH), std::nullopt);
}

TEST(PanelLayout, WheelScrollsOneNotchBy120Pixels) {
    CPanelLayout layout = Layout(kWideW, kPanelH, 100, 0, true);
    // Towards the user scrolls down, away scrolls up; each from the last.
    EXPECT_EQ(layout.WheelOffset(-120, kPanelH), 120);
    EXPECT_EQ(layout.WheelOffset(-240, kPanelH), 360);
    EXPECT_EQ(layout.WheelOffset(120, kPanelH), 240);
    EXPECT_EQ(layout.WheelOffset(1000, kPanelH), 0);
    layout = Layout(kWideW, kPanelH, 100, 2400, true);
    EXPECT_EQ(layout.WheelOffset(-120, kPanelH), 2448);
    // A delta that would overflow an int is still only a far scroll.
    EXPECT_EQ(layout.WheelOffset(std::numeric_limits<int>::min(), kPanelH), 2448);
    EXPECT_EQ(layout.WheelOffset(std::numeric_limits<int>::max(), kPanelH), 0);
}

struct VScrollCase {
    int code, trackPos;
    std::optional<int> expected;
};

class VScrollTest : public testing::TestWithParam<VScrollCase> {};

TEST_P(VScrollTest, FromOffset1000) {
    const VScrollCase& c = GetParam();
    CPanelLayout layout = Layout(kWideW, kPanelH, 100, 1000, true);
    EXPECT_EQ(layout.VScrollOffset(c.code, c.trackPos), c.expected);
    EXPECT_EQ(layout.ScrollOffset(), c.expected.value_or(1000));
}

INSTANTIATE_TEST_SUITE_P(
    WidePanel, VScrollTest,
    testing::Values(VScrollCase{SB_LINEUP, 0, 999}, VScrollCase{SB_LINEDOWN, 0, 1001},
                    VScrollCase{SB_PAGEUP, 0, 779}, VScrollCase{SB_PAGEDOWN, 0, 1221},
                    VScrollCase{SB_THUMBTRACK, 500, 500}, VScrollCase{SB_THUMBTRACK, 99999, 2448},
                    VScrollCase{SB_THUMBTRACK, -3, 0},
                    // Left to the default handling.
                    VScrollCase{SB_THUMBPOSITION, 500, std::nullopt},
                    VScrollCase{SB_TOP, 0, std::nullopt}, VScrollCase{SB_BOTTOM, 0, std::nullopt},
                    VScrollCase{SB_ENDSCROLL, 0, std::nullopt}));

TEST(PanelLayout, ScrollBarStepsStopAtBothEnds) {
    CPanelLayout narrow = Layout(kNarrowW, kPanelH, 30, 0, false);
    EXPECT_EQ(narrow.VScrollOffset(SB_LINEUP, 0), 0);
    EXPECT_EQ(narrow.VScrollOffset(SB_PAGEDOWN, 0), 151);
    narrow = Layout(kNarrowW, kPanelH, 30, 3600, false);
    EXPECT_EQ(narrow.VScrollOffset(SB_PAGEDOWN, 0), 3663);
    EXPECT_EQ(narrow.VScrollOffset(SB_LINEDOWN, 0), 3663);
}

struct HitCase {
    const char* name;
    int W, count, offset;
    bool wide;
    QPoint pt;
    int expected;
};

class HitTestTest : public testing::TestWithParam<HitCase> {};

TEST_P(HitTestTest, PictureRectanglesOfTheDrawnItems) {
    const HitCase& c = GetParam();
    const CPanelLayout layout = Layout(c.W, kPanelH, c.count, c.offset, c.wide);
    EXPECT_EQ(layout.HitTest(c.pt), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    BothModes, HitTestTest,
    testing::Values(
        // Wide: item 0 at (14, 3), its picture (14, 3) to (224, 221) with
        // the right and bottom edges outside; item 1 at x = 227, item 7 at
        // y = 224.
        HitCase{"WideFirstPixel", kWideW, 100, 0, true, {14, 3}, 0},
        HitCase{"WideLastPixel", kWideW, 100, 0, true, {223, 220}, 0},
        HitCase{"WideLeftOfFirst", kWideW, 100, 0, true, {13, 3}, -1},
        HitCase{"WideAboveFirst", kWideW, 100, 0, true, {14, 2}, -1},
        HitCase{"WideColumnGap", kWideW, 100, 0, true, {224, 100}, -1},
        HitCase{"WideColumnGapEnd", kWideW, 100, 0, true, {226, 100}, -1},
        HitCase{"WideSecondColumn", kWideW, 100, 0, true, {227, 100}, 1},
        HitCase{"WideRowGap", kWideW, 100, 0, true, {100, 221}, -1},
        HitCase{"WideSecondRow", kWideW, 100, 0, true, {100, 224}, 7},
        HitCase{"WideLastColumnEdge", kWideW, 100, 0, true, {1292 + 209, 100}, 6},
        HitCase{"WideRightOfLastColumn", kWideW, 100, 0, true, {1292 + 210, 100}, -1},
        // Partly scrolled (first = 14, rows at y = −5, 216, ...).
        HitCase{"WideCutTopRow", kWideW, 100, 450, true, {14, 0}, 14},
        HitCase{"WideCutTopRowLastPixel", kWideW, 100, 450, true, {14, 212}, 14},
        HitCase{"WideCutTopRowGap", kWideW, 100, 450, true, {14, 213}, -1},
        HitCase{"WideBelowCutTopRow", kWideW, 100, 450, true, {14, 216}, 21},
        // A partly filled last row: item 9 is the last one.
        HitCase{"WideLastItem", kWideW, 10, 0, true, {227 + 213, 224}, 9},
        HitCase{"WideAfterLastItem", kWideW, 10, 0, true, {227 + 2 * 213, 224}, -1},
        HitCase{"WideEmpty", kWideW, 0, 0, true, {14, 3}, -1},
        // Narrow: item 0 at (−1, 3), its picture (0, 4) to (196, 150);
        // item 1 at y = 154, its picture from y = 155.
        HitCase{"NarrowFirstPixel", kNarrowW, 30, 0, false, {0, 4}, 0},
        HitCase{"NarrowLastPixel", kNarrowW, 30, 0, false, {195, 149}, 0},
        HitCase{"NarrowOriginIsOutside", kNarrowW, 30, 0, false, {0, 3}, -1},
        HitCase{"NarrowRowGapStart", kNarrowW, 30, 0, false, {0, 150}, -1},
        HitCase{"NarrowRowGapEnd", kNarrowW, 30, 0, false, {0, 154}, -1},
        HitCase{"NarrowSecondRow", kNarrowW, 30, 0, false, {0, 155}, 1},
        // The last drawn row, cut by the panel's bottom edge (y 758).
        HitCase{"NarrowCutBottomRow", kNarrowW, 30, 0, false, {10, 800}, 5},
        // Scrolled by 200 (first = 1 at y = −46): picture y −45 to 100.
        HitCase{"NarrowCutTopRow", kNarrowW, 30, 200, false, {10, 0}, 1},
        HitCase{"NarrowCutTopRowLastPixel", kNarrowW, 30, 200, false, {10, 100}, 1},
        HitCase{"NarrowCutTopRowGap", kNarrowW, 30, 200, false, {10, 101}, -1},
        HitCase{"NarrowBelowCutTopRow", kNarrowW, 30, 200, false, {10, 106}, 2}),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST(PanelLayout, HitTestSkipsItemsOutsideTheDrawnRange) {
    // Scrolled by exactly one row: item 0 lies one pitch above and is not
    // drawn, even where its picture would be.
    const CPanelLayout layout = Layout(kNarrowW, kPanelH, 30, 151, false);
    ASSERT_EQ(layout.FirstIndex(), 1);
    EXPECT_EQ(layout.HitTest(QPoint(10, -100)), -1);
    EXPECT_EQ(layout.HitTest(QPoint(10, 4)), 1);
}

struct ArrowCase {
    const char* name;
    int key, selected, count, columns, expected;
};

class ArrowTest : public testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowTest, Target) {
    const ArrowCase& c = GetParam();
    EXPECT_EQ(CPanelLayout::ArrowTarget(c.key, c.selected, c.count, c.columns), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, ArrowTest,
                         testing::Values(
                             // 10 items in 7 columns: 12 is past the end, 10 no multiple of 7.
                             ArrowCase{"DownToLastOf10", Qt::Key_Down, 5, 10, 7, 9},
                             // From inside the partly filled last row: sideways to the last item.
                             ArrowCase{"DownInLastRowOf10", Qt::Key_Down, 8, 10, 7, 9},
                             ArrowCase{"DownOnLastOf10", Qt::Key_Down, 9, 10, 7, 9},
                             ArrowCase{"DownInside10", Qt::Key_Down, 0, 10, 7, 7},
                             // 14 items: 19 is past the end and 14 is a multiple of 7.
                             ArrowCase{"DownPastEndOf14", Qt::Key_Down, 12, 14, 7, -1},
                             ArrowCase{"DownInside14", Qt::Key_Down, 6, 14, 7, 13},
                             ArrowCase{"UpFromTopRow", Qt::Key_Up, 3, 10, 7, -1},
                             ArrowCase{"UpFromLastItem", Qt::Key_Up, 9, 10, 7, 2},
                             ArrowCase{"LeftAtFirst", Qt::Key_Left, 0, 10, 7, -1},
                             ArrowCase{"Left", Qt::Key_Left, 5, 10, 7, 4},
                             // Left and right run on across row ends.
                             ArrowCase{"LeftToRowAbove", Qt::Key_Left, 7, 10, 7, 6},
                             ArrowCase{"RightToRowBelow", Qt::Key_Right, 6, 10, 7, 7},
                             ArrowCase{"RightAtLast", Qt::Key_Right, 9, 10, 7, -1},
                             // Nothing selected: the start is −1.
                             ArrowCase{"NoneRight", Qt::Key_Right, -1, 10, 7, 0},
                             ArrowCase{"NoneLeft", Qt::Key_Left, -1, 10, 7, -1},
                             ArrowCase{"NoneUp", Qt::Key_Up, -1, 10, 7, -1},
                             ArrowCase{"NoneDown", Qt::Key_Down, -1, 10, 7, 6},
                             ArrowCase{"NoneDownShortRow", Qt::Key_Down, -1, 3, 7, 2},
                             // Fewer than two items: nothing.
                             ArrowCase{"OneItem", Qt::Key_Right, -1, 1, 7, -1},
                             ArrowCase{"OneItemDown", Qt::Key_Down, -1, 1, 1, -1},
                             ArrowCase{"NoItems", Qt::Key_Down, -1, 0, 7, -1},
                             // Narrow, one column: every count is a multiple of 1.
                             ArrowCase{"NarrowDown", Qt::Key_Down, 3, 10, 1, 4},
                             ArrowCase{"NarrowDownAtEnd", Qt::Key_Down, 9, 10, 1, -1},
                             ArrowCase{"NarrowUpAtTop", Qt::Key_Up, 0, 10, 1, -1},
                             ArrowCase{"NotAnArrow", Qt::Key_Home, 3, 10, 7, -1}),
                         [](const testing::TestParamInfo<ArrowCase>& info) {
                             return std::string(info.param.name);
                         });

struct ScrollTargetCase {
    const char* name;
    int W, count, offset;
    bool wide;
    int target;
    std::optional<int> expected;
};

class ScrollForTargetTest : public testing::TestWithParam<ScrollTargetCase> {};

TEST_P(ScrollForTargetTest, BringsTheTargetIntoView) {
    const ScrollTargetCase& c = GetParam();
    CPanelLayout layout = Layout(c.W, kPanelH, c.count, c.offset, c.wide);
    EXPECT_EQ(layout.ScrollForTarget(c.target), c.expected);
    EXPECT_EQ(layout.ScrollOffset(), c.expected.value_or(c.offset));
}

INSTANTIATE_TEST_SUITE_P(
    BothModes, ScrollForTargetTest,
    testing::Values(
        // Wide, 867 pixels: 3 whole rows, 21 items per screen.
        ScrollTargetCase{"WideLastWholeRow", kWideW, 100, 0, true, 20, std::nullopt},
        // Row 3 is partly visible; it is scrolled to the top.
        ScrollTargetCase{"WidePartlyVisibleRow", kWideW, 100, 0, true, 21, 3 * 221},
        ScrollTargetCase{"WideAboveFirst", kWideW, 100, 663, true, 20, 2 * 221},
        ScrollTargetCase{"WideFirstOfScreen", kWideW, 100, 663, true, 21, std::nullopt},
        ScrollTargetCase{"WideBelowScreen", kWideW, 100, 663, true, 42, 6 * 221},
        // A cut top row still counts as in view.
        ScrollTargetCase{"WideCutTopRow", kWideW, 100, 450, true, 14, std::nullopt},
        // At the end (first = 77): row 14 at the top would pass the limit
        // 2448, which is where it stays.
        ScrollTargetCase{"WideLastRowAtTheEnd", kWideW, 100, 2448, true, 99, 2448},
        // Narrow, 5 whole rows per screen.
        ScrollTargetCase{"NarrowBelowScreen", kNarrowW, 30, 0, false, 5, 5 * 151},
        ScrollTargetCase{"NarrowInView", kNarrowW, 30, 0, false, 4, std::nullopt}),
    [](const testing::TestParamInfo<ScrollTargetCase>& info) {
        return std::string(info.param.name);
    });

TEST(PanelLayout, DragNeedsMoreThan20PixelsFromAPress) {
    struct Case {
        int pressY, y;
        bool starts;
    };
    const Case cases[] = {{100, 100, false},
                          {100, 120, false},
                          {100, 80, false},
                          {100, 121, true},
                          {100, 79, true},
                          // After a double-click the press point is cleared (y = 0).
                          {0, 500, false},
                          {0, -500, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(CPanelLayout::DragStarts(c.pressY, c.y), c.starts)
            << "press y " << c.pressY << ", move to y " << c.y;
    }
}

TEST(PanelLayout, DraggingMovesTheContentWithTheMouse) {
    CPanelLayout layout = Layout(kWideW, kPanelH, 100, 1000, true);
    EXPECT_EQ(layout.DragOffset(300, 250), 1050);  // mouse up: content up
    EXPECT_EQ(layout.DragOffset(250, 400), 900);
    EXPECT_EQ(layout.DragOffset(0, 5000), 0);
    EXPECT_EQ(layout.DragOffset(5000, 0), 2448);
}

// The main window on a screen: wide at (100, 50), 1229 × 900 (bottom edge
// 950, right edge 1329); narrow at (1600, 38), 215 × 1004 (bottom 1042).
const QRect kWideMain(100, 50, 1229, 900);
const QRect kNarrowMain(1600, 38, 215, 1004);

struct AnchorCase {
    const char* name;
    QPoint origin;
    bool wide;
    QPoint expected;
};

class PadAnchorTest : public testing::TestWithParam<AnchorCase> {};

TEST_P(PadAnchorTest, Anchor) {
    const AnchorCase& c = GetParam();
    EXPECT_EQ(CPanelLayout::ActionPadAnchor(c.origin, c.wide ? kWideMain : kNarrowMain, c.wide),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    BothModes, PadAnchorTest,
    testing::Values(AnchorCase{"WideBelowCard", {300, 400}, true, {405, 598}},
                    // y + 198 on the bottom edge is not below it.
                    AnchorCase{"WideOnBottomEdge", {300, 752}, true, {405, 950}},
                    AnchorCase{"WidePastBottomEdge", {300, 753}, true, {405, 763}},
                    AnchorCase{"NarrowLeftOfCard", {1609, 400}, false, {1599, 548}},
                    AnchorCase{"NarrowOnBottomEdge", {1609, 894}, false, {1599, 1042}},
                    AnchorCase{"NarrowLimitedToBottom", {1609, 900}, false, {1599, 1042}}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

struct PositionCase {
    const char* name;
    QPoint anchor;
    QSize pad;
    bool fromViewer, wide;
    QPoint expected;
};

class PadPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(PadPositionTest, TopLeft) {
    const PositionCase& c = GetParam();
    EXPECT_EQ(CPanelLayout::ActionPadPosition(c.anchor, c.pad, c.fromViewer, c.wide,
                                              c.wide ? kWideMain : kNarrowMain),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    BothModes, PadPositionTest,
    testing::Values(
        // Wide: centred under the anchor; an odd width leaves the extra
        // pixel on the right.
        PositionCase{"WideCentred", {405, 598}, {120, 90}, false, true, {345, 598}},
        PositionCase{"WideOddWidth", {405, 598}, {121, 90}, false, true, {345, 598}},
        // Narrow: left of and above the anchor.
        PositionCase{"NarrowAboveLeft", {1599, 548}, {120, 90}, false, false, {1479, 458}},
        PositionCase{"NarrowAtBottom", {1599, 1042}, {120, 90}, false, false, {1479, 952}},
        // From a viewer the anchor does not count: the pad stands on the
        // main window's bottom edge, inside its right edge (wide) or
        // outside its left edge (narrow).
        PositionCase{"WideFromViewer", {0, 0}, {120, 90}, true, true, {1189, 860}},
        PositionCase{"NarrowFromViewer", {0, 0}, {120, 90}, true, false, {1465, 952}}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

}  // namespace
