// What a pass tells beside its result: the kind of its failure, its progress, the captures it
// could not download, and the pause of downloads on a nearly full disk.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <testing/scoped_environment.h>
#include <testing/temp_folder.h>

#include "data_set/sync_data_set.h"
#include "file_set/file_set.h"
#include "support/fake_client.h"
#include "support/fake_free_space.h"
#include "support/fake_vault.h"
#include "sync_pass/pass_report.h"
#include "sync_pass/sync_pass.h"

using namespace tidewell;
using namespace quillory::test;
using namespace tidewell::test;
using Events = std::vector<std::string>;

namespace {

constexpr std::int64_t kMB = std::int64_t(1) << 20;

FakeEntry Entry(const char16_t* name, std::int64_t id) {
    FakeEntry entry;
    entry.name = name;
    entry.id = id;
    entry.tag = u"";
    entry.created = 100;
    return entry;
}

SyncPassOptions WithFreeSpace(FakeFreeSpace& space) {
    SyncPassOptions options;
    options.pFreeSpace = &space;
    options.ioFailure = [] { return u"the service answered HTTP 500 to the download request"; };
    return options;
}

TEST(SyncStatus, ProgressCountsWhatTheListingBringsAndWhatArrived) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault first;
    first.entries = {Entry(u"kept.png", 1), Entry(u"deleted.png", 2)};
    ASSERT_EQ(RunSyncPass(files, &first, nullptr), 1);
    files.RemoveLocalFile(2);

    FakeVault vault;
    vault.entries = {Entry(u"kept.png", 1),  Entry(u"deleted.png", 2), Entry(u"new.txt", 3),
                     Entry(u"notes.doc", 4), Entry(u"broken.jpg", 5),  Entry(u"new.txt", 3),
                     Entry(u"voice.m4a", 6)};
    vault.entries[4].failDownload = true;
    FakeFreeSpace space({500 * kMB});
    CPassReport report;
    std::vector<TidewellSyncProgress> during;  // as each download starts
    vault.onDownload = [&](std::int64_t) { during.push_back(report.Progress()); };
    FakeClient client;
    EXPECT_EQ(RunSyncPass(files, &vault, &client, WithFreeSpace(space), &report), 1);

    // New: new.txt (listed twice, fetched once), broken.jpg, voice.m4a. Not: the kept file, the
    // deletion, the unsupported type.
    ASSERT_EQ(during.size(), 3u);
    for (std::size_t i = 0; i < during.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(during[i].nNewTotal, 3);
        EXPECT_EQ(during[i].nNewDone + during[i].nFailedDownloads, static_cast<int>(i));
        EXPECT_EQ(during[i].nFreeBytes, 500 * kMB);
    }
    const TidewellSyncProgress after = report.Progress();
    EXPECT_EQ(after.nNewTotal, 3);
    EXPECT_EQ(after.nNewDone, 2);
    EXPECT_EQ(after.nFailedDownloads, 1);
    EXPECT_EQ(report.FailedDownloads(),
              u"broken.jpg: the service answered HTTP 500 to the download request\n");
    // One file's fault does not fail the pass; its text still names it.
    EXPECT_EQ(report.kind, kTidewellNoFailure);
    EXPECT_EQ(report.strFailure,
              u"download of broken.jpg failed: the service answered HTTP 500 to the download "
              u"request");
    EXPECT_EQ(client.Count("added"), 3);
    EXPECT_EQ(client.Count("ready"), 2);

    // The next pass tries it again and starts its counts afresh. The removed entry is gone.
    vault.entries[4].failDownload = false;
    vault.entries.erase(vault.entries.begin() + 1);
    vault.onDownload = nullptr;
    vault.downloads.clear();
    EXPECT_EQ(RunSyncPass(files, &vault, nullptr, WithFreeSpace(space), &report), 1);
    EXPECT_EQ(vault.downloads, std::vector<std::int64_t>{5});
    EXPECT_EQ(report.Progress().nNewTotal, 1);
    EXPECT_EQ(report.Progress().nNewDone, 1);
    EXPECT_EQ(report.Progress().nFailedDownloads, 0);
    EXPECT_EQ(report.FailedDownloads(), u"");
    EXPECT_EQ(report.strFailure, u"");
}

