// The main window offscreen: where it stands in both modes, its buttons,
// shadow and slide, its picture, the keys that must not close it, closing,
// minimising, and dragging by the header.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "mainwnd/logout_dlg.h"
#include "mainwnd/main_layout.h"
#include "mainwnd/preview_dlg.h"
#include "mainwnd/quillory_dlg.h"
#include "viewers/menu_pad.h"
#include "viewers/more_menu_pad.h"
#include <skin/controls.h>
#include <skin/shadow.h>
#include <uikit/ui_strings.h>

#include "skin_test_util.h"
#include "window_test_util.h"

using namespace mainwnd::test;
using tidewell::test::FakeDataSet;

namespace {

QImage Picture(unsigned id, const char* type = kResPng) {
    QImage image;
    LoadPngResource(id, QString::fromLatin1(type), &image);
    return image;
}

class MainWindowTest : public testing::Test {
protected:
    MainWindowTest() : dlg(MakeServices(&dataSet, &log)) {}

    // Ends any slide-in so the drop shadow is shown.
    void FinishShow() {
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !dlg.Timer(CQuilloryDlg::kTimerShown).isActive(); }));
    }

    FakeDataSet dataSet;
    ServiceLog log;
    CQuilloryDlg dlg;
};

TEST_F(MainWindowTest, NarrowWindowStandsNearTheRightEdgeThenEndsThreePixelsLeft) {
    dlg.PlaceWindow();
    EXPECT_EQ(dlg.geometry(), QRect(1657, 36, 215, 967));
    dlg.AnimateShow(true);
    EXPECT_EQ(dlg.geometry(), QRect(1654, 36, 215, 967));
    EXPECT_EQ(dlg.DropShadow()->geometry(), QRect(1641, 36, 239, 997));
    // The snapshot ends where the window is, fully shown, until timer 1019
    // swaps it for the drop shadow.
    EXPECT_TRUE(dlg.SnapshotWindow()->isVisible());
    EXPECT_EQ(dlg.SnapshotWindow()->pos(), QPoint(1654, 36));
    EXPECT_EQ(dlg.SnapshotWindow()->LayeredAlpha(), 254);
    EXPECT_FALSE(dlg.DropShadow()->isVisible());
    FinishShow();
    EXPECT_FALSE(dlg.SnapshotWindow()->isVisible());
    EXPECT_EQ(dlg.SnapshotWindow()->LayeredAlpha(), 0);
    EXPECT_TRUE(dlg.DropShadow()->isVisible());
    EXPECT_EQ(dlg.DropShadow()->LayeredAlpha(), 254);
    EXPECT_EQ(dlg.DropShadow()->LayeredImage().size(), QSize(239, 997));
}

TEST_F(MainWindowTest, WideWindowIsCentredThenEndsThreePixelsLeft) {
    dlg.SetDisplayMode(true);
    EXPECT_EQ(dlg.geometry(), QRect(192, 36, 1536, 967));
    dlg.AnimateShow(true);
    EXPECT_EQ(dlg.geometry(), QRect(189, 36, 1536, 967));
    EXPECT_EQ(dlg.DropShadow()->geometry(), QRect(170, 36, 1577, 997));
}

TEST_F(MainWindowTest, InitialisationShowsTheWindowWithItsItems) {
    dataSet.records = {{5, u"a.txt", 0}, {6, u"b.png", 0}};
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.geometry(), QRect(1654, 36, 215, 967));
    EXPECT_EQ(dlg.windowTitle(), "Quillory");
    EXPECT_FALSE(dlg.windowIcon().isNull());
    EXPECT_EQ(dlg.Panel()->Items().Count(), 2);
    EXPECT_EQ(dlg.Panel()->geometry(), QRect(10, 90, 196, 867));
    EXPECT_TRUE(dlg.Timer(CQuilloryDlg::kTimerSync).isActive());
    EXPECT_EQ(dlg.Timer(CQuilloryDlg::kTimerSync).interval(), 60000);
    EXPECT_FALSE(dlg.AccountCard()->isVisible());
    // A window of its own in the taskbar, without the system's frame.
    EXPECT_EQ(dlg.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
}

