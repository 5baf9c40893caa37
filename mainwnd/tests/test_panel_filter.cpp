// The item panel with a search or kind filter on: cards laid out, hit and
// moved over by the arrow keys among the shown captures only, the pad acting
// on the capture it was shown for, texts indexed later joining the result,
// the scroll position given back when the filter ends, and the line shown
// when nothing matches.
#include <condition_variable>
#include <mutex>

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "mainwnd/capture_text_index.h"
#include "mainwnd/preview_dlg.h"
#include "viewers/menu_pad.h"
#include <uikit/item_kind.h>

#include "support/fake_data_set.h"

using tidewell::test::FakeDataSet;

namespace {

// Hosts a CPreviewDlg inside a frameless main widget and counts the panel's sync-request
// callbacks. Each test writes real files into a temporary folder, renders the panel into an image
// so its layout reflects the current items and filter, then drives it with mouse, key and wheel
// events. Results are read back as file ids: ShownIds maps each shown position through
// Shown().ListIndex into the whole list, so a filtered test never compares bare list indexes.
// Searches on file contents depend on the text index, so those tests wait for it to go idle first.
class PanelFilterTest : public testing::Test {
protected:
    PanelFilterTest()
        : main(nullptr, Qt::FramelessWindowHint),
          panel(new CPreviewDlg(
              &main, &dataSet, [this] { ++syncRequests; }, thumbnails.path())) {
        // Starts narrow; a test that wants the wide layout calls SetMode again.
        SetMode(false);
    }

    void SetMode(bool wide) {
        main.setGeometry(wide ? QRect(189, 38, 1536, 1000) : QRect(1654, 38, 266, 1000));
        panel->setGeometry(wide ? QRect(9, 33, 1517, 960) : QRect(35, 33, 196, 960));
        panel->SetMode(wide);
    }
    void Add(const QString& name, std::int64_t id, const QByteArray& content = "capture") {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // The kind comes from the file name. The final true marks the capture as present; the drag
        // tests pass false for one still downloading.
        panel->InsertItem(path, ItemKindOf(name), id, 0, -1, true);
    }
    void WaitForIndex() {
        // Waits up to 30 seconds for indexing to finish, then handles any events it left queued.
        ASSERT_TRUE(QTest::qWaitFor([this] { return panel->TextIndex().IsIdle(); }, 30000));
        QCoreApplication::processEvents();
    }
    QImage Render() {
        QImage target(main.size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::black);
        QPainter dc(&target);
        // Drawn at the panel's own offset inside a main-sized image, so pixel coordinates match
        // the main widget's.
        panel->RenderInto(dc, panel->x(), panel->y());
        return target;
    }
    QPoint CardCentre(int shown) {
        Render();
        // The offset (90, 60) from the cell origin lands inside the card.
        return panel->Layout().CellOrigin(shown) + QPoint(90, 60);
    }
    std::vector<std::int64_t> ShownIds() const {
        std::vector<std::int64_t> ids;
        for (int i = 0; i < panel->Shown().Count(); ++i)
            ids.push_back(panel->Items().FileIdAt(panel->Shown().ListIndex(i)));
        return ids;
    }
    std::vector<std::int64_t> SelectedIds() const {
        std::vector<std::int64_t> ids;
        for (const int index : panel->Items().Selected())
            ids.push_back(panel->Items().FileIdAt(index));
        return ids;
    }
    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &press);
    }
    void Wheel(int delta) {
        // The angle delta is (0, delta); a negative delta scrolls down, as the scroll-position
        // test shows.
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(panel, &event);
    }

    QTemporaryDir folder;
    QTemporaryDir thumbnails;
    FakeDataSet dataSet;
    int syncRequests = 0;
    QWidget main;
    CPreviewDlg* panel;
};

TEST_F(PanelFilterTest, ThePadOfAFilteredCardDeletesThatCapture) {
    // Both modes run on one fixture. Wide ids are shifted by 100, and each pass ends by removing
    // what is left, so the wide pass starts with an empty list.
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        SetMode(wide);
        const std::int64_t base = wide ? 100 : 0;
        Add("a.txt", base + 11, "alpha");
        Add("b.txt", base + 12, "beta");
        Add("c.txt", base + 13, "alpha beta");
        Add("d.txt", base + 14, "gamma");
        WaitForIndex();
        // The upper-case query still matches "beta" and "alpha beta", so only ids 12 and 13 are
        // shown.
        panel->SetSearch(QStringLiteral("BETA"));
        ASSERT_EQ(ShownIds(), (std::vector<std::int64_t>{base + 12, base + 13}));

        // The second shown card stands where the second card of the list would.
        QTest::mouseClick(panel, Qt::RightButton, Qt::NoModifier, CardCentre(1));
        ASSERT_TRUE(panel->Coordinator().SinglePad().isVisible());
        EXPECT_EQ(panel->Coordinator().SinglePad().m_nItemId, base + 13);
        // After the delete, the capture is gone from the data set, the list, the folder and the
        // text index, while the others stay.
        panel->Coordinator().SinglePad().OnDelete();
        Render();
        EXPECT_EQ(dataSet.Removed().back(), base + 13);
        EXPECT_EQ(panel->Items().FindItem(base + 13), -1);
        EXPECT_NE(panel->Items().FindItem(base + 12), -1);
        EXPECT_NE(panel->Items().FindItem(base + 14), -1);
        EXPECT_FALSE(QFile::exists(folder.filePath("c.txt")));
        EXPECT_TRUE(QFile::exists(folder.filePath("d.txt")));
        EXPECT_FALSE(panel->TextIndex().Text(base + 13).has_value());
        EXPECT_EQ(ShownIds(), (std::vector<std::int64_t>{base + 12}));
        panel->ClearFilter();
        for (const std::int64_t id : {base + 11, base + 12, base + 14})
            panel->Items().MarkForRemoval(panel->Items().FindItem(id));
        panel->RemoveMarkedItems();
    }
}

