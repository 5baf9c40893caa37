// The item panel's list: inserting, finding, marking, loading from the data
// set, and the removal step that runs when the panel is composed.
#include <algorithm>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "mainwnd/preview_dlg.h"
#include "shell/tidewell_client.h"
#include <uikit/item_kind.h>

#include "support/fake_data_set.h"

using tidewell::test::FakeDataSet;

namespace {

// Each test gets its own temporary folder, fake data set and panel, and the panel's sync callback
// only counts how often a sync is asked for, so tests can check that a batch of removals asks
// exactly once.
class PreviewDlgTest : public testing::Test {
protected:
    // The lambda captures this and touches syncRequests, which is declared before panel and so
    // already constructed when the panel is built.
    PreviewDlgTest() : panel(nullptr, &dataSet, [this] { ++syncRequests; }) {}

    // Composing the panel into a throwaway 200 by 200 image is what runs the removal of marked
    // items, so tests call this after marking to see records and files go.
    void Render() {
        QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
        QPainter dc(&target);
        panel.RenderInto(dc, 0, 0);
    }

    // Writes a real file so a removal can be observed with QFile::exists; EXPECT_TRUE rather than
    // ASSERT_TRUE because gtest's ASSERT macros need a void function.
    QString MakeFile(const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("capture");
        return path;
    }

    QTemporaryDir folder;
    FakeDataSet dataSet;
    int syncRequests = 0;
    // Declared last so that folder, dataSet and syncRequests exist before the constructor receives
    // their addresses.
    CPreviewDlg panel;
};

// The file ids in list order, which is what every order check below compares.
std::vector<std::int64_t> Ids(const CPreviewDlg& panel) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < panel.Items().Count(); ++i) ids.push_back(panel.Items().Item(i)->m_nFileId);
    return ids;
}

// The fifth argument is the index to insert before, with -1 or any index past the end appending.
// Traced: [1], [1,2], c before 0 gives [3,1,2], d before 2 gives [3,1,4,2], and 99 appends, giving
// [3,1,4,2,5].
TEST_F(PreviewDlgTest, InsertsAtTheEndOrBeforeAnIndex) {
    panel.InsertItem("/d/a.txt", kKindText, 1, 0, -1, true);
    panel.InsertItem("/d/b.txt", kKindText, 2, 0, -1, true);
    panel.InsertItem("/d/c.png", kKindImage, 3, 0, 0, false);  // a report: at the top
    panel.InsertItem("/d/d.png", kKindImage, 4, 0, 2, false);
    panel.InsertItem("/d/e.png", kKindImage, 5, 0, 99, false);  // past the end: appended
    EXPECT_EQ(Ids(panel), (std::vector<std::int64_t>{3, 1, 4, 2, 5}));
    const PreviewItem* item = panel.Items().Item(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_strLocalPath, "/d/c.png");
    EXPECT_EQ(item->m_nKind, kKindImage);
    EXPECT_FALSE(item->m_pCell->m_bLoaded);
    EXPECT_EQ(item->m_nRemove, 0);
}