struct ButtonCase {
    int id;
    int tip;
    QPoint narrow;
    QPoint wide;  // in the 1536-pixel wide window
    QSize size;
};

class MainWindowButtonTest : public MainWindowTest,
                             public testing::WithParamInterface<ButtonCase> {};

TEST_P(MainWindowButtonTest, StandsWhereDesignedInBothModes) {
    const ButtonCase& c = GetParam();
    CTransButton* button = dlg.Button(c.id);
    ASSERT_NE(button, nullptr);
    dlg.PlaceWindow();
    EXPECT_EQ(button->pos(), c.narrow);
    EXPECT_EQ(button->size(), c.size);
    EXPECT_EQ(button->Tip(), UiString(c.tip));
    dlg.SetDisplayMode(true);
    EXPECT_EQ(button->pos(), c.wide);
}

INSTANTIATE_TEST_SUITE_P(
    Header, MainWindowButtonTest,
    testing::Values(
        ButtonCase{CQuilloryDlg::IDC_CLOSE, IDS_CLOSE, {184, 6}, {1495, 6}, {25, 25}},
        ButtonCase{CQuilloryDlg::IDC_MINIMISE, IDS_MINIMISE, {159, 6}, {1470, 6}, {25, 25}},
        ButtonCase{
            CQuilloryDlg::IDC_DISPLAY_MODE, IDS_DISPLAY_MODE, {90, 40}, {1401, 40}, {35, 35}},
        ButtonCase{CQuilloryDlg::IDC_SYNC, IDS_SYNC, {174, 40}, {1485, 40}, {35, 35}},
        ButtonCase{CQuilloryDlg::IDC_ACCOUNT, IDS_LOGOUT, {132, 40}, {1443, 40}, {35, 35}}));

TEST_F(MainWindowTest, ComposedPictureHoldsTheDesignedPicturesInTheNarrowMode) {
    dlg.PlaceWindow();
    const QImage& frame = dlg.ComposeFrame();
    ASSERT_EQ(frame.size(), QSize(215, 967));
    EXPECT_TRUE(skintest::HoldsPicture(frame, Picture(165), {184, 6}));  // close
    EXPECT_TRUE(skintest::HoldsPicture(frame, Picture(159), {159, 6}));  // minimise
    EXPECT_TRUE(
        skintest::HoldsPicture(frame, Picture(162), {90, 40}));  // display mode, narrow look
    EXPECT_TRUE(skintest::HoldsPicture(frame, Picture(292), {174, 40}));  // sync, upright
    EXPECT_TRUE(skintest::HoldsPicture(frame, Picture(252), {132, 40}));  // account
    const QImage background = Picture(155, kResBmp);
    // The header's left part, left of the buttons, is the picture itself.
    EXPECT_TRUE(skintest::HoldsPicture(frame, background.copy(0, 0, 90, 90), {0, 0}));
    // The top-edge strip darkens rows 90 to 99 only.
    EXPECT_LT(qGray(frame.pixel(50, 90)), qGray(background.pixel(50, 90)));
    EXPECT_EQ(frame.pixel(50, 100), background.pixel(50, 100));
    // The body repeats below the picture's end (680 rows: row 680 shows row 90).
    EXPECT_EQ(frame.pixel(5, 680), background.pixel(5, 90));
    EXPECT_EQ(frame.pixel(5, 900), background.pixel(5, 310));
    // What is on screen is this picture.
    EXPECT_EQ(dlg.Composed().pixel(188, 10), frame.pixel(188, 10));
}

