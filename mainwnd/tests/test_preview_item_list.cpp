// The item panel's list without a window: the newest-first order, the one
// checked accessor and the lookups by id, selection, and the removal step.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "mainwnd/media_player.h"
#include "mainwnd/preview_item_list.h"
#include <uikit/item_kind.h>

#include "support/fake_data_set.h"

using tidewell::test::FakeDataSet;

namespace {

// Each item gets a CMediaPlayer cell built from the same kind and path, because the selection and
// copy checks below read flags on m_pCell rather than on the item.
std::unique_ptr<PreviewItem> MakeItem(std::int64_t id, std::int64_t created = 0,
                                      const QString& path = {}, int kind = kKindRecording) {
    auto item = std::make_unique<PreviewItem>();
    item->m_nFileId = id;
    item->m_nCreatedTime = created;
    item->m_nKind = kind;
    // An empty path is replaced by one named after the id, so id 7 becomes "/nowhere/7.m4a" and
    // every item has a distinct path without the caller naming one.
    item->m_strLocalPath = path.isEmpty() ? QStringLiteral("/nowhere/%1.m4a").arg(id) : path;
    item->m_pCell =
        std::make_unique<CMediaPlayer>(kind, item->m_strLocalPath, true, false, nullptr);
    return item;
}

// Reads the file id at every position from 0 to Count() - 1, so one vector comparison checks the
// whole order.
std::vector<std::int64_t> Ids(const CPreviewItemList& list) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < list.Count(); ++i) ids.push_back(list.Item(i)->m_nFileId);
    return ids;
}

// Each case starts from an empty list and inserts at kTop, which places an item above the first
// one that is not newer. In "equal times", 2 (20) goes above 1 (20) to give [2, 1], 3 (10) falls
// below both to give [2, 1, 3], and 4 (20) goes above 2 to give [4, 2, 1, 3]. Negative times sort
// like any other value.
TEST(PreviewItemList, ArrivalsGoNewestFirstAndALaterOneStandsAboveAnEqualTime) {
    struct Arrival {
        std::int64_t id;
        std::int64_t created;
    };
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {"each newer than the last", {{1, 10}, {2, 20}, {3, 30}}, {3, 2, 1}},
        {"each older than the last", {{1, 30}, {2, 20}, {3, 10}}, {1, 2, 3}},
        {"into the middle", {{1, 30}, {2, 10}, {3, 20}}, {1, 3, 2}},
        {"equal times", {{1, 20}, {2, 20}, {3, 10}, {4, 20}}, {4, 2, 1, 3}},
        {"before 1970", {{1, -5}, {2, 0}}, {2, 1}},
    };
    for (const Case& c : cases) {
        CPreviewItemList list;
        for (const Arrival& a : c.arrivals)
            list.Insert(MakeItem(a.id, a.created), CPreviewItemList::kTop);
        EXPECT_EQ(Ids(list), c.expected) << c.name;
    }
}

// Position -1 appends, and an index such as 99 that is past the end also appends. Insert returns
// the index where the item landed, so 99 yields 3 in a list of three.
TEST(PreviewItemList, OtherPositionsAppendOrInsertBeforeAnIndex) {
    CPreviewItemList list;
    EXPECT_EQ(list.Insert(MakeItem(1, 50), -1), 0);
    EXPECT_EQ(list.Insert(MakeItem(2, 90), -1), 1);  // appended, whatever its time
    EXPECT_EQ(list.Insert(MakeItem(3, 10), 1), 1);
    EXPECT_EQ(list.Insert(MakeItem(4, 10), 99), 3);
    EXPECT_EQ(Ids(list), (std::vector<std::int64_t>{1, 3, 2, 4}));
    // The top is taken by time even in a list out of order: above the first
    // item not newer.
    EXPECT_EQ(list.TopPlaceFor(60), 0);
    // With times [50, 10, 90, 10], 60 stops at index 0 and 20 stops at index 1. 5 finds no item
    // that is not newer, so it gives 4, the count, even though the 90 at index 2 is never reached.
    EXPECT_EQ(list.TopPlaceFor(20), 1);
    EXPECT_EQ(list.TopPlaceFor(5), 4);
}