// SetItemFile swaps only the file behind an index: the id, position and selection stay, and the
// later removal deletes the new path.
TEST_F(PreviewDlgTest, ARenamedCaptureKeepsItsPlaceAndSelectionWithItsNewFile) {
    panel.InsertItem(MakeFile("old.txt"), kKindText, 1, 0, -1, true);
    panel.InsertItem(MakeFile("other.txt"), kKindText, 2, 0, -1, true);
    panel.Items().SelectItem(0, false);
    const QString renamed = MakeFile("new.txt");
    panel.SetItemFile(0, renamed, kKindText);
    EXPECT_EQ(Ids(panel), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(panel.Items().ItemPath(0), renamed);
    EXPECT_TRUE(panel.Items().Item(0)->m_pCell->m_bSelected);
    EXPECT_TRUE(panel.Items().Item(0)->m_pCell->m_bLoaded);
    // Deleting it afterwards removes the file it has now.
    panel.MarkItemForRemoval(0, false);
    Render();
    EXPECT_FALSE(QFile::exists(renamed));
    EXPECT_EQ(dataSet.Removed(), std::vector<std::int64_t>{1});
}

// With the duplicate id 8, FindItem returns the first match. Out-of-range indexes give id 0 from
// FileIdAt and nullptr from Item instead of failing.
TEST_F(PreviewDlgTest, FindsTheFirstItemWithAnId) {
    panel.InsertItem("/d/a.txt", kKindText, 7, 0, -1, true);
    panel.InsertItem("/d/b.txt", kKindText, 8, 0, -1, true);
    panel.InsertItem("/d/c.txt", kKindText, 8, 0, -1, true);
    EXPECT_EQ(panel.FindItem(7), 0);
    EXPECT_EQ(panel.FindItem(8), 1);
    EXPECT_EQ(panel.FindItem(9), -1);
    EXPECT_EQ(panel.Items().FileIdAt(2), 8);
    EXPECT_EQ(panel.Items().FileIdAt(3), 0);
    EXPECT_EQ(panel.Items().FileIdAt(-1), 0);
    EXPECT_EQ(panel.Items().Item(3), nullptr);
}

TEST_F(PreviewDlgTest, MarksTheFirstItemWithAnIdLoaded) {
    panel.InsertItem("/d/a.m4a", kKindRecording, 5, 0, -1, false);
    panel.InsertItem("/d/b.m4a", kKindRecording, 5, 0, -1, false);
    panel.MarkItemLoaded(6);  // unknown: nothing changes
    EXPECT_FALSE(panel.Items().Item(0)->m_pCell->m_bLoaded);
    panel.MarkItemLoaded(5);
    EXPECT_TRUE(panel.Items().Item(0)->m_pCell->m_bLoaded);
    EXPECT_FALSE(panel.Items().Item(1)->m_pCell->m_bLoaded);
}

// -1 and 1 are both outside a list of one, so nothing is marked, the render removes nothing and no
// sync is asked for.
TEST_F(PreviewDlgTest, MarkingIgnoresIndexesOutsideTheList) {
    panel.InsertItem("/d/a.txt", kKindText, 1, 0, -1, true);
    panel.MarkItemForRemoval(-1, true);
    panel.MarkItemForRemoval(1, false);
    Render();
    EXPECT_EQ(panel.Items().Count(), 1);
    EXPECT_TRUE(dataSet.Removed().empty());
    EXPECT_EQ(syncRequests, 0);
}

// Marking only sets m_nRemove (1 when the last argument is true); the item and its file stay until
// the panel is composed.
TEST_F(PreviewDlgTest, MarkedItemsStayUntilTheNextRendering) {
    panel.InsertItem(MakeFile("a.txt"), kKindText, 1, 0, -1, true);
    panel.MarkItemForRemoval(0, true);
    EXPECT_EQ(panel.Items().Count(), 1);
    EXPECT_EQ(panel.Items().Item(0)->m_nRemove, 1);
    EXPECT_TRUE(QFile::exists(folder.filePath("a.txt")));
}

// Three removals in one render, including two neighbours and the last item, still make a single
// sync request, and a render with nothing marked makes none.
TEST_F(PreviewDlgTest, RenderingRemovesMarkedItemsAndAsksForOneSync) {
    ASSERT_TRUE(folder.isValid());
    panel.InsertItem(MakeFile("a.txt"), kKindText, 11, 0, -1, true);
    panel.InsertItem(MakeFile("b.png"), kKindImage, 12, 0, -1, true);
    panel.InsertItem(MakeFile("c.png"), kKindImage, 13, 0, -1, true);
    panel.InsertItem(MakeFile("d.m4a"), kKindRecording, 14, 0, -1, true);
    // Two neighbours and the last one.
    panel.MarkItemForRemoval(1, false);
    panel.MarkItemForRemoval(2, false);
    panel.MarkItemForRemoval(3, true);
    Render();
    EXPECT_EQ(Ids(panel), (std::vector<std::int64_t>{11}));
    EXPECT_EQ(dataSet.Removed(), (std::vector<std::int64_t>{12, 13, 14}));
    EXPECT_TRUE(QFile::exists(folder.filePath("a.txt")));
    EXPECT_FALSE(QFile::exists(folder.filePath("b.png")));
    EXPECT_FALSE(QFile::exists(folder.filePath("c.png")));
    EXPECT_FALSE(QFile::exists(folder.filePath("d.m4a")));
    EXPECT_EQ(syncRequests, 1);
    // Nothing left to remove: no further sync.
    Render();
    EXPECT_EQ(syncRequests, 1);
}

// A missing local file does not stop the record's removal or the sync request.
TEST_F(PreviewDlgTest, ARecordGoesEvenWhenItsLocalFileIsAlreadyGone) {
    panel.InsertItem(folder.filePath("never-written.txt"), kKindText, 21, 0, -1, true);
    panel.MarkItemForRemoval(0, false);
    Render();
    EXPECT_EQ(panel.Items().Count(), 0);
    EXPECT_EQ(dataSet.Removed(), (std::vector<std::int64_t>{21}));
    EXPECT_EQ(syncRequests, 1);
}

// The path names a folder, so the folder survives while record 31 still leaves the data set.
TEST_F(PreviewDlgTest, RemovalDeletesOnlyTheFileNotAFolder) {
    // A path that names a folder, even an empty one, is left alone.
    ASSERT_TRUE(QDir(folder.path()).mkpath("sub"));
    panel.InsertItem(folder.filePath("sub"), kKindOther, 31, 0, -1, true);
    panel.MarkItemForRemoval(0, false);
    Render();
    EXPECT_TRUE(QDir(folder.filePath("sub")).exists());
    EXPECT_EQ(dataSet.Removed(), (std::vector<std::int64_t>{31}));
}

// Each name climbs out of the Data folder through "..". The victim file beside Data must survive,
// while all three records are still removed.
TEST_F(PreviewDlgTest, RemovalNeverDeletesAFileOutsideTheDataFolder) {
    // A damaged record file can hold any name; the panel's path is built from it.
    ASSERT_TRUE(QDir(folder.path()).mkpath("Data/sub"));
    const QString victim = MakeFile("victim.txt");
    FakeDataSet damaged((folder.path() + "/Data").toStdU16String());
    damaged.records = {{61, u"../victim.txt", 3}, {62, u"sub/../../victim.txt", 2}, {63, u"..", 1}};
    CPreviewDlg loaded(nullptr, &damaged, [] {});
    loaded.LoadItems(&damaged);
    ASSERT_EQ(loaded.Items().Count(), 3);
    for (int i = 0; i < 3; ++i) loaded.MarkItemForRemoval(i, false);
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&target);
    loaded.RenderInto(dc, 0, 0);
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_EQ(loaded.Items().Count(), 0);
    EXPECT_EQ(damaged.Removed(), (std::vector<std::int64_t>{61, 62, 63}));
}