TEST_F(MainWindowTest, ComposedPictureTilesTheWideBackground) {
    dlg.PlaceWindow();
    dlg.OnCommand(CQuilloryDlg::IDC_DISPLAY_MODE);
    const QImage& frame = dlg.ComposeFrame();
    ASSERT_EQ(frame.size(), QSize(1536, 967));
    const QImage background = Picture(239, kResBmp);
    EXPECT_TRUE(skintest::HoldsPicture(frame, background.copy(0, 0, 260, 90), {0, 0}));
    // The header from x 260 on repeats every 840 pixels.
    EXPECT_EQ(frame.pixel(1105, 20), background.pixel(265, 20));
    EXPECT_EQ(frame.pixel(300, 60), background.pixel(300, 60));
    // The body repeats every 1100 pixels across and 590 down.
    EXPECT_EQ(frame.pixel(1200, 700), background.pixel(100, 110));
    EXPECT_TRUE(
        skintest::HoldsPicture(frame, Picture(244), {1401, 40}));  // display mode, wide look
    EXPECT_TRUE(skintest::HoldsPicture(frame, Picture(165), {1495, 6}));
    EXPECT_LT(qGray(frame.pixel(1500, 90)), qGray(background.pixel(400, 90)));
}

TEST_F(MainWindowTest, SwitchingTheModeTwiceGivesTheNarrowWindowBack) {
    dlg.OnInitDialog();
    FinishShow();
    CTransButton* mode = dlg.Button(CQuilloryDlg::IDC_DISPLAY_MODE);

    dlg.OnCommand(CQuilloryDlg::IDC_DISPLAY_MODE);
    EXPECT_TRUE(dlg.IsWide());
    EXPECT_TRUE(dlg.Panel()->IsWide());
    EXPECT_EQ(dlg.geometry(), QRect(189, 36, 1536, 967));
    EXPECT_TRUE(mode->IsSetB());
    ASSERT_NE(dlg.DropShadow()->Painter().Background(), nullptr);
    EXPECT_EQ(dlg.DropShadow()->Painter().Background()->width(), 1130);
    EXPECT_TRUE(dlg.DropShadow()->isVisible());
    EXPECT_EQ(dlg.DropShadow()->geometry(), CMainLayout::ShadowRect(dlg.geometry(), true));

    dlg.OnCommand(CQuilloryDlg::IDC_DISPLAY_MODE);
    EXPECT_FALSE(dlg.IsWide());
    EXPECT_FALSE(dlg.Panel()->IsWide());
    EXPECT_EQ(dlg.geometry(), QRect(1654, 36, 215, 967));
    EXPECT_FALSE(mode->IsSetB());
    EXPECT_EQ(mode->CurrentImage(), mode->Image(false, CTransButton::kNormal));
    EXPECT_EQ(dlg.DropShadow()->Painter().Background()->width(), 245);
    EXPECT_EQ(dlg.DropShadow()->geometry(), QRect(1641, 36, 239, 997));
    const QImage& frame = dlg.ComposeFrame();
    EXPECT_TRUE(skintest::HoldsPicture(frame, Picture(155, kResBmp).copy(0, 0, 90, 90), {0, 0}));
    EXPECT_TRUE(skintest::HoldsPicture(frame, Picture(162), {90, 40}));
}

TEST_F(MainWindowTest, TheDropShadowFollowsEveryMove) {
    dlg.OnInitDialog();
    FinishShow();
    dlg.move(600, 120);
    // The geometry asserted below says what went wrong if the wait ran out.
    (void)QTest::qWaitFor([this] { return dlg.DropShadow()->pos().x() != 1641; }, 1000);
    EXPECT_EQ(dlg.DropShadow()->geometry(), QRect(587, 120, 239, 997));
}