TEST(PreviewItemList, LookupsByPositionAndIdAnswerNothingOutsideTheList) {
    CPreviewItemList list;
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.ResolveItem(0, 7), -1);
    // The id sets bits above the low 32, so the lookups below only succeed if they compare all 64
    // bits.
    constexpr std::int64_t kHigh = 0x7000000000000007;
    // Inserting 8 twice sets up the duplicate that FindItem must resolve to its first position.
    for (const std::int64_t id : {7, 8, 8}) list.Insert(MakeItem(id), -1);
    list.Insert(MakeItem(kHigh, 0, "/d/high.txt", kKindText), -1);

    // These cover below zero, exactly Count() and far past it: each answers a null item, id 0 and
    // an empty path.
    for (const int outside : {-1, 4, 1000}) {
        EXPECT_EQ(list.Item(outside), nullptr) << outside;
        EXPECT_EQ(list.FileIdAt(outside), 0) << outside;
        EXPECT_TRUE(list.ItemPath(outside).isEmpty()) << outside;
    }
    EXPECT_EQ(list.ItemPath(3), "/d/high.txt");
    EXPECT_EQ(list.FindItem(8), 1);  // the first with that id
    EXPECT_EQ(list.FindItem(kHigh), 3);
    EXPECT_EQ(list.FindItem(9), -1);

    struct Case {
        int index;
        std::int64_t id;
        int expected;
    };
    // ResolveItem keeps the given index when the item there still has that id; otherwise it
    // searches by id. For {0, kHigh}, index 0 holds 7, so the search finds kHigh at 3. For {9, 7},
    // index 9 is outside the list and the search finds 7 at 0. An id of 0 never matches.
    const Case cases[] = {
        {2, 8, 2},      // still there
        {0, kHigh, 3},  // moved: found by the whole id
        {9, 7, 0},      // a stale position past the end
        {1, 5, -1},     // gone
        {0, 0, -1},     // no id
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.ResolveItem(c.index, c.id), c.expected) << c.index << " " << c.id;
}

TEST(PreviewItemList, SelectionKeepsOthersOnlyWhenAskedAndIgnoresOutsideIndexes) {
    CPreviewItemList list;
    for (int id = 1; id <= 5; ++id) list.Insert(MakeItem(id), -1);
    EXPECT_EQ(list.FirstSelected(), -1);
    // false replaces the selection and true adds to it. Selected() comes back in index order, {1,
    // 3}, although 3 was chosen first.
    list.SelectItem(3, false);
    list.SelectItem(1, true);
    list.SelectItem(7, false);  // outside: the selection stays
    list.SelectItem(-1, false);
    EXPECT_EQ(list.Selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.FirstSelected(), 1);
    list.SelectItem(4, false);
    EXPECT_EQ(list.Selected(), std::vector<int>{4});
    list.ClearSelection();
    EXPECT_TRUE(list.Selected().empty());

    // The flag is set only on the cell at that index; 5 equals Count(), so it is refused.
    EXPECT_TRUE(list.MarkCopied(2));
    EXPECT_FALSE(list.MarkCopied(5));
    EXPECT_TRUE(list.Item(2)->m_pCell->m_bCopied);
    EXPECT_FALSE(list.Item(1)->m_pCell->m_bCopied);
}

// The list is built on a FakeDataSet so the records it removes can be read back. Items at indexes
// 1 to 4 carry ids 2 to 5.
TEST(PreviewItemList, RemovalDeletesTheMarkedFilesAndRecordsInOneStep) {
    QTemporaryDir folder;
    // The Data folder must exist first, because QFile::open does not create missing directories.
    ASSERT_TRUE(QDir(folder.path()).mkpath("Data"));
    auto make = [&](const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("capture");
        return path;
    };
    const QString outside = make("outside.txt");
    FakeDataSet dataSet;
    CPreviewItemList list(&dataSet);
    list.Insert(MakeItem(1, 0, make("Data/a.txt"), kKindText), -1);
    list.Insert(MakeItem(2, 0, make("Data/b.png"), kKindImage), -1);
    list.Insert(MakeItem(3, 0, make("Data/c.m4a")), -1);
    // Item 4's path reaches the existing outside.txt through "..": its record is still removed (id
    // 4 below), but the file must survive.
    list.Insert(MakeItem(4, 0, folder.filePath("Data/../outside.txt"), kKindText), -1);
    list.Insert(MakeItem(5, 0, make("Data/e.m4a")), -1);
    // With nothing marked, RemoveMarked reports false, and index 5, one past the last, marks
    // nothing.
    EXPECT_FALSE(list.HasMarked());
    EXPECT_FALSE(list.RemoveMarked());
    EXPECT_EQ(list.MarkForRemoval(5), nullptr);

    for (const int index : {1, 2, 3, 4}) ASSERT_NE(list.MarkForRemoval(index), nullptr);
    EXPECT_TRUE(list.HasMarked());
    EXPECT_EQ(list.Count(), 5) << "marking removes nothing yet";
    EXPECT_TRUE(list.RemoveMarked());
    EXPECT_EQ(Ids(list), std::vector<std::int64_t>{1});
    EXPECT_EQ(dataSet.Removed(), (std::vector<std::int64_t>{2, 3, 4, 5}));
    EXPECT_TRUE(QFile::exists(folder.filePath("Data/a.txt")));
    for (const char* gone : {"Data/b.png", "Data/c.m4a", "Data/e.m4a"})
        EXPECT_FALSE(QFile::exists(folder.filePath(gone))) << gone;
    EXPECT_TRUE(QFile::exists(outside)) << "a path leading out of the folder is never deleted";
    // The step clears the marks, so a second RemoveMarked has no work and returns false.
    EXPECT_FALSE(list.HasMarked());
    EXPECT_FALSE(list.RemoveMarked());
}

}  // namespace