// Record 0 is skipped, so five records yield four items. The count is asked five times before
// indexes 0 to 4 and once more to end the loop, six in all. The kind follows the extension
// regardless of case (Photo.PNG is an image, a name without one is other), and each path is the
// data folder joined with the name.
TEST_F(PreviewDlgTest, LoadsEveryRecordInOrderAsLoaded) {
    FakeDataSet records(u"/acct/Data");
    // Created newest first, so the panel's order is the records' order.
    records.records = {{101, u"note.txt", 3000},
                       {0, u"deleted.png", 0},
                       {102, u"Photo.PNG", 2000},
                       {103, u"memo.m4a", 1000},
                       {104, u"archive", 500}};
    panel.LoadItems(&records);
    ASSERT_EQ(Ids(panel), (std::vector<std::int64_t>{101, 102, 103, 104}));
    // The count is asked before every index and once more at the end.
    EXPECT_EQ(records.CountCalls(), 6);
    const int kinds[] = {kKindText, kKindImage, kKindRecording, kKindOther};
    const char* paths[] = {"/acct/Data/note.txt", "/acct/Data/Photo.PNG", "/acct/Data/memo.m4a",
                           "/acct/Data/archive"};
    for (int i = 0; i < 4; ++i) {
        const PreviewItem* item = panel.Items().Item(i);
        EXPECT_EQ(item->m_nKind, kinds[i]) << i;
        EXPECT_EQ(item->m_strLocalPath, QString::fromLatin1(paths[i])) << i;
        // A text clip is ready only once its file could be read (there is none here).
        EXPECT_EQ(item->m_pCell->m_bLoaded, kinds[i] != kKindText) << i;
    }
    EXPECT_EQ(panel.Items().Item(1)->m_strTime, CPreviewDlg::TimeLabel(2000));
}

// The loader asks the count again before each index. In the first case d arrives before index 0
// and goes before index 1, so ids 1, 2 and 3 are read. In the second, one record grows to three as
// index 0 and then index 1 each add one, so 10 and 11 are read too.
TEST_F(PreviewDlgTest, LoadingFollowsACountThatChanges) {
    FakeDataSet records;
    // Created newest first, so the panel's order is the records' order.
    records.records = {{1, u"a.txt", 30}, {2, u"b.txt", 20}, {3, u"c.txt", 10}};
    // A record arrives while the first is read, and the last goes while the
    // second is read.
    records.beforeGetFileAt = [&records](int index) {
        if (index == 0) records.records.push_back({4, u"d.txt", 0});
        if (index == 1) records.records.pop_back();
    };
    panel.LoadItems(&records);
    EXPECT_EQ(Ids(panel), (std::vector<std::int64_t>{1, 2, 3}));

    // A second panel with an empty callback, fed from its own growing data set.
    CPreviewDlg grown(nullptr, &dataSet, {});
    FakeDataSet more;
    more.records = {{1, u"a.txt", 30}};
    more.beforeGetFileAt = [&more](int index) {
        if (index < 2) more.records.push_back({10 + index, u"n.txt", 20 - 10 * index});
    };
    grown.LoadItems(&more);
    EXPECT_EQ(Ids(grown), (std::vector<std::int64_t>{1, 10, 11}));
}