TEST_F(MainWindowTest, DraggingTheHeaderMovesTheWindowAndItsShadow) {
    dlg.OnInitDialog();
    FinishShow();
    const QPoint start = dlg.pos();
    skintest::Press(&dlg, {60, 84});
    skintest::Move(&dlg, {160, 134}, Qt::LeftButton);
    skintest::Release(&dlg, {160, 134});
    (void)QTest::qWaitFor([&] { return dlg.pos() != start; }, 1000);
    EXPECT_EQ(dlg.pos(), start + QPoint(100, 50));
    EXPECT_EQ(dlg.DropShadow()->geometry(), CMainLayout::ShadowRect(dlg.geometry(), false));

    // Below the drag band a press moves nothing.
    const QPoint now = dlg.pos();
    skintest::Press(&dlg, {60, 85});
    skintest::Move(&dlg, {160, 185}, Qt::LeftButton);
    skintest::Release(&dlg, {160, 185});
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.pos(), now);
}

TEST_F(MainWindowTest, EscapeAndEnterNeverCloseIt) {
    dlg.OnInitDialog();
    FinishShow();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&dlg, key);
        QTest::keyClick(dlg.Panel(), key);
    }
    // Nor does a close asked for by the program itself.
    EXPECT_FALSE(dlg.close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsEnded());
}

TEST_F(MainWindowTest, TabGoesFromTheCapturesToTheHeaderButtonsWhichSpacePresses) {
    dlg.OnInitDialog();
    FinishShow();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.Panel()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(dlg.Panel()->hasFocus());
    // The lower row as it reads, then the upper one.
    const int order[] = {CQuilloryDlg::IDC_DISPLAY_MODE, CQuilloryDlg::IDC_ACCOUNT,
                         CQuilloryDlg::IDC_SYNC, CQuilloryDlg::IDC_MINIMISE,
                         CQuilloryDlg::IDC_CLOSE};
    for (const int id : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dlg.Button(id)) << id;
    }
    for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    CTransButton* mode = dlg.Button(CQuilloryDlg::IDC_DISPLAY_MODE);
    ASSERT_EQ(QApplication::focusWidget(), mode);
    // The ring shows in the window's picture, along the button's top edge.
    ASSERT_TRUE(mode->IsFocusRingShown());
    const QImage& frame = dlg.ComposeFrame();
    int dots = 0;
    for (int x = mode->x(); x < mode->x() + mode->width(); ++x)
        if (frame.pixel(x, mode->y()) == CTransButton::kFocusRingColor) ++dots;
    EXPECT_GE(dots, mode->width() / 4);
    QTest::keyClick(mode, Qt::Key_Space);
    EXPECT_TRUE(dlg.IsWide());
}

TEST_F(MainWindowTest, TheCloseButtonSlidesTheWindowOutAndEndsTheRun) {
    dlg.OnInitDialog();
    FinishShow();
    QTimer::singleShot(0, &dlg, [this] { dlg.OnCommand(CQuilloryDlg::IDC_CLOSE); });
    EXPECT_EQ(dlg.Exec(), CQuilloryDlg::IDOK);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.DropShadow()->isVisible());
    // The snapshot went six steps of 6 pixels right, faded out, and hid.
    EXPECT_FALSE(dlg.SnapshotWindow()->isVisible());
    EXPECT_EQ(dlg.SnapshotWindow()->pos(), QPoint(1654 + 36, 36));
    EXPECT_EQ(dlg.SnapshotWindow()->LayeredAlpha(), 0);
}

TEST_F(MainWindowTest, ACommandThatComesDuringTheSlideRunsAfterIt) {
    dlg.PlaceWindow();
    // Queued calls run while the slide waits between its steps.
    QTimer::singleShot(0, &dlg, [this] { dlg.OnCommand(CQuilloryDlg::IDC_CLOSE); });
    dlg.AnimateShow(true);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(dlg.geometry(), QRect(1654, 36, 215, 967));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dlg.IsEnded(); }));
    EXPECT_FALSE(dlg.isVisible());
    // Commands after the end change nothing.
    dlg.OnCommand(CQuilloryDlg::IDC_DISPLAY_MODE);
    EXPECT_FALSE(dlg.IsWide());
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(MainWindowTest, ARunEndedBeforeItStartsReturnsAtOnce) {
    dlg.EndDialog(7);
    EXPECT_EQ(dlg.Exec(), 7);
}

