// The item panel drawn and driven: cells at their places in both modes,
// selection by the mouse, the wheel, dragging and the arrow keys.
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "mainwnd/preview_dlg.h"
#include "viewers/rec_player.h"
#include <uikit/item_kind.h>

#include "fake_media_engine.h"
#include "support/fake_data_set.h"

using tidewell::test::FakeDataSet;

namespace {

// Each test gets a panel with no parent, the fake data set, an empty callback, a temporary
// thumbnail folder and a fake media engine. The engine's shared state stays reachable through
// engine so tests can read the calls it received.
class PreviewPanelTest : public testing::Test {
protected:
    PreviewPanelTest()
        : engine(std::make_shared<FakeMediaEngineState>()),
          panel(
              nullptr, &dataSet, [] {}, thumbnails.path(), {}, FakeMediaEngineFactory(engine)) {}

    // Recordings: loaded at once, their cards are the plain skin picture.
    void AddRecordings(int count) {
        // Each item is appended (position -1) with the last argument true. Ids restart at 1 on
        // every call, so a second call adds ids that are already in the list.
        for (int i = 0; i < count; ++i)
            panel.InsertItem(QString("/nowhere/r%1.m4a").arg(i), kKindRecording, i + 1, 0, -1,
                             true);
    }
    // The target starts fully transparent, so any pixel the panel does not paint keeps alpha 0,
    // which the wide-mode check below depends on.
    QImage Render() {
        QImage target(panel.size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter dc(&target);
        panel.RenderInto(dc, 0, 0);
        return target;
    }
    // One event at (50, 50) with only a vertical angle delta. In these tests a negative delta
    // raises the scroll offset.
    void Wheel(int delta) {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&panel, &event);
    }
    // Reads each cell's m_bSelected flag instead of the list's own selection, so the result is
    // what the cells will draw.
    std::vector<int> Selected() const {
        std::vector<int> selected;
        for (int i = 0; i < panel.Items().Count(); ++i)
            if (panel.Items().Item(i)->m_pCell->m_bSelected) selected.push_back(i);
        return selected;
    }

    // These members are declared before panel and so are built before it, which lets panel's
    // initialiser use thumbnails.path(), dataSet and engine.
    QTemporaryDir thumbnails;
    FakeDataSet dataSet;
    std::shared_ptr<FakeMediaEngineState> engine;
    CPreviewDlg panel;
};

// Narrow cells stack 151 pixels apart starting at y 4. Wide cells start at x 14 and step 213
// across and 221 down, so with 8 items item 6 ends the first row and item 7 starts the second.
TEST_F(PreviewPanelTest, CellsStandAtTheirPlacesInBothModes) {
    struct Case {
        bool wide;
        QSize size;
        int items;
        std::vector<QPoint> skinTopLeft;  // where item i's skin picture starts
    };
    const Case cases[] = {
        {false, {196, 600}, 3, {{0, 4}, {0, 155}, {0, 306}}},
        {true, {1517, 700}, 8, {{14, 3}, {14 + 213, 3}, {14 + 6 * 213, 3}, {14, 3 + 221}}},
    };
    for (const Case& c : cases) {
        panel.resize(c.size);
        panel.SetMode(c.wide);
        // Clears items left by the previous case. The loop only ends because each Render lets the
        // marked removal take effect.
        while (panel.Items().Count() > 0) {
            panel.MarkItemForRemoval(0, false);
            Render();
        }
        AddRecordings(c.items);
        const QImage frame = Render();
        const QImage& skin =
            CMediaPlayer::SkinPicture(kKindRecording, c.wide, CMediaPlayer::kLookNormal);
        ASSERT_FALSE(skin.isNull());
        // Maps each expected position to its item index for failure messages. The narrow case has
        // three positions, so its fourth entry is never read.
        const int items[] = {0, 1, c.wide ? 6 : 2, c.wide ? 7 : 2};
        for (size_t k = 0; k < c.skinTopLeft.size(); ++k) {
            const QPoint at = c.skinTopLeft[k];
            // Two probes per cell, at (30, 30) and at the skin's centre, are each compared with
            // the same point of the skin picture.
            for (const QPoint probe : {QPoint(30, 30), QPoint(skin.width() / 2, skin.height() / 2)})
                EXPECT_EQ(frame.pixel(at + probe), skin.pixel(probe))
                    << (c.wide ? "wide" : "narrow") << " item " << items[k] << " at " << probe.x()
                    << "," << probe.y();
        }
        // Nothing is drawn left of the first column in the wide mode.
        if (c.wide) {
            // x 5 lies left of the first column at 14, so the pixel must keep the transparent
            // fill.
            EXPECT_EQ(qAlpha(frame.pixel(5, 50)), 0);
        }
    }
}

TEST_F(PreviewPanelTest, ClicksSelectAndCtrlKeepsTheOthers) {
    panel.resize(1517, 700);
    panel.SetMode(true);
    AddRecordings(10);
    Render();
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(14 + 50, 50));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::ControlModifier, QPoint(14 + 2 * 213 + 50, 50));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
    // Row two, column two: 7 cells per row plus 1 gives index 8. A plain click replaces the
    // earlier selection.
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(14 + 213 + 50, 221 + 50));
    EXPECT_EQ(Selected(), std::vector<int>{8});
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // between cells
    EXPECT_EQ(Selected(), std::vector<int>{8});
    // A selected card keeps its selected look wherever the mouse goes.
    panel.UpdateHover(QPoint(-1000, -1000));
    // Moves the hover far outside the panel to check the look does not fall back from selected.
    EXPECT_EQ(panel.Items().Item(8)->m_pCell->CurrentLook(), CMediaPlayer::kLookSelected);
}