// A capture whose name no record can hold even shortened, as this folder's path leaves too
// little room, never arrives: each pass says so among the captures it could not download,
// and writes nothing for it.
TEST(SyncStatus, ANameNoRecordCanHoldIsToldEveryPass) {
    TempFolder folder;
    // Data's path leaves 12 units for a file name: "short.txt" fits, and so would a long name
    // shortened to "a (2).txt", but nothing shortened with this id does.
    const std::size_t deepLength =
        259 - 12 - 1 - std::string("/Data").size() - (folder.path().u16string().size() + 1);
    const std::filesystem::path account = folder.path() / std::string(deepLength, 'd');
    std::filesystem::create_directories(account);
    CFileSet files(account.u16string());
    ASSERT_EQ(files.DataDir().size() + 1 + 12, 259u);
    const std::u16string longName = std::u16string(296, u'a') + u".txt";
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        FakeVault vault;
        vault.entries = {Entry(longName.c_str(), 123456789), Entry(u"short.txt", 2)};
        FakeFreeSpace space({500 * kMB});
        CPassReport report;
        EXPECT_EQ(RunSyncPass(files, &vault, nullptr, WithFreeSpace(space), &report), 1);
        EXPECT_EQ(vault.downloads,
                  pass == 1 ? std::vector<std::int64_t>{2} : std::vector<std::int64_t>{});
        EXPECT_EQ(report.Progress().nFailedDownloads, 1);
        EXPECT_TRUE(report.FailedDownloads().starts_with(longName + u": this folder's path"));
        EXPECT_EQ(report.kind, kTidewellNoFailure);
        EXPECT_EQ(FilesIn(std::filesystem::path(account) / "Data"),
                  std::vector<std::string>{"short.txt"});
        EXPECT_EQ(files.GetFileCount(), 1);
    }
}