TEST_F(MainWindowTest, MinimisingHidesTheShadowAndRestoringShowsIt) {
    dlg.OnInitDialog();
    FinishShow();
    dlg.OnCommand(CQuilloryDlg::IDC_MINIMISE);
    EXPECT_TRUE(dlg.isMinimized());
    EXPECT_FALSE(dlg.DropShadow()->isVisible());
    dlg.showNormal();
    EXPECT_TRUE(dlg.DropShadow()->isVisible());
    EXPECT_EQ(dlg.DropShadow()->geometry(), QRect(1641, 36, 239, 997));
}

TEST_F(MainWindowTest, TheAccountButtonFadesTheCardInUnderTheTopRightCorner) {
    dlg.OnInitDialog();
    FinishShow();
    dlg.OnCommand(CQuilloryDlg::IDC_ACCOUNT);
    CLogoutDlg* card = dlg.AccountCard();
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->IsShown());
    EXPECT_EQ(card->pos(), QPoint(1654 + 215 - 235, 36 + 75));
    EXPECT_EQ(card->AccountText().text(), "someone@quillory.example");
}

TEST_F(MainWindowTest, SwitchingTheModeHidesTheActionPadsFirst) {
    dlg.Panel()->InsertItem("/nowhere/a.m4a", 4, 81, 0, -1, true);
    dlg.Panel()->InsertItem("/nowhere/b.png", 2, 82, 0, -1, true);
    dlg.OnInitDialog();
    FinishShow();
    dlg.ComposeFrame();
    CPreviewCoordinator& pads = dlg.Panel()->Coordinator();
    struct Case {
        const char* side;
        bool fromViewer;
        int index;  // 0: a recording's list pad, 1: a picture's single pad
    };
    // A pad beside a viewer stands beside the main window of the old mode;
    // it would stay there over the other mode's window.
    const Case cases[] = {{"panel", false, 0}, {"viewer", true, 1}, {"viewer", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + std::to_string(c.index));
        if (c.fromViewer) {
            pads.ShowViewerPad(c.index, dlg.Panel()->Items().FileIdAt(c.index));
        } else {
            const QPoint origin =
                dlg.Panel()->mapToGlobal(dlg.Panel()->Layout().CellOrigin(c.index));
            dlg.Panel()->ShowActionPad(c.index, false, true, origin.x(), origin.y(), false);
        }
        ASSERT_TRUE(pads.SinglePad().isVisible() || pads.ListPad().isVisible());
        dlg.OnCommand(CQuilloryDlg::IDC_DISPLAY_MODE);
        FinishShow();
        EXPECT_FALSE(pads.SinglePad().isVisible());
        EXPECT_FALSE(pads.ListPad().isVisible());
    }
}

TEST_F(MainWindowTest, ADeletionNotYetAppliedReachesTheDataSetBeforeTheProgramEnds) {
    dlg.Panel()->InsertItem("/nowhere/a.txt", 1, 91, 0, -1, true);
    dlg.Panel()->InsertItem("/nowhere/b.txt", 1, 92, 0, -1, true);
    dlg.Panel()->MarkItemForRemoval(0, true);
    // Ended (the close path, or a signal) before the window thread's next turn.
    dlg.Shutdown();
    EXPECT_EQ(dataSet.Removed(), std::vector<std::int64_t>{91});
}

TEST_F(MainWindowTest, ItemTagsGoToTheDataSetThroughThePanelOnly) {
    // The one tag path is the panel's, which the audio player uses: an item
    // outside the list has no record to tag.
    dlg.Panel()->InsertItem("/d/a.m4a", 4, 41, 0, -1, true);
    IViewerHost& host = dlg.Panel()->Coordinator();
    host.SetItemTag(0, 41, QStringLiteral("Morning memo"));
    host.SetItemTag(3, 0, QStringLiteral("nobody"));
    const auto tags = dataSet.Tags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0], std::make_pair(std::int64_t{41}, std::u16string(u"Morning memo")));
}

}  // namespace