// A 300-character name is dropped and loading carries on with the next record.
TEST_F(PreviewDlgTest, ANameTooLongForTheBufferIsSkipped) {
    FakeDataSet records;
    records.records = {{1, std::u16string(300, u'x'), 0}, {2, u"b.txt", 0}};
    panel.LoadItems(&records);
    EXPECT_EQ(Ids(panel), (std::vector<std::int64_t>{2}));
}

// Marking with true queues the removal as an event, so one processEvents turn deletes the file,
// removes record 72 and asks for a sync with no paint at all. The later render must not repeat any
// of it.
TEST_F(PreviewDlgTest, ADeletionReachesTheDataSetOnTheNextTurnWithoutAPaint) {
    // The panel of a hidden or minimised window: nothing paints it.
    const QString kept = MakeFile("kept.txt");
    const QString gone = MakeFile("gone.txt");
    panel.InsertItem(kept, kKindText, 71, 0, -1, true);
    panel.InsertItem(gone, kKindText, 72, 0, -1, true);
    panel.MarkItemForRemoval(1, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(dataSet.Removed(), std::vector<std::int64_t>{72});
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(Ids(panel), std::vector<std::int64_t>{71});
    EXPECT_EQ(syncRequests, 1);
    // Nothing is removed twice when the panel is drawn after all.
    Render();
    EXPECT_EQ(dataSet.Removed().size(), 1u);
    EXPECT_EQ(syncRequests, 1);
}

TEST_F(PreviewDlgTest, TheOrderIsNewestFirstAfterASyncAndAfterARestartAlike) {
    // The records in the order a pass added and reported them.
    FakeDataSet records(u"/acct/Data");
    records.records = {{1, u"old.txt", 1000},
                       {2, u"newest.png", 5000},
                       {3, u"tie-first.m4a", 3000},
                       {4, u"tie-second.txt", 3000},
                       {5, u"older.png", 2000}};
    // The lambda reports each record through the client as a sync pass would, then pumps events
    // for at most 100 turns of 10 ms until every reported id is in the panel.
    auto sync = [&records](CPreviewDlg& target, std::vector<FakeDataSet::Record> reported) {
        CTidewellClient client(&records);
        client.SetMainWindow(&target, &target);
        for (const auto& record : reported)
            client.OnFileAdded(record.nId, record.strName.c_str(), record.nCreated);
        auto arrived = [&] {
            return std::all_of(reported.begin(), reported.end(), [&](const auto& record) {
                return target.FindItem(record.nId) >= 0;
            });
        };
        for (int turn = 0; turn < 100 && !arrived(); ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // The first sync: every capture reported.
    CPreviewDlg synced(nullptr, &records, {});
    sync(synced, records.records);
    // A restart: the same records loaded from the data set.
    CPreviewDlg restarted(nullptr, &records, {});
    restarted.LoadItems(&records);
    // Newest created first. Ids 3 and 4 tie at 3000, and 4, the later one in the records, comes
    // first.
    const std::vector<std::int64_t> newestFirst{2, 4, 3, 5, 1};
    EXPECT_EQ(Ids(synced), newestFirst);
    EXPECT_EQ(Ids(restarted), newestFirst);

    // A capture reported by the next pass goes to its place in both.
    for (CPreviewDlg* target : {&synced, &restarted}) {
        sync(*target, {{6, u"between.txt", 2500}});
        EXPECT_EQ(Ids(*target), (std::vector<std::int64_t>{2, 4, 3, 6, 5, 1}));
    }
}

// The panel starts narrow, and SetMode sets what IsWide reports in both directions.
TEST_F(PreviewDlgTest, ModeIsKept) {
    EXPECT_FALSE(panel.IsWide());
    panel.SetMode(true);
    EXPECT_TRUE(panel.IsWide());
    panel.SetMode(false);
    EXPECT_FALSE(panel.IsWide());
}

// Dates in the current year show month/day and time. Any other year, the last one or 2001, adds
// the four-digit year after the day.
TEST(TimeLabel, LeavesOutTheYearOnlyForThisYear) {
    const int year = QDate::currentDate().year();
    const QDateTime thisYear(QDate(year, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(CPreviewDlg::TimeLabel(thisYear.toSecsSinceEpoch()), "03/04 05:06");
    const QDateTime lastYear(QDate(year - 1, 12, 31), QTime(23, 59));
    EXPECT_EQ(CPreviewDlg::TimeLabel(lastYear.toSecsSinceEpoch()),
              QStringLiteral("12/31/%1 23:59").arg(year - 1));
    const QDateTime older(QDate(2001, 11, 12), QTime(13, 14));
    EXPECT_EQ(CPreviewDlg::TimeLabel(older.toSecsSinceEpoch()), "11/12/2001 13:14");
}

}  // namespace