TEST_F(PreviewPanelTest, TheArrowKeysMoveTheSelectionAcrossRows) {
    panel.resize(1517, 700);
    panel.SetMode(true);
    AddRecordings(10);
    Render();
    panel.Items().SelectItem(5, false);
    // With seven per row, down from 5 would reach 12, which is past the last index, so the
    // selection goes to 9. Up from 9 then gives 2.
    QTest::keyClick(&panel, Qt::Key_Down);
    EXPECT_EQ(Selected(), std::vector<int>{9});  // past the end: the last one
    QTest::keyClick(&panel, Qt::Key_Up);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    QTest::keyClick(&panel, Qt::Key_Left);
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(PreviewPanelTest, TheWheelScrollsOnlyWhatDoesNotFitAndStopsAtTheEnd) {
    panel.resize(196, 600);
    // 3 rows need 453 pixels, which is under 600, so the offset stays 0.
    AddRecordings(3);  // 3 × 151 fits in 600
    Render();
    Wheel(-120);
    EXPECT_EQ(panel.Layout().ScrollOffset(), 0);

    AddRecordings(7);  // 10 rows: 1510 high
    Render();
    Wheel(-120);
    EXPECT_EQ(panel.Layout().ScrollOffset(), 120);
    for (int i = 0; i < 20; ++i) Wheel(-120);
    // 10 rows need 1510 pixels in a 600-pixel view, so scrolling stops at 910. An upward delta of
    // 6000 stops at 0.
    EXPECT_EQ(panel.Layout().ScrollOffset(), 151 * 10 - 600);
    Wheel(120 * 50);
    EXPECT_EQ(panel.Layout().ScrollOffset(), 0);
}

TEST_F(PreviewPanelTest, ADragStartsOnlyPastTwentyPixels) {
    panel.resize(196, 600);
    AddRecordings(10);
    Render();
    QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
    // A move of only 20 pixels with no button held starts nothing.
    QTest::mouseMove(&panel, QPoint(100, 280));
    EXPECT_FALSE(panel.IsDragging());
    // QTest moves carry no buttons; a real drag does.
    QMouseEvent away(QEvent::MouseMove, QPointF(100, 250), panel.mapToGlobal(QPointF(100, 250)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &away);
    EXPECT_TRUE(panel.IsDragging());
    QMouseEvent further(QEvent::MouseMove, QPointF(100, 150), panel.mapToGlobal(QPointF(100, 150)),
                        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &further);
    // The pointer went up 100 pixels, from 250 to 150, after the drag began, and the offset equals
    // that move.
    EXPECT_EQ(panel.Layout().ScrollOffset(), 100);
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
    EXPECT_FALSE(panel.IsDragging());
}

TEST_F(PreviewPanelTest, ARecordingOpensOnlyOnceItIsReady) {
    panel.resize(196, 600);
    // The last argument false inserts the recording as not yet loaded.
    panel.InsertItem("/nowhere/new.m4a", kKindRecording, 7, 0, 0, false);  // reported, not ready
    Render();
    QTest::mouseDClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    EXPECT_FALSE(panel.Coordinator().RecPlayer().isVisible());
    // No engine call is made while the recording is not ready. After MarkItemLoaded the engine
    // records exactly "open" and then "play".
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_TRUE(panel.Items().Item(0)->m_pCell->Spin());  // the wait image turns
    panel.MarkItemLoaded(7);
    QTest::mouseDClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    EXPECT_TRUE(panel.Coordinator().RecPlayer().isVisible());
    EXPECT_EQ(panel.Coordinator().RecPlayer().ItemId(), 7);
    EXPECT_EQ(panel.Coordinator().RecPlayer().Index(), 0);
    EXPECT_EQ(engine->calls, (QStringList{"open /nowhere/new.m4a", "play"}));
}

TEST_F(PreviewPanelTest, TheWaitImageTimerRunsOnlyWhileADrawnCellWaits) {
    panel.resize(196, 600);
    AddRecordings(2);
    Render();
    // Two loaded recordings leave nothing waiting, so the spin timer stays stopped.
    EXPECT_FALSE(panel.IsTimerRunning(CPreviewDlg::IDT_SPIN)) << "nothing waits";

    // A recording reported before it is ready turns its wait image until it is,
    // and is drawn once more at rest.
    panel.InsertItem("/nowhere/new.m4a", kKindRecording, 7, 0, 0, false);
    EXPECT_TRUE(panel.IsTimerRunning(CPreviewDlg::IDT_SPIN));
    Render();
    EXPECT_TRUE(panel.OnSpinTick());
    panel.MarkItemLoaded(7);
    // After loading, the timer survives one more tick so the cell is drawn at rest, and only then
    // stops.
    EXPECT_TRUE(panel.IsTimerRunning(CPreviewDlg::IDT_SPIN));
    EXPECT_TRUE(panel.OnSpinTick());
    EXPECT_FALSE(panel.IsTimerRunning(CPreviewDlg::IDT_SPIN));

    // A text clip whose file went away waits once its cell is refreshed.
    const QString text = thumbnails.filePath(QStringLiteral("note.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a note");
    }
    panel.InsertItem(text, kKindText, 8, 0, 0, true);
    Render();
    EXPECT_FALSE(panel.IsTimerRunning(CPreviewDlg::IDT_SPIN));
    ASSERT_TRUE(QFile::remove(text));
    // Removing the file on disk is not enough; the cell starts waiting only once RefreshCell looks
    // at it again.
    panel.RefreshCell(panel.FindItem(8));
    EXPECT_TRUE(panel.IsTimerRunning(CPreviewDlg::IDT_SPIN));
    Render();
    EXPECT_TRUE(panel.OnSpinTick()) << "its wait image turns";
    panel.MarkItemForRemoval(panel.FindItem(8), true);
    Render();
    // The result is ignored; this tick only has to notice that no drawn cell waits any more.
    panel.OnSpinTick();
    EXPECT_FALSE(panel.IsTimerRunning(CPreviewDlg::IDT_SPIN));

    // A picture whose file is missing is found waiting when it is drawn.
    panel.InsertItem("/nowhere/gone.png", kKindImage, 9, 0, 0, true);
    // Inserting the picture starts nothing; the missing file is found only when the cell is drawn.
    EXPECT_FALSE(panel.IsTimerRunning(CPreviewDlg::IDT_SPIN));
    Render();
    EXPECT_TRUE(panel.IsTimerRunning(CPreviewDlg::IDT_SPIN));
    EXPECT_TRUE(panel.OnSpinTick());
}

TEST_F(PreviewPanelTest, TheFadeTimerRunsOnlyWhileTheScrollBarShows) {
    panel.resize(196, 600);
    AddRecordings(2);
    Render();
    EXPECT_FALSE(panel.IsTimerRunning(CPreviewDlg::IDT_SCROLLBAR_FADE)) << "everything fits";

    // More than fits: the bar shows, fades after two ticks, and the timer rests.
    AddRecordings(20);
    Render();
    EXPECT_EQ(panel.ScrollBar().Fade(), CSkinScrollBar::kFadeShown);
    EXPECT_TRUE(panel.IsTimerRunning(CPreviewDlg::IDT_SCROLLBAR_FADE));
    // Moves the pointer far from the panel, then waits up to 5 seconds for the fade timer to stop
    // on its own.
    QCursor::setPos(-500, -500);
    QTRY_VERIFY_WITH_TIMEOUT(!panel.IsTimerRunning(CPreviewDlg::IDT_SCROLLBAR_FADE), 5000);
    EXPECT_EQ(panel.ScrollBar().Fade(), CSkinScrollBar::kFadeHidden);

    // A press on the bar shows it again.
    Render();
    // Five pixels in from the right edge, where the press is expected to land on the scroll bar.
    const QPoint onBar(panel.width() - 5, 300);
    QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, onBar);
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, onBar);
    EXPECT_EQ(panel.ScrollBar().Fade(), CSkinScrollBar::kFadeShown);
    EXPECT_TRUE(panel.IsTimerRunning(CPreviewDlg::IDT_SCROLLBAR_FADE));
}

}  // namespace