TEST_F(PanelFilterTest, ClicksAndArrowKeysActOnTheShownCards) {
    // Names run keep0, skip1, skip2, keep3 and so on, so the keep captures have ids 1, 4, 7 and
    // 10.
    for (int i = 0; i < 12; ++i)
        Add(QStringLiteral("%1%2.m4a").arg(i % 3 == 0 ? "keep" : "skip").arg(i), i + 1);
    panel->SetSearch(QStringLiteral("keep"));
    ASSERT_EQ(ShownIds(), (std::vector<std::int64_t>{1, 4, 7, 10}));
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, CardCentre(1));
    EXPECT_EQ(SelectedIds(), std::vector<std::int64_t>{4});
    // Down moves from id 4 to id 7, passing over the two hidden captures between them.
    Key(Qt::Key_Down);
    EXPECT_EQ(SelectedIds(), std::vector<std::int64_t>{7});
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(SelectedIds(), std::vector<std::int64_t>{1});
    Key(Qt::Key_Up);
    EXPECT_EQ(SelectedIds(), std::vector<std::int64_t>{1}) << "nothing above the first shown";
}

TEST_F(PanelFilterTest, ATextIndexedAfterTheQueryWasTypedJoinsTheResult) {
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    // Blocks the index's read of every file until release is set, so late.txt's text is not yet
    // indexed when the query is typed.
    panel->TextIndex().SetReadHook([&](std::int64_t) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return release; });
    });
    Add("late.txt", 5, "the needle is here");
    Add("needle.m4a", 6);
    panel->SetSearch(QStringLiteral("needle"));
    EXPECT_EQ(ShownIds(), std::vector<std::int64_t>{6}) << "matched on names meanwhile";
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock so the waiting predicate sees it, then every blocked read is woken.
        release = true;
    }
    cv.notify_all();
    // Once late.txt is indexed, id 5 joins the result ahead of id 6, in list order.
    EXPECT_TRUE(QTest::qWaitFor([this] { return panel->Shown().Count() == 2; }, 30000));
    EXPECT_EQ(ShownIds(), (std::vector<std::int64_t>{5, 6}));
}

TEST_F(PanelFilterTest, EndingTheFilterGivesBackTheListAndItsScrollPosition) {
    for (int i = 0; i < 40; ++i) Add(QStringLiteral("r%1.m4a").arg(i), i + 1);
    Render();
    Wheel(-600);
    Render();
    const int offset = panel->Layout().ScrollOffset();
    ASSERT_GT(offset, 0);
    // A search resets the scroll to the top; the offset from before it is kept.
    panel->SetSearch(QStringLiteral("r1"));
    EXPECT_EQ(panel->Layout().ScrollOffset(), 0);
    EXPECT_EQ(panel->Shown().Count(), 11);  // r1, r10 .. r19
    // Scrolling inside the filter and then changing the kind filter resets to 0 again. ClearFilter
    // restores the offset from before any filter, not the one reached inside it.
    Wheel(-120);
    panel->SetKindFilter(CaptureKindFilter::kRecordings);
    EXPECT_EQ(panel->Layout().ScrollOffset(), 0);
    panel->ClearFilter();
    EXPECT_EQ(panel->Layout().ScrollOffset(), offset);
    EXPECT_EQ(panel->Shown().Count(), 40);
    Render();
    EXPECT_EQ(panel->Layout().ScrollOffset(), offset);
}

TEST_F(PanelFilterTest, NothingMatchingDrawsOneLineAndAnEmptyListWithoutAFilterNone) {
    // The top 60-pixel strip of the panel, where the no-match line is drawn.
    const QRect line(panel->x(), panel->y(), panel->width(), 60);
    const auto drawnPixels = [&](const QImage& image) {
        int count = 0;
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                if (image.pixel(x, y) != qRgb(0, 0, 0)) ++count;
        return count;
    };
    EXPECT_EQ(drawnPixels(Render()), 0) << "an empty list without a filter";
    panel->SetSearch(QStringLiteral("nothing"));
    EXPECT_GT(drawnPixels(Render()), 20);
    Add("nothing.m4a", 1);
    EXPECT_EQ(panel->Shown().Count(), 1);
    // The pictures filter hides the matching recording, so the no-match line shows again.
    panel->SetKindFilter(CaptureKindFilter::kPictures);
    EXPECT_GT(drawnPixels(Render()), 20);
}

}  // namespace
