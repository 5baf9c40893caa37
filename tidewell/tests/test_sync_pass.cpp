/*
 * Checks RunSyncPass, which takes a CFileSet, an I/O manager (a scripted FakeVault here, or null)
 * and an optional client, lists the vault's entries, brings records, Data files and remote tags in
 * line, and saves the profile. The vault logs each page it hands out, download, removal and tag
 * commit; the client logs added, ready and removed events and its stop checks. Each test compares
 * those logs, the files in Data and the profile read back through ReadSavedRecord with what it
 * expects. Entries are handled from the last listed to the first after a counting sweep, and
 * records not seen in a pass that ends normally are pruned. The tests cover the per-entry decision
 * table, stops, failures and their report text, file naming for duplicate, renamed, over-long or
 * unsafe names, and removal of leftover temporary files.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include <testing/temp_folder.h>

#include "file_set/file_set.h"
#include "support/fake_client.h"
#include "support/fake_vault.h"
#include "sync_pass/pass_report.h"
#include "sync_pass/sync_pass.h"
#include "text/utf16.h"
#include "tokener/nib_tokener.h"

using namespace tidewell;
using namespace quillory::test;
using namespace tidewell::test;
using Events = std::vector<std::string>;

namespace {

// The saved fields of one record; present false means the profile holds no record with that id.
struct RecordState {
    bool present = false;
    std::u16string tag;
    int tagChanged = 0;
    int deleted = 0;
    std::int64_t created = 0;
};

// Reads a record's fields back through the file written at the end of the pass.
RecordState ReadSavedRecord(const TempFolder& folder, std::int64_t id) {
    // Walks whole records only, so trailing bytes shorter than a record are ignored, and returns
    // the first record with a matching id.
    const std::string bytes = ReadBytes(folder.profile());
    for (std::size_t at = 0; at + sizeof(SyncFileRecord) <= bytes.size();
         at += sizeof(SyncFileRecord)) {
        SyncFileRecord record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        if (record.nFileId == id)
            return {true, record.szTag, record.bTagChanged, record.bDeleted, record.nCreatedTime};
    }
    return {};
}

// The default tag is an empty string; nullopt makes the vault answer that the tag cannot be read.
// Created defaults to 100.
FakeEntry Entry(const char16_t* name, std::int64_t id, std::optional<std::u16string> tag = u"",
                std::int64_t created = 100) {
    FakeEntry entry;
    entry.name = name;
    entry.id = id;
    entry.tag = std::move(tag);
    entry.created = created;
    return entry;
}

}  // namespace

// One case: the state before the pass (record, pending tag, deletion mark, file in Data), which
// vault calls fail, the expected client events and call counts, and the saved record and file
// after.
struct DecisionRow {
    const char* what;
    bool recordBefore, tagChanged, deleted, fileBefore;
    bool failDownload, failRemove, failCommit;
    Events events;
    int downloads, removals, commits;
    bool recordAfter, fileAfter;
    int tagChangedAfter, deletedAfter;
    std::u16string tagAfter;
};

TEST(SyncPass, FollowsTheDecisionTable) {
    const Events both = {"added 10 a.jpg 100", "ready 10 a.jpg 100"};
    // "known, file gone" downloads again and reports added and ready; a failed tag upload keeps
    // the mark and the local text; a failed removal keeps the record with its deletion mark while
    // its file stays gone.
    const DecisionRow rows[] = {
        {"new, no local file", false, false, false, false, false, false, false, both, 1, 0, 0, true,
         true, 0, 0, u"remote"},
        {"new, local file present", false, false, false, true, false, false, false, both, 0, 0, 0,
         true, true, 0, 0, u"remote"},
        {"known, file present",
         true,
         false,
         false,
         true,
         false,
         false,
         false,
         {},
         0,
         0,
         0,
         true,
         true,
         0,
         0,
         u"remote"},
        {"known, file gone", true, false, false, false, false, false, false, both, 1, 0, 0, true,
         true, 0, 0, u"remote"},
        {"tag changed, upload ok",
         true,
         true,
         false,
         true,
         false,
         false,
         false,
         {},
         0,
         0,
         1,
         true,
         true,
         0,
         0,
         u"local"},
        {"tag changed, file gone", true, true, false, false, false, false, false, both, 1, 0, 1,
         true, true, 0, 0, u"local"},
        {"tag changed, upload fails: change kept",
         true,
         true,
         false,
         true,
         false,
         false,
         true,
         {},
         0,
         0,
         1,
         true,
         true,
         1,
         0,
         u"local"},
        {"deleted, removal ok",
         true,
         false,
         true,
         false,
         false,
         false,
         false,
         {},
         0,
         1,
         0,
         false,
         false,
         0,
         0,
         u""},
        {"deleted, removal fails: deletion kept",
         true,
         false,
         true,
         false,
         false,
         true,
         false,
         {},
         0,
         1,
         0,
         true,
         false,
         0,
         1,
         u"remote"},
        {"new, download fails: added, not ready",
         false,
         false,
         false,
         false,
         true,
         false,
         false,
         {"added 10 a.jpg 100"},
         1,
         0,
         0,
         true,
         false,
         0,
         0,
         u"remote"},
    };
    for (const DecisionRow& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        // Held in an optional so the setup below can rebuild it from the saved profile.
        std::optional<CFileSet> files(std::in_place, folder.u16());
        if (row.fileBefore) WriteBytes(folder.data() / "a.jpg", "old copy");
        if (row.recordBefore) {
            std::u16string tag;
            // Created time 5 tells the record's own time apart from the listing's 100.
            files->ReconcileEntry(10, u"a.jpg", tag, 5);
            // Flag 0 sets the text without making it pending.
            files->SetRecordTag(10, u"old", 0);
            if (row.tagChanged) files->SetRecordTag(10, u"local", 1);
            if (row.deleted) files->RemoveLocalFile(10);
            files->SaveAll();
            files.emplace(folder.u16());  // what the pass sees comes from disk
        }
        FakeVault vault;
        FakeEntry entry = Entry(u"a.jpg", 10, u"remote");
        entry.failDownload = row.failDownload;
        // A failed download leaves bytes behind, so the row also checks that they do not end up as
        // a.jpg.
        entry.leavePartialFile = row.failDownload;
        entry.failRemove = row.failRemove;
        entry.failCommit = row.failCommit;
        vault.entries = {entry};
        FakeClient client;

        // Every row returns 1: a failed download, removal or commit does not fail the pass.
        EXPECT_EQ(RunSyncPass(*files, &vault, &client), 1);
        EXPECT_EQ(client.events, row.events);
        EXPECT_EQ(vault.downloads.size(), std::size_t(row.downloads));
        EXPECT_EQ(vault.removals.size(), std::size_t(row.removals));
        EXPECT_EQ(vault.commits.size(), std::size_t(row.commits));
        if (row.commits) {
            EXPECT_EQ(vault.commits[0].second, u"local");
        }
        // Every page the vault handed out was given back.
        EXPECT_EQ(vault.livePages, 0);
        const RecordState saved = ReadSavedRecord(folder, 10);
        EXPECT_EQ(saved.present, row.recordAfter);
        EXPECT_EQ(std::filesystem::exists(folder.data() / "a.jpg"), row.fileAfter);
        if (row.recordAfter) {
            EXPECT_EQ(saved.tagChanged, row.tagChangedAfter);
            EXPECT_EQ(saved.deleted, row.deletedAfter);
            EXPECT_EQ(saved.tag, row.tagAfter);
            // The listing's 100 replaces the stored 5 except in the row where the deletion mark is
            // kept.
            EXPECT_EQ(saved.created, row.deletedAfter ? 5 : 100);
        }
    }
}

TEST(SyncPass, ReportsEntriesFromTheLastListedToTheFirst) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault vault;
    vault.entries = {Entry(u"one.png", 1, u"", 11), Entry(u"two.txt", 2, u"", 22),
                     Entry(u"three.m4a", 3, u"", 33)};
    FakeClient client;
    EXPECT_EQ(RunSyncPass(files, &vault, &client), 1);
    EXPECT_EQ(client.events,
              (Events{"added 3 three.m4a 33", "ready 3 three.m4a 33", "added 2 two.txt 22",
                      "ready 2 two.txt 22", "added 1 one.png 11", "ready 1 one.png 11"}));
    // Once to count what is new, once to handle it.
    EXPECT_EQ(vault.pagesTaken, (std::vector<int>{2, 1, 0, 2, 1, 0}));
    // The downloaded file holds the vault's default content.
    EXPECT_EQ(ReadBytes(folder.data() / "two.txt"), "capture");
}

TEST(SyncPass, AnEmptyListingForgetsEveryRecordButKeepsTheFiles) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault vault;
    vault.entries = {Entry(u"a.png", 1), Entry(u"b.png", 2)};
    // The first pass handles 2, then 1, so the records sit in that order.
    RunSyncPass(files, &vault, nullptr);

    FakeVault empty;
    FakeClient client;
    EXPECT_EQ(RunSyncPass(files, &empty, &client), 1);
    // Pruning from the last index removes record 1 before record 2.
    EXPECT_EQ(client.events,
              (Events{"removed 1", "removed 2"}));  // records were added last listed first
    EXPECT_EQ(files.GetFileCount(), 0);
    // The profile is rewritten empty, while the files in Data stay.
    EXPECT_EQ(std::filesystem::file_size(folder.profile()), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder.data() / "a.png"));
}

TEST(SyncPass, AFailedListingChangesAndReportsNothing) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault vault;
    vault.entries = {Entry(u"a.png", 1)};
    RunSyncPass(files, &vault, nullptr);
    const std::string before = ReadBytes(folder.profile());

    FakeVault broken;
    broken.failListing = true;
    FakeClient client;
    // A failed listing returns 0, reports nothing and leaves the profile byte for byte.
    EXPECT_EQ(RunSyncPass(files, &broken, &client), 0);
    EXPECT_TRUE(client.events.empty());
    EXPECT_EQ(files.GetFileCount(), 1);
    EXPECT_EQ(ReadBytes(folder.profile()), before);
    EXPECT_EQ(RunSyncPass(files, nullptr, &client), 0);  // never signed in
    EXPECT_EQ(files.GetFileCount(), 1);
}

TEST(SyncPass, AStopEndsThePassAfterTheCurrentEntryAndPrunesNothing) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault first;
    first.entries = {Entry(u"old.png", 9)};
    RunSyncPass(files, &first, nullptr);

    FakeVault vault;
    vault.entries = {Entry(u"a.png", 1), Entry(u"b.png", 2), Entry(u"c.png", 3)};
    FakeClient client;
    // With this setting, entries 3 and 2 are handled and the pass stops before entry 1, returning
    // 0.
    client.stopAfterChecks = 2;
    EXPECT_EQ(RunSyncPass(files, &vault, &client), 0);
    EXPECT_EQ(client.events, (Events{"added 3 c.png 100", "ready 3 c.png 100", "added 2 b.png 100",
                                     "ready 2 b.png 100"}));
    EXPECT_EQ(vault.pagesTaken, (std::vector<int>{2, 1, 0, 2, 1}));  // counted, then handled
    // Records 9, 3 and 2: without a full pass nothing is pruned.
    EXPECT_EQ(files.GetFileCount(), 3);                              // the unlisted record stays
    EXPECT_TRUE(ReadSavedRecord(folder, 2).present);  // saved although the pass stopped
    EXPECT_TRUE(ReadSavedRecord(folder, 9).present);
}

TEST(SyncPass, AnEntryListedTwiceIsFetchedOnce) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault vault;
    // Id 5 twice, with different tags and times.
    vault.entries = {Entry(u"a.png", 5, u"x", 100), Entry(u"a.png", 5, u"y", 200)};
    FakeClient client;
    EXPECT_EQ(RunSyncPass(files, &vault, &client), 1);
    EXPECT_EQ(vault.downloads.size(), 1u);
    // The second listed, handled first, gives the reported time 200; the first listed, handled
    // last, leaves its tag "x" and time 100 in the record.
    EXPECT_EQ(client.events, (Events{"added 5 a.png 200", "ready 5 a.png 200"}));
    EXPECT_EQ(files.GetFileCount(), 1);
    const RecordState saved = ReadSavedRecord(folder, 5);
    EXPECT_EQ(saved.tag, u"x");  // the first listed occurrence is handled last
    EXPECT_EQ(saved.created, 100);
}

TEST(SyncPass, AnEntryListedTwiceStaysRemovedOnceRemoved) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault first;
    first.entries = {Entry(u"a.png", 5)};
    RunSyncPass(files, &first, nullptr);
    // Marks record 5 deleted and removes its file.
    files.RemoveLocalFile(5);

    FakeVault vault;
    vault.entries = {Entry(u"a.png", 5), Entry(u"a.png", 5)};
    FakeClient client;
    EXPECT_EQ(RunSyncPass(files, &vault, &client), 1);
    // Only the first occurrence sends a removal; the repeat finds no record and fetches nothing.
    EXPECT_EQ(vault.removals, (std::vector<std::int64_t>{5}));
    EXPECT_TRUE(vault.downloads.empty());
    EXPECT_TRUE(client.events.empty());
    EXPECT_EQ(files.GetFileCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "a.png"));
}

TEST(SyncPass, ADeletionMarkOtherThanOneReadsAsLiveEverywhere) {
    TempFolder folder;
    SyncFileRecord record{};
    std::copy_n(u"a.png", 5, record.szFileName);
    record.nFileId = 7;
    // Any value besides 1 reads as not deleted.
    record.bDeleted = 2;  // a damaged file
    WriteBytes(folder.profile(),
               std::string(reinterpret_cast<const char*>(&record), sizeof record));
    CFileSet files(folder.u16());
    char16_t name[260];
    unsigned capacity = 260;
    ASSERT_EQ(files.GetFileAt(0, nullptr, name, &capacity), 7);  // listed as live

    FakeVault vault;
    vault.entries = {Entry(u"a.png", 7)};
    FakeClient client;
    EXPECT_EQ(RunSyncPass(files, &vault, &client), 1);
    EXPECT_TRUE(vault.removals.empty());
    // Treated as live, the record gets a download and no removal.
    EXPECT_EQ(client.events, (Events{"added 7 a.png 100", "ready 7 a.png 100"}));
    EXPECT_TRUE(std::filesystem::exists(folder.data() / "a.png"));
}

TEST(SyncPass, RemoteTagsZeroOrUnreadableAreEmpty) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault vault;
    vault.entries = {Entry(u"zero.txt", 1, u"0"), Entry(u"none.txt", 2, std::nullopt),
                     Entry(u"text.txt", 3, u"Grüße 😀"), Entry(u"zeros.txt", 4, u"00"),
                     Entry(u"long.txt", 5, std::u16string(300, u'x'))};
    RunSyncPass(files, &vault, nullptr);
    // A tag of "0" and an unreadable tag are both stored empty; "00" is kept as text; 300 units
    // are cut to 259.
    EXPECT_EQ(ReadSavedRecord(folder, 1).tag, u"");
    EXPECT_EQ(ReadSavedRecord(folder, 2).tag, u"");
    EXPECT_EQ(ReadSavedRecord(folder, 3).tag, u"Grüße 😀");
    EXPECT_EQ(ReadSavedRecord(folder, 4).tag, u"00");
    EXPECT_EQ(ReadSavedRecord(folder, 5).tag, std::u16string(259, u'x'));
}

TEST(SyncPass, SkipsUnsupportedAndUnsafeNames) {
    TempFolder folder;
    const auto outside = folder.path() / "outside";
    std::filesystem::create_directories(outside);
    // The set works in "account", so names with ../ segments would reach the temporary folder or
    // "outside" from Data.
    std::filesystem::create_directories(folder.path() / "account");
    CFileSet files((folder.path() / "account").u16string());
    FakeVault vault;
    // Ten entries: only "SHOUT.JPG" and "dots..mp3" are taken. ".jpeg" is not among the accepted
    // extensions here, a name without one is skipped, and so are empty, dot, path and ../ names; a
    // double dot inside a name is allowed.
    vault.entries = {Entry(u"photo.jpeg", 1),
                     Entry(u"noextension", 2),
                     Entry(u"../escape.png", 3),
                     Entry(u"../../outside/x.jpg", 4),
                     Entry(u"sub/inner.txt", 5),
                     Entry(u"..", 6),
                     Entry(u".", 7),
                     Entry(u"", 8),
                     Entry(u"SHOUT.JPG", 10),
                     Entry(u"dots..mp3", 11)};
    FakeClient client;
    EXPECT_EQ(RunSyncPass(files, &vault, &client), 1);
    EXPECT_EQ(client.events, (Events{"added 11 dots..mp3 100", "ready 11 dots..mp3 100",
                                     "added 10 SHOUT.JPG 100", "ready 10 SHOUT.JPG 100"}));
    // Downloads follow the handling order, last listed first.
    EXPECT_EQ(vault.downloads, (std::vector<std::int64_t>{11, 10}));
    EXPECT_EQ(files.GetFileCount(), 2);
    EXPECT_EQ(vault.livePages, 0);
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "escape.png"));
    // Ten checks for ten entries: one per entry, skipped ones included.
    EXPECT_EQ(client.checks, 10);  // a stop is honoured after skipped entries too
}

TEST(SyncPass, APassThatChangesNothingWritesNothing) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault vault;
    vault.entries = {Entry(u"a.png", 1, u"t"), Entry(u"b.png", 2)};
    RunSyncPass(files, &vault, nullptr);
    struct stat before {};
    ASSERT_EQ(::stat(folder.profile().c_str(), &before), 0);

    FakeVault again;
    again.entries = vault.entries;
    FakeClient client;
    // An interval of 0 saves as soon as anything changes, so an unchanged inode shows that nothing
    // changed.
    EXPECT_EQ(RunSyncPass(files, &again, &client, SyncPassOptions{std::chrono::milliseconds(0)}),
              1);
    struct stat after {};
    ASSERT_EQ(::stat(folder.profile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a write would have renamed a new file in
    EXPECT_TRUE(client.events.empty());
}

TEST(SyncPass, SavesDuringAPassAtMostOncePerInterval) {
    for (const auto interval :
         {std::chrono::milliseconds(0), std::chrono::milliseconds(3'600'000)}) {
        TempFolder folder;
        CFileSet files(folder.u16());
        FakeVault vault;
        for (int id = 1; id <= 4; ++id)
            vault.entries.push_back(
                Entry((u"f" + std::u16string(1, char16_t(u'0' + id)) + u".png").c_str(), id));
        std::vector<std::uintmax_t> sizesSeen;
        // Runs before each file is written and records the profile's size at that moment, 0 when
        // it does not exist yet.
        vault.onDownload = [&](std::int64_t) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(folder.profile(), ec);
            sizesSeen.push_back(ec ? 0 : size);
        };
        RunSyncPass(files, &vault, nullptr, SyncPassOptions{interval});
        if (interval.count() == 0) {
            // With interval 0 each finished entry is saved before the next download: 0, then 1072,
            // 2144 and 3216 bytes, one record more each time.
            EXPECT_EQ(sizesSeen, (std::vector<std::uintmax_t>{0, 1072, 2144, 3216}));
        } else {
            // With a one-hour interval nothing is saved during the pass.
            EXPECT_EQ(sizesSeen, (std::vector<std::uintmax_t>{0, 0, 0, 0}));
        }
        // The end of the pass saves all four records in either case.
        EXPECT_EQ(std::filesystem::file_size(folder.profile()), 4 * 1072u);
    }
}

TEST(SyncPass, PendingChangesAreRetriedByTheNextPass) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault first;
    first.entries = {Entry(u"keep.png", 1), Entry(u"tagme.png", 2), Entry(u"late.png", 3)};
    // late.png is listed last, so it is handled first and reported added without ready.
    first.entries[2].failDownload = true;
    FakeClient client;
    RunSyncPass(files, &first, &client);
    EXPECT_EQ(client.events[0], "added 3 late.png 100");
    EXPECT_EQ(client.events[1], "added 2 tagme.png 100");

    // Marks record 1 for deletion and makes a tag for record 2 pending.
    files.RemoveLocalFile(1);
    files.SetFileTag(2, u"Titel für später");
    FakeVault failing;
    failing.entries = {Entry(u"keep.png", 1), Entry(u"tagme.png", 2), Entry(u"late.png", 3)};
    // All three pending actions fail in this pass.
    failing.entries[0].failRemove = true;
    failing.entries[1].failCommit = true;
    failing.entries[2].failDownload = true;
    FakeClient second;
    RunSyncPass(files, &failing, &second);
    // Only late.png's added shows up again; record 1 is not downloaded again although its file is
    // gone, as its deletion is still pending.
    EXPECT_EQ(second.events,
              (Events{"added 3 late.png 100"}));  // no removal reported, no re-download of 1
    EXPECT_EQ(failing.downloads, (std::vector<std::int64_t>{3}));

    FakeVault working;
    working.entries = {Entry(u"keep.png", 1), Entry(u"tagme.png", 2, u"old"),
                       Entry(u"late.png", 3)};
    FakeClient third;
    EXPECT_EQ(RunSyncPass(files, &working, &third), 1);
    EXPECT_EQ(third.events, (Events{"added 3 late.png 100", "ready 3 late.png 100"}));
    // Once removal, commit and download work, each pending action is done once and the marks are
    // cleared in the saved profile.
    EXPECT_EQ(working.removals, (std::vector<std::int64_t>{1}));
    ASSERT_EQ(working.commits.size(), 1u);
    EXPECT_EQ(working.commits[0].second, u"Titel für später");
    EXPECT_FALSE(ReadSavedRecord(folder, 1).present);
    EXPECT_EQ(ReadSavedRecord(folder, 2).tagChanged, 0);
    EXPECT_EQ(ReadSavedRecord(folder, 2).tag, u"Titel für später");

    FakeVault quiet;
    quiet.entries = {Entry(u"tagme.png", 2, u"Titel für später"), Entry(u"late.png", 3)};
    RunSyncPass(files, &quiet, nullptr);
    EXPECT_TRUE(quiet.commits.empty());  // uploaded once
}

TEST(SyncPass, ADeletionDuringTheDownloadWins) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault vault;
    vault.entries = {Entry(u"a.png", 1)};
    // The record is marked deleted while its file is being written.
    vault.onDownload = [&](std::int64_t id) { files.RemoveLocalFile(id); };
    FakeClient client;
    RunSyncPass(files, &vault, &client);
    EXPECT_TRUE(client.events.empty());
    // The download's file does not stay and no event is reported, as the deletion was made during
    // the download.
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "a.png"));
    EXPECT_EQ(ReadSavedRecord(folder, 1).deleted, 1);
}

TEST(SyncPass, ARecordNamesTheFileItsListedNameStandsFor) {
    TempFolder folder;
    CFileSet files(folder.u16());
    WriteBytes(folder.data() / "Meeting 10:30.txt", "already here");
    WriteBytes(folder.data() / "30.txt", "another capture");
    FakeVault vault;
    // Names with ':' and '\\' are kept whole, not cut to their last part.
    vault.entries = {Entry(u"30.txt", 1), Entry(u"Meeting 10:30.txt", 2), Entry(u"a\\b.png", 3)};
    FakeClient client;
    RunSyncPass(files, &vault, &client);
    // Files already present under the exact listed names count, so only id 3 is downloaded.
    EXPECT_EQ(vault.downloads, (std::vector<std::int64_t>{3}));
    char16_t name[260];
    std::vector<std::u16string> names;
    for (int index = 0; index < files.GetFileCount(); ++index) {
        unsigned capacity = 260;
        if (files.GetFileAt(index, nullptr, name, &capacity)) names.push_back(name);
    }
    // Record order is last listed first, and each record keeps its full listed name.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a\\b.png", u"Meeting 10:30.txt", u"30.txt"}));
    files.RemoveLocalFile(2);  // must not take the other capture with it
    EXPECT_EQ(ReadBytes(folder.data() / "30.txt"), "another capture");
    // Only the file of record 2 is removed; "30.txt" belongs to record 1.
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "Meeting 10:30.txt"));
}

namespace {

// Names of records GetFileAt copies, in index order; deleted ones are left out.
std::vector<std::u16string> RecordNames(const CFileSet& files) {
    std::vector<std::u16string> names;
    for (int index = 0; index < files.GetFileCount(); ++index) {
        char16_t name[260];
        unsigned capacity = 260;
        if (files.GetFileAt(index, nullptr, name, &capacity)) names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(SyncPass, TwoEntriesUnderOneNameGetAFileEach) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault vault;
    vault.entries = {Entry(u"same.txt", 1), Entry(u"same.txt", 2)};
    vault.entries[0].content = "first";
    vault.entries[1].content = "second";
    FakeClient client;
    EXPECT_EQ(RunSyncPass(files, &vault, &client), 1);
    // The last listed is handled first and keeps the listed name.
    EXPECT_EQ(client.events, (Events{"added 2 same.txt 100", "ready 2 same.txt 100",
                                     "added 1 same (1).txt 100", "ready 1 same (1).txt 100"}));
    // The second copy's name carries its id before the extension, so each entry has a file of its
    // own.
    EXPECT_EQ(ReadBytes(folder.data() / "same.txt"), "second");
    EXPECT_EQ(ReadBytes(folder.data() / "same (1).txt"), "first");

    // The names hold at the next pass, also from disk, and nothing is fetched again.
    CFileSet reloaded(folder.u16());
    FakeVault again;
    again.entries = vault.entries;
    FakeClient quiet;
    EXPECT_EQ(RunSyncPass(reloaded, &again, &quiet), 1);
    // No downloads and no events: the two records and both files are found as they are.
    EXPECT_TRUE(again.downloads.empty());
    EXPECT_TRUE(quiet.events.empty());
    EXPECT_EQ(RecordNames(reloaded), (std::vector<std::u16string>{u"same.txt", u"same (1).txt"}));

    // Deleting one leaves the other's copy.
    reloaded.RemoveLocalFile(2);
    // Only the file of record 2 goes.
    EXPECT_EQ(FilesIn(folder.data()), (std::vector<std::string>{"same (1).txt"}));
    EXPECT_EQ(ReadBytes(folder.data() / "same (1).txt"), "first");
}

TEST(SyncPass, TwoRecordsThatShareAFileFetchTheirOwnCopies) {
    // As older versions left them: two records naming one file whose content is one of theirs.
    TempFolder folder;
    std::string bytes;
    for (const std::int64_t id : {1, 2}) {
        SyncFileRecord record{};
        std::copy_n(u"same.png", 8, record.szFileName);
        record.nFileId = id;
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    WriteBytes(folder.profile(), bytes);
    std::filesystem::create_directories(folder.data());
    // One file claimed by two records, with content that belongs to neither.
    WriteBytes(folder.data() / "same.png", "whose?");
    CFileSet files(folder.u16());
    FakeVault vault;
    vault.entries = {Entry(u"same.png", 1), Entry(u"same.png", 2)};
    vault.entries[0].content = "one";
    vault.entries[1].content = "two";
    EXPECT_EQ(RunSyncPass(files, &vault, nullptr), 1);
    // Both entries are fetched: id 1 keeps "same.png" with its own content and id 2 gets "same
    // (2).png".
    EXPECT_EQ(FilesIn(folder.data()), (std::vector<std::string>{"same (2).png", "same.png"}));
    EXPECT_EQ(ReadBytes(folder.data() / "same.png"), "one");
    EXPECT_EQ(ReadBytes(folder.data() / "same (2).png"), "two");
}

TEST(SyncPass, ARenamedEntryTakesItsCopyAlong) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault first;
    first.entries = {Entry(u"old name.m4a", 5, u"", 100)};
    first.entries[0].content = "audio";
    RunSyncPass(files, &first, nullptr);

    FakeVault renamed;
    renamed.entries = {Entry(u"new name.m4a", 5, u"", 100)};
    FakeClient client;
    // Same id under a new name: the copy is moved, nothing is downloaded, and it is reported added
    // and ready under the new name.
    EXPECT_EQ(RunSyncPass(files, &renamed, &client), 1);
    EXPECT_TRUE(renamed.downloads.empty());
    EXPECT_EQ(client.events, (Events{"added 5 new name.m4a 100", "ready 5 new name.m4a 100"}));
    EXPECT_EQ(FilesIn(folder.data()), (std::vector<std::string>{"new name.m4a"}));
    EXPECT_EQ(ReadBytes(folder.data() / "new name.m4a"), "audio");
    // A set loaded from disk sees only the new name.
    EXPECT_EQ(RecordNames(CFileSet(folder.u16())), (std::vector<std::u16string>{u"new name.m4a"}));
}

TEST(SyncPass, ASecondFilesNameFitsAPathAndKeepsTheExtension) {
    TempFolder folder;
    CFileSet files(folder.u16());
    // The listed name fills what a path in Data leaves, so the id must replace part of it.
    const std::size_t room = 259 - (files.DataDir().size() + 1);
    // The stem gives way a unit at a time from its end; the cut reaches the pair after four.
    const std::u16string listed = std::u16string(room - 10, u'n') + u"\U0001F600nnnn.txt";
    FakeVault vault;
    // Two ids share a listed name that fills the room exactly; the id handled first keeps it, and
    // the other needs " (10)", five units more, so its stem is cut: four n go, then the pair goes
    // whole, six units in all.
    vault.entries = {Entry(listed.c_str(), 10), Entry(listed.c_str(), 123456789012)};
    EXPECT_EQ(RunSyncPass(files, &vault, nullptr), 1);
    const std::vector<std::u16string> names = RecordNames(files);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], listed);
    const std::u16string& second = names[1];
    EXPECT_TRUE(second.ends_with(u" (10).txt"));
    EXPECT_LE(files.DataDir().size() + 1 + second.size(), 259u);
    // " (10).txt" is nine units, so index size - 10 is the last stem unit left, which must not be
    // a high surrogate.
    EXPECT_FALSE(second[second.size() - 10] >= 0xD800 &&
                 second[second.size() - 10] <= 0xDBFF);  // no half pair
    EXPECT_TRUE(std::filesystem::exists(folder.data() / std::filesystem::path(second)));
}

TEST(SyncPass, LeftoversOfAKilledProcessGoAndOnlyThey) {
    TempFolder folder;
    std::filesystem::create_directories(folder.data());
    // Names of temporary files in both places that are removed when a set is built.
    const std::vector<std::string> leftovers = {
        "profile.cfg.quillory-new-ab12cd34", "Data/.a.jpg.quillory-part-k3x9q0aa",
        "Data/.Foto Straße.JPG.quillory-part-00000000",
        "Data/." + std::string(228, 'n') + ".quillory-part-abc12345"};
    // A user's own names, also those that look like a temporary file of some other making.
    const std::vector<std::string> kept = {"profile.cfg.bak",
                                           "profile.cfg.backup",
                                           "profile.cfg.Ab12Cd",
                                           "profile.cfg.quillory-new-ab12cd3",
                                           "profile.cfg.quillory-new-AB12CD34",
                                           "Data/.bashrc",
                                           "Data/.x.jpg.part-backup",
                                           "Data/.a.jpg.part-k3x9q0",
                                           "Data/.notes.quillory-part-abc12345",
                                           "Data/.a.jpg.quillory-part-ABC12345",
                                           "Data/a.jpg.quillory-part-abc12345",
                                           "Data/.a.jpg.quillory-part-abc1234",
                                           "Data/note.txt"};
    for (const auto& name : leftovers) WriteBytes(folder.path() / name, "x");
    for (const auto& name : kept) WriteBytes(folder.path() / name, "x");
    // A directory with a leftover's name is not a file and stays.
    std::filesystem::create_directories(folder.data() /
                                        ".d.png.quillory-part-abc12345");  // not a file
    // A link with a leftover's name stays, as does the file it points to.
    std::filesystem::create_symlink(folder.path() / "profile.cfg.bak",
                                    folder.path() / "profile.cfg.quillory-new-zz99yy00");

    // Building the set removes the leftovers.
    CFileSet files(folder.u16());
    for (const auto& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(folder.path() / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder.path() / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder.data() / ".d.png.quillory-part-abc12345"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "profile.cfg.quillory-new-zz99yy00"));

    // One left while this process runs (another was killed) goes at the next pass.
    WriteBytes(folder.data() / ".late.png.quillory-part-zzzzzzzz", "x");
    FakeVault vault;
    EXPECT_EQ(RunSyncPass(files, &vault, nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.data() / ".late.png.quillory-part-zzzzzzzz"));
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder.path() / name)) << name;
}

TEST(SyncPass, AFailureSaysWhichStepAndWhy) {
    struct Row {
        const char* what;
        bool failListing, failDownload, failRemove, failCommit, stop, noIO;
        int result;
        std::u16string expected;
    };
    // Per-entry failures read "<step> of <name> failed: <reason>" and still return 1; a listing
    // failure or a stop returns 0.
    const Row rows[] = {
        {"listing", true, false, false, false, false, false, 0,
         u"listing failed: reason from the I/O layer"},
        {"not signed in", false, false, false, false, false, true, 0,
         u"listing failed: not signed in"},
        {"download", false, true, false, false, false, false, 1,
         u"download of b.png failed: reason from the I/O layer"},
        {"removal", false, false, true, false, false, false, 1,
         u"removal of a.png failed: reason from the I/O layer"},
        {"tag upload", false, false, false, true, false, false, 1,
         u"tag upload of a.png failed: reason from the I/O layer"},
        {"stop", false, false, false, false, true, false, 0, u"pass failed: stopped on request"},
        {"nothing", false, false, false, false, false, false, 1, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        CFileSet files(folder.u16());
        FakeVault first;
        first.entries = {Entry(u"a.png", 1)};
        RunSyncPass(files, &first, nullptr);
        if (row.failRemove) files.RemoveLocalFile(1);
        if (row.failCommit) files.SetFileTag(1, u"title");

        FakeVault vault;
        vault.failListing = row.failListing;
        vault.entries = {Entry(u"a.png", 1), Entry(u"b.png", 2)};
        vault.entries[0].failRemove = row.failRemove;
        vault.entries[0].failCommit = row.failCommit;
        vault.entries[1].failDownload = row.failDownload;
        FakeClient client;
        // The client asks to stop at its first check.
        if (row.stop) client.stopAfterChecks = 1;
        SyncPassOptions options;
        // Supplies the reason text; with no I/O manager the listing's reason is "not signed in"
        // instead.
        options.ioFailure = [] { return u"reason from the I/O layer"; };
        CPassReport report;
        // Each row shows the pass replaces the stale text, emptying it when nothing fails.
        report.strFailure = u"stale";
        EXPECT_EQ(RunSyncPass(files, row.noIO ? nullptr : &vault, &client, options, &report),
                  row.result);
        EXPECT_EQ(report.strFailure, row.expected);
    }
}

// A tag the listing already shows (an upload whose reply was lost, a pass killed before it saved)
// is not uploaded a second time; the pending mark goes either way.
TEST(SyncPass, APendingTagIsUploadedOnlyWhenTheListingLacksIt) {
    struct Row {
        const char* what;
        std::u16string pending;
        std::optional<std::u16string> listed;  // nullopt: the entry has no tag
        std::size_t commits;
    };
    // An unreadable tag counts as empty, so "both empty" commits nothing, while clearing a listed
    // tag does commit.
    const Row rows[] = {
        {"listed equal", u"Titel für später", u"Titel für später", 0},
        {"listed other", u"Titel für später", u"alt", 1},
        {"both empty", u"", std::nullopt, 0},
        {"cleared locally", u"", u"alt", 1},
        {"set where none is", u"neu", std::nullopt, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        CFileSet files(folder.u16());
        FakeVault first;
        first.entries = {Entry(u"clip.aac", 4, u"alt")};
        ASSERT_EQ(RunSyncPass(files, &first, nullptr), 1);
        // Marks the new text pending for the second pass.
        files.SetFileTag(4, row.pending.c_str());

        FakeVault vault;
        vault.entries = {Entry(u"clip.aac", 4, row.listed)};
        EXPECT_EQ(RunSyncPass(files, &vault, nullptr), 1);
        EXPECT_EQ(vault.commits.size(), row.commits);
        if (row.commits) {
            EXPECT_EQ(vault.commits[0].second, row.pending);
        }
        const RecordState saved = ReadSavedRecord(folder, 4);
        // The mark is gone in every row, with or without a commit, and the saved tag is the
        // pending text.
        EXPECT_EQ(saved.tagChanged, 0);
        EXPECT_EQ(saved.tag, row.pending);
    }
}

// A stop that arrives while the pass talks to a page leaves the entry's record exactly as it was:
// a page read while stopped answers no tag and a zero time, which are not the entry's.
TEST(SyncPass, AStopDuringAnEntryLeavesItsRecordAsItWas) {
    struct Row {
        const char* step;
        const char* pending;  // "tag", "deletion" or ""
    };
    // The page step at which the stop arrives, and whether a tag change or a deletion is pending.
    const Row rows[] = {{"name", ""},           {"id", ""},     {"tag", ""},
                        {"created time", ""},   {"tag", "tag"}, {"commit", "tag"},
                        {"removal", "deletion"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.step) + " " + row.pending);
        TempFolder folder;
        CFileSet files(folder.u16());
        FakeVault first;
        first.entries = {Entry(u"rec.m4a", 7, u"My title", 1683356889)};
        ASSERT_EQ(RunSyncPass(files, &first, nullptr), 1);
        if (std::string(row.pending) == "tag") files.SetFileTag(7, u"New title");
        if (std::string(row.pending) == "deletion") files.RemoveLocalFile(7);
        const RecordState before = ReadSavedRecord(folder, 7);
        ASSERT_TRUE(before.present);

        CNibTokener tokener;
        FakeVault vault;
        vault.entries = {Entry(u"rec.m4a", 7, u"My title", 1683356889)};
        vault.tokener = &tokener;
        // The vault was lent this token holder, so setting it during the named step is the stop
        // the vault sees.
        vault.onPageCall = [&](std::string_view step) {
            if (step == row.step) tokener.SetValue(1);
        };
        FakeClient client;  // never asks itself: the stop reaches the I/O manager alone
        // The pass returns 0, no commit or removal goes out, and the record keeps every field it
        // had, including the created time from the first pass.
        EXPECT_EQ(RunSyncPass(files, &vault, &client), 0);
        EXPECT_TRUE(client.events.empty());
        EXPECT_TRUE(vault.commits.empty());
        EXPECT_TRUE(vault.removals.empty());
        EXPECT_EQ(files.GetFileCount(), 1);
        const RecordState after = ReadSavedRecord(folder, 7);
        EXPECT_TRUE(after.present);
        EXPECT_EQ(after.tag, before.tag);
        EXPECT_EQ(after.created, before.created);
        EXPECT_EQ(after.tagChanged, before.tagChanged);
        EXPECT_EQ(after.deleted, before.deleted);
        EXPECT_EQ(after.created, 1683356889);
    }
}

// Linux takes file names of at most 255 bytes, and a record and a path hold 259 units. A
// capture whose name is longer arrives once under a shortened name of its own: a record that
// can hold the listed name keeps it and its file's name is cut; one that cannot holds the
// shortened "STEM (ID).EXT" itself.
TEST(SyncPass, ANameLongerThanAFileNameArrivesOnceUnderAShortenedName) {
    std::u16string chinese;
    // 95 consecutive code units from U+4E00, three UTF-8 bytes each.
    for (int i = 0; i < 95; ++i) chinese += static_cast<char16_t>(u'\u4e00' + i);
    TempFolder folder;
    CFileSet files(folder.u16());
    struct Row {
        std::int64_t id;
        std::u16string listed;
        bool recordKeepsListedName;
    };
    const std::vector<Row> rows = {
        {1, chinese + u".txt", true},                     // 99 units, 289 bytes
        {2, chinese + u"\U0001F600.txt", true},           // the same beginning
        {3, std::u16string(296, u'a') + u".txt", false},  // 300 bytes and units
        {9, std::u16string(260, u'n') + u".png", false},  // beyond a record
        {12, std::u16string(260 - (files.DataDir().size() + 1) - 4, u'p') + u".png",
         false},  // fits a record, but joined to the Data folder not a path
    };
    // Three passes over the same listing: the first downloads, and the later ones must find each
    // shortened file again.
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        FakeVault vault;
        for (const Row& row : rows) {
            vault.entries.push_back(Entry(row.listed.c_str(), row.id));
            vault.entries.back().content = "capture " + std::to_string(row.id);
        }
        FakeClient client;
        CPassReport report;
        EXPECT_EQ(RunSyncPass(files, &vault, &client, {}, &report), 1);
        EXPECT_EQ(report.Progress().nFailedDownloads, 0);
        if (pass == 1) {
            // All five are fetched, last listed first.
            EXPECT_EQ(vault.downloads, (std::vector<std::int64_t>{12, 9, 3, 2, 1}));
            EXPECT_EQ(client.events.size(), 2 * rows.size());  // each added and ready
        } else {
            EXPECT_TRUE(vault.downloads.empty());
            EXPECT_TRUE(client.events.empty());
        }
        ASSERT_EQ(files.GetFileCount(), static_cast<int>(rows.size()));
        for (const Row& row : rows) {
            SCOPED_TRACE(row.id);
            const std::optional<std::u16string> recorded = files.RecordName(row.id);
            ASSERT_TRUE(recorded);
            const std::u16string ext = row.listed.substr(row.listed.rfind(u'.'));
            if (row.recordKeepsListedName) {
                EXPECT_EQ(*recorded, row.listed);
            } else {
                // A record that cannot keep its listed name holds the shortened "STEM (ID).EXT".
                EXPECT_TRUE(
                    recorded->ends_with(u" (" + FromUtf8(std::to_string(row.id)) + u")" + ext))
                    << Utf8(*recorded);
                // Whatever its length, the shortened stem still begins with the listed name.
                EXPECT_TRUE(row.listed.starts_with(recorded->substr(0, 3)));
            }
            // The path to each record's file, shortened whether or not the record keeps its listed
            // name.
            const std::u16string path = files.LocalPathFor(*recorded);
            EXPECT_LT(path.size(), 260u);
            const std::string fileName = ToPath(path).filename().string();
            // Counted in UTF-8 bytes, within 255, and the extension survives the cut.
            EXPECT_LE(fileName.size(), 255u);
            EXPECT_TRUE(fileName.ends_with(Utf8(ext))) << fileName;
            EXPECT_EQ(ReadBytes(ToPath(path)), "capture " + std::to_string(row.id));
            // What the window reads is the shortened file.
            char16_t read[260] = {};
            unsigned capacity = 260;
            ASSERT_EQ(files.GetLocalPath(recorded->c_str(), read, &capacity), 1);
            EXPECT_EQ(std::u16string(read), path);
        }
        // Five distinct files, so rows 1 and 2 with the same 95-unit beginning got different
        // shortened names.
        EXPECT_EQ(FilesIn(folder.data()).size(), rows.size());
    }
    for (const Row& row : rows) EXPECT_TRUE(ReadSavedRecord(folder, row.id).present);
    // Deleting one removes its shortened file only.
    files.RemoveLocalFile(1);
    files.RemoveLocalFile(3);
    EXPECT_EQ(FilesIn(folder.data()).size(), rows.size() - 2);
}