TEST(SyncStatus, ALowDiskPausesDownloadsForThePassAndTouchesNothingInData) {
    struct Row {
        const char* what;
        std::vector<std::int64_t> free;  // answers of the probe, in turn
        std::vector<std::int64_t> downloads;
        std::size_t probes;
        TidewellFailureKind kind;
        std::u16string text;
        std::int64_t freeAfter;
    };
    const Row rows[] = {
        {"room for all", {900 * kMB}, {3, 2, 1}, 3, kTidewellNoFailure, u"", 900 * kMB},
        {"full from the start",
         {150 * kMB + 7},
         {},
         1,
         kTidewellDiskFull,
         u"Disk almost full: downloads paused (150 MB free)",
         150 * kMB + 7},
        {"full after the first download",
         {300 * kMB, 199 * kMB},
         {3},
         2,
         kTidewellDiskFull,
         u"Disk almost full: downloads paused (199 MB free)",
         199 * kMB},
        {"exactly the reserve", {200 * kMB}, {3, 2, 1}, 3, kTidewellNoFailure, u"", 200 * kMB},
        // Far above the reserve, one look serves the downloads of the next second.
        {"far above the reserve",
         {2048 * kMB, 150 * kMB},
         {3, 2, 1},
         1,
         kTidewellNoFailure,
         u"",
         2048 * kMB},
        {"not known", {-1}, {3, 2, 1}, 3, kTidewellNoFailure, u"", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        CFileSet files(folder.u16());
        FakeVault first;
        first.entries = {Entry(u"old.png", 7), Entry(u"gone.png", 8), Entry(u"titled.aac", 9)};
        ASSERT_EQ(RunSyncPass(files, &first, nullptr), 1);
        files.RemoveLocalFile(8);
        files.SetFileTag(9, u"new title");
        const std::string oldBytes = ReadBytes(folder.data() / "old.png");

        FakeVault vault;
        vault.entries = {Entry(u"a.png", 1),   Entry(u"b.png", 2),    Entry(u"c.png", 3),
                         Entry(u"old.png", 7), Entry(u"gone.png", 8), Entry(u"titled.aac", 9)};
        FakeFreeSpace space(row.free);
        CPassReport report;
        FakeClient client;
        EXPECT_EQ(RunSyncPass(files, &vault, &client, WithFreeSpace(space), &report), 1);
        EXPECT_EQ(vault.downloads, row.downloads);
        EXPECT_EQ(space.folders.size(), row.probes);  // once paused, the pass asks no more
        EXPECT_EQ(space.folders[0], files.DataDir());
        EXPECT_EQ(report.kind, row.kind);
        EXPECT_EQ(report.strFailure, row.text);
        EXPECT_EQ(report.Progress().nFreeBytes, row.freeAfter);
        EXPECT_EQ(report.Progress().nNewTotal, 3);
        EXPECT_EQ(report.Progress().nNewDone, static_cast<int>(row.downloads.size()));
        EXPECT_EQ(report.Progress().nFailedDownloads, 0);
        // The rest of the pass's work is done all the same.
        EXPECT_EQ(vault.removals, std::vector<std::int64_t>{8});
        ASSERT_EQ(vault.commits.size(), 1u);
        EXPECT_EQ(ReadBytes(folder.data() / "old.png"), oldBytes);
        // A capture held back is not announced; one that arrived is.
        EXPECT_EQ(client.Count("ready"), static_cast<int>(row.downloads.size()));
        EXPECT_EQ(client.Count("added"), static_cast<int>(row.downloads.size()));
        EXPECT_EQ(files.GetFileCount(), 5);  // the held back keep their records

        // Space freed: the next pass brings what was held back, and tells the client.
        FakeFreeSpace roomy({10'000 * kMB});
        FakeVault again;
        again.entries = vault.entries;
        again.entries.erase(again.entries.begin() + 4);  // removed by the pass
        FakeClient later;
        EXPECT_EQ(RunSyncPass(files, &again, &later, WithFreeSpace(roomy), &report), 1);
        EXPECT_EQ(again.downloads.size(), 3 - row.downloads.size());
        EXPECT_EQ(later.Count("ready"), static_cast<int>(3 - row.downloads.size()));
        EXPECT_EQ(report.kind, kTidewellNoFailure);
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            EXPECT_TRUE(std::filesystem::exists(folder.data() / name)) << name;
        }
    }
}

// Far from a full disk the pass tells the I/O manager which captures it will download, from
// the first one due, so that the next ones may travel while it deals with each. Near the
// reserve each download waits for its own look at the disk, and a single capture has nothing
// to travel beside it. What is still expected is let go when the pass ends, a stop included.
TEST(SyncStatus, TheCapturesDueAreExpectedAheadOnlyFarFromAFullDisk) {
    using Lists = std::vector<std::vector<std::int64_t>>;
    struct Row {
        const char* what;
        std::int64_t free;
        std::vector<FakeEntry> listing;
        int stopAfterChecks;
        Lists expected;
        std::vector<std::size_t> downloadsWhenExpected;
    };
    const std::vector<FakeEntry> three = {Entry(u"a.png", 1), Entry(u"b.png", 2),
                                          Entry(u"c.png", 3), Entry(u"old.png", 7)};
    const Row rows[] = {
        {"far above the reserve", 2048 * kMB, three, -1, Lists{{3, 2, 1}, {}}, {0, 3}},
        {"near the reserve", 900 * kMB, three, -1, Lists{}, {}},
        {"one capture due",
         2048 * kMB,
         {Entry(u"a.png", 1), Entry(u"old.png", 7)},
         -1,
         Lists{},
         {}},
        {"stopped after the first download", 2048 * kMB, three, 2, Lists{{3, 2, 1}, {}}, {0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        std::filesystem::create_directories(folder.data());
        WriteBytes(folder.data() / "old.png", "already here");
        CFileSet files(folder.u16());

        FakeVault vault;
        vault.entries = row.listing;
        FakeFreeSpace space({row.free});
        FakeClient client;
        client.stopAfterChecks = row.stopAfterChecks;
        EXPECT_EQ(RunSyncPass(files, &vault, &client, WithFreeSpace(space)),
                  row.stopAfterChecks < 0 ? 1 : 0);
        EXPECT_EQ(vault.expectedDownloads, row.expected);
        EXPECT_EQ(vault.downloadsWhenExpected, row.downloadsWhenExpected);
        if (!row.expected.empty()) {
            EXPECT_EQ(vault.expectedFolder, files.DataDir());
        }
    }
}

TEST(SyncStatus, TheReserveComesFromTheEnvironmentWhenItHoldsAWholeNumber) {
    const std::pair<const char*, std::int64_t> rows[] = {
        {nullptr, 200 * kMB}, {"", 200 * kMB},
        {"5", 5 * kMB},       {"0", 0},
        {"-3", 200 * kMB},    {"12abc", 200 * kMB},
        {"1e3", 200 * kMB},   {"99999999999999999999", 200 * kMB},
    };
    for (const auto& [value, reserve] : rows) {
        SCOPED_TRACE(value ? value : "(unset)");
        std::optional<ScopedEnvironment> environment;
        if (value)
            environment.emplace("QUILLORY_DISK_RESERVE_MB", value);
        else
            ::unsetenv("QUILLORY_DISK_RESERVE_MB");
        EXPECT_EQ(DiskReserveFromEnvironment(), reserve);
    }
}

TEST(SyncStatus, TheFileSystemProbeAnswersForARealFolderAndNotForAMissingOne) {
    TempFolder folder;
    EXPECT_GT(CStatvfsFreeSpace().FreeBytes(folder.u16()), 0);
    EXPECT_EQ(CStatvfsFreeSpace().FreeBytes(folder.u16() + u"/missing/deeper"), -1);
}

// The data set's account of its latest sign-in or pass: the kind beside the text. The I/O
// layer's first failure has the row's kind; a listing after a failed sign-in fails as "not
// signed in", a service error.
Harbor::FailureKind g_ioKind = Harbor::FailureKind::None;
int g_kindReads = 0;
std::vector<FakeEntry> g_listing;
int g_signInResult = Harbor::kResultOk;
bool g_failListing = false;

Harbor::IVaultIOlayout* AcquireFake() {
    auto* vault = new FakeVault;
    vault->entries = g_listing;
    vault->signInResult = g_signInResult;
    vault->failListing = g_failListing;
    return vault;
}
void ReleaseFake(Harbor::IVaultIOlayout* io) { static_cast<FakeVault*>(io)->Destroy(); }
const char16_t* IOReason() { return u"reason of the I/O layer"; }
Harbor::FailureKind IOKind() {
    return g_kindReads++ == 0 ? g_ioKind : Harbor::FailureKind::ServiceError;
}

TEST(SyncStatus, TheDataSetTellsTheKindOfItsLatestFailure) {
    struct Row {
        const char* what;
        int signInResult;
        bool failListing, failDownload, stop, profileBlocked, lowDisk;
        Harbor::FailureKind ioKind;
        int signedIn, synced;
        TidewellFailureKind kind;
        std::u16string text;
    };
    using K = Harbor::FailureKind;
    const Row rows[] = {
        {"good", 0, false, false, false, false, false, K::None, 1, 1, kTidewellNoFailure, u""},
        {"password refused", Harbor::kResultBadCredentials, true, false, false, false, false,
         K::CredentialsRefused, 0, 0, kTidewellCredentialsRefused,
         u"sign-in failed: reason of the I/O layer"},
        {"refused without a kind", Harbor::kResultBadCredentials, true, false, false, false, false,
         K::None, 0, 0, kTidewellCredentialsRefused, u"sign-in failed: reason of the I/O layer"},
        {"sign-in unreachable", Harbor::kResultFailed, true, false, false, false, false,
         K::Unreachable, 0, 0, kTidewellUnreachable, u"sign-in failed: reason of the I/O layer"},
        {"listing untrusted", 0, true, false, false, false, false, K::CertificateUntrusted, 1, 0,
         kTidewellCertificateUntrusted, u"listing failed: reason of the I/O layer"},
        {"listing malformed", 0, true, false, false, false, false, K::ServiceError, 1, 0,
         kTidewellServiceError, u"listing failed: reason of the I/O layer"},
        {"one download failed", 0, false, true, false, false, false, K::ServiceError, 1, 1,
         kTidewellNoFailure, u"download of a.png failed: reason of the I/O layer"},
        {"stopped", 0, false, false, true, false, false, K::None, 1, 0, kTidewellStopped,
         u"pass failed: stopped on request"},
        {"profile.cfg cannot be written", 0, false, false, false, true, false, K::None, 1, 0,
         kTidewellLocalError, u""},
        {"disk full", 0, false, false, false, false, true, K::None, 1, 1, kTidewellDiskFull,
         u"Disk almost full: downloads paused (1 MB free)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        g_listing = {Entry(u"a.png", 1)};
        g_listing[0].failDownload = row.failDownload;
        g_signInResult = row.signInResult;
        g_failListing = row.failListing;
        g_ioKind = row.ioKind;
        g_kindReads = 0;
        FakeFreeSpace space({row.lowDisk ? kMB + 5 : 900 * kMB});
        SyncPassOptions options;
        options.pFreeSpace = &space;
        CSyncDataSet set(folder.u16(),
                         IOManagerSource{&AcquireFake, &ReleaseFake, &IOReason, &IOKind}, options);
        if (row.profileBlocked) std::filesystem::create_directories(folder.profile() / "x");

        set.AttachIOManager();
        EXPECT_EQ(set.SignIn(u"user", u"secret"), row.signedIn);
        FakeClient client;
        if (row.stop) client.stopAfterChecks = 1;
        // The program runs a pass whatever the sign-in gave: a failed one keeps its own kind.
        EXPECT_EQ(set.Synchronize(&client), row.synced);
        set.DetachIOManager();
        EXPECT_EQ(set.GetLastFailureKind(), row.kind);
        if (row.profileBlocked) {
            EXPECT_TRUE(
                std::u16string(set.GetLastFailure()).starts_with(u"saving profile.cfg failed: "));
        } else {
            EXPECT_EQ(std::u16string(set.GetLastFailure()), row.text);
        }
        EXPECT_EQ(set.Progress().nFailedDownloads, row.failDownload ? 1 : 0);
        EXPECT_EQ(std::u16string(set.GetFailedDownloads()),
                  row.failDownload ? u"a.png: reason of the I/O layer\n" : u"");
    }
}

TEST(SyncStatus, PendingWorkCountsDeletionsAndTagsStillToTravel) {
    TempFolder folder;
    CFileSet files(folder.u16());
    FakeVault vault;
    vault.entries = {Entry(u"a.png", 1), Entry(u"b.png", 2), Entry(u"c.png", 3),
                     Entry(u"d.png", 4)};
    ASSERT_EQ(RunSyncPass(files, &vault, nullptr), 1);
    int deletions = -1, tags = -1;
    files.CountPending(deletions, tags);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(tags, 0);

    files.RemoveLocalFile(1);
    files.SetFileTag(2, u"title");
    files.SetFileTag(3, u"other");
    files.SetFileTag(4, u"then deleted");
    files.RemoveLocalFile(4);  // a deletion goes first: its tag never travels
    files.CountPending(deletions, tags);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(tags, 2);

    // Read back from profile.cfg, as a new process does.
    CFileSet reloaded(folder.u16());
    reloaded.CountPending(deletions, tags);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(tags, 2);
}

}  // namespace
