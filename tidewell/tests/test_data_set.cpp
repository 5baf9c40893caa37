/*
 * Checks CSyncDataSet through its public interface, using an I/O manager source whose acquire and
 * release hooks create and destroy a FakeVault and count each call in file-level globals.
 * AcquireFake copies g_listing and g_signInResult into the vault at the moment it is acquired, so
 * a test must set them before the set attaches or signs in; later changes reach only vaults
 * acquired afterwards. g_last points at the newest vault, which tests script before a call and
 * inspect after it. SetUp resets all of this and builds a fresh set on a temporary folder, and
 * TearDown detaches before releasing it. The tests cover attachment counting, the buffer rules of
 * the copy-out calls, the flags written to the profile, stop propagation, failure texts and the
 * folder lock.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <testing/temp_folder.h>

#include "data_set/sync_data_set.h"
#include "file_set/folder_lock.h"
#include "support/fake_client.h"
#include "support/fake_vault.h"

using namespace tidewell;
using namespace quillory::test;
using namespace tidewell::test;

namespace {

// Acquire and release counters; a test compares them to tell whether a call attached a new manager
// or gave one back.
int g_acquired = 0;
int g_released = 0;
// Newest vault handed out. ReleaseFake destroys that vault, so the pointer dangles after the set
// gives it back and is read only while the set still holds it.
FakeVault* g_last = nullptr;
// Seed for the next vault's entries and sign-in answer, copied once per acquisition.
std::vector<FakeEntry> g_listing;
int g_signInResult = Harbor::kResultOk;

// Each call builds a new vault, so attaching twice would make two; the tests use g_acquired to
// show that a second attach acquires nothing.
Harbor::IVaultIOlayout* AcquireFake() {
    ++g_acquired;
    g_last = new FakeVault;
    g_last->entries = g_listing;
    g_last->signInResult = g_signInResult;
    return g_last;
}

void ReleaseFake(Harbor::IVaultIOlayout* io) {
    ++g_released;
    // The cast holds because AcquireFake is the only source these sets are given. Destroy deletes
    // the vault.
    static_cast<FakeVault*>(io)->Destroy();
}

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_acquired = g_released = 0;
        g_last = nullptr;
        g_listing = {};
        g_signInResult = Harbor::kResultOk;
        // The folder member is constructed before SetUp runs, so its path is ready here; every set
        // in these tests uses the same two hooks.
        set = new CSyncDataSet(folder.u16(), IOManagerSource{&AcquireFake, &ReleaseFake});
    }
    void TearDown() override {
        // A second detach with nothing attached returns 0 (see the first test), so detaching here
        // is harmless when the test already did.
        set->DetachIOManager();
        set->Release();
    }
    // Fills the set through a pass over the given listing.
    void SyncWith(std::vector<FakeEntry> listing) {
        // The listing must be in place before AttachIOManager, because the vault copies it when it
        // is acquired.
        g_listing = std::move(listing);
        set->AttachIOManager();
        // An ASSERT failing inside this void helper returns only from the helper; the calling test
        // keeps running.
        ASSERT_EQ(set->SignIn(u"user", u"secret"), 1);
        set->Synchronize(nullptr);
        // Detaching lets the next attach acquire a new vault that copies whatever g_listing holds
        // then.
        set->DetachIOManager();
    }
    ino_t ProfileInode() {
        // If the profile is missing, stat fails and the zeroed struct yields inode 0. A changed
        // inode shows the profile was replaced by a write; an unchanged one shows no write.
        struct stat st {};
        ::stat(folder.profile().c_str(), &st);
        return st.st_ino;
    }

    TempFolder folder;
    ISyncDataSet* set = nullptr;
};

// Tag is an empty string, not nullopt, so the tag reads as empty instead of unreadable; created
// defaults to 50.
FakeEntry Entry(const char16_t* name, std::int64_t id, std::int64_t created = 50) {
    FakeEntry entry;
    entry.name = name;
    entry.id = id;
    entry.tag = u"";
    entry.created = created;
    return entry;
}

}  // namespace

TEST_F(DataSetTest, AttachDetachAndSignInHoldOneManager) {
    // The first attach returns 1 and acquires; a second while attached returns 0. Detach mirrors
    // this, and only the real detach releases.
    EXPECT_EQ(set->AttachIOManager(), 1);
    EXPECT_EQ(set->AttachIOManager(), 0);
    EXPECT_EQ(set->DetachIOManager(), 1);
    EXPECT_EQ(set->DetachIOManager(), 0);
    EXPECT_EQ(g_released, 1);

    EXPECT_EQ(set->SignIn(u"ann@example", u"pässword"), 1);  // attaches by itself
    EXPECT_EQ(set->AttachIOManager(), 0);
    // Two acquisitions: the first attach and the one SignIn made on its own; the AttachIOManager
    // after it found a manager and returned 0.
    EXPECT_EQ(g_acquired, 2);
    EXPECT_EQ(g_last->signedInUser, u"ann@example");
    EXPECT_EQ(g_last->signedInPassword, u"pässword");
    // SignIn lent the set's own token holder to the vault through SetTokener.
    EXPECT_EQ(g_last->tokener, &static_cast<CSyncDataSet*>(set)->Tokener());

    // The same vault stays attached, so changing its answer here decides the next sign-in, which
    // then returns 0.
    g_last->signInResult = Harbor::kResultBadCredentials;
    EXPECT_EQ(set->SignIn(u"ann@example", u"wrong"), 0);
}

TEST_F(DataSetTest, SynchronizeWithoutSignInOnlyKeepsTheRecords) {
    SyncWith({Entry(u"a.png", 1)});
    // Clearing the listing and g_last shows that a Synchronize with nothing attached reaches no
    // vault at all.
    g_listing = {};
    g_last = nullptr;
    FakeClient client;
    EXPECT_EQ(set->Synchronize(&client), 0);  // nothing attached
    set->AttachIOManager();
    // The newly attached vault fails its listing; the pass returns 0 and keeps the one record from
    // the earlier sync.
    g_last->failListing = true;
    EXPECT_EQ(set->Synchronize(&client), 0);
    EXPECT_TRUE(client.events.empty());
    EXPECT_EQ(set->GetFileCount(), 1);
}

TEST_F(DataSetTest, GetFileAtCopiesOnlyIntoALargeEnoughBufferAndSkipsDeleted) {
    SyncWith({Entry(u"abc.png", 1, 77), Entry(u"xyz.png", 2, 88)});  // records: 2, then 1
    char16_t name[16] = {};
    unsigned capacity = 7;  // the name's length
    std::int64_t created = -1;
    // A capacity equal to the name's length leaves no room for the terminating zero, so nothing is
    // copied and both capacity and created are left as they were; 8 is the smallest capacity that
    // succeeds, and the call then returns the id.
    EXPECT_EQ(set->GetFileAt(1, &created, name, &capacity), 0);
    EXPECT_EQ(capacity, 7u);
    EXPECT_EQ(created, -1);
    capacity = 8;
    EXPECT_EQ(set->GetFileAt(1, &created, name, &capacity), 1);
    EXPECT_EQ(std::u16string(name), u"abc.png");
    EXPECT_EQ(created, 77);
    capacity = 16;
    // A null created pointer is accepted. Indexes 2 and -1 lie outside the two records and return
    // 0.
    EXPECT_EQ(set->GetFileAt(0, nullptr, name, &capacity), 2);
    EXPECT_EQ(set->GetFileAt(2, nullptr, name, &capacity), 0);
    EXPECT_EQ(set->GetFileAt(-1, nullptr, name, &capacity), 0);

    // The deleted record still counts in GetFileCount, yet GetFileAt returns 0 for it and leaves
    // capacity unchanged.
    EXPECT_EQ(set->RemoveLocalFile(2), 0);
    EXPECT_EQ(set->GetFileCount(), 2);
    capacity = 16;
    EXPECT_EQ(set->GetFileAt(0, nullptr, name, &capacity), 0);
    EXPECT_EQ(capacity, 16u);
}

TEST_F(DataSetTest, GetLocalPathJoinsTheDataFolder) {
    // The path is the set's folder joined with Data and the given name.
    const std::u16string expected = folder.u16() + u"/Data/x.txt";
    // Filling with '?' makes the final comparison fail unless the call writes its own terminating
    // zero.
    std::u16string buffer(expected.size() + 1, u'?');
    unsigned capacity = static_cast<unsigned>(expected.size());
    // As with GetFileAt, a capacity equal to the path's length is one short; length plus one
    // succeeds.
    EXPECT_EQ(set->GetLocalPath(u"x.txt", buffer.data(), &capacity), 0);
    EXPECT_EQ(capacity, expected.size());
    capacity = static_cast<unsigned>(expected.size() + 1);
    EXPECT_EQ(set->GetLocalPath(u"x.txt", buffer.data(), &capacity), 1);
    EXPECT_EQ(std::u16string(buffer.c_str()), expected);
}

TEST_F(DataSetTest, RemoveLocalFileDeletesTheCopyAndMarksTheRecord) {
    SyncWith({Entry(u"a.png", 1), Entry(u"b.png", 2)});
    ASSERT_TRUE(std::filesystem::exists(folder.data() / "a.png"));
    // Removing the copy beforehand shows RemoveLocalFile still marks a record whose file is
    // already gone.
    std::filesystem::remove(folder.data() / "b.png");  // already gone
    EXPECT_EQ(set->RemoveLocalFile(1), 0);
    EXPECT_EQ(set->RemoveLocalFile(2), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "a.png"));
    const std::string bytes = ReadBytes(folder.profile());
    // Each record takes 1072 bytes on disk; byte 1044 of a record is its deletion mark, so both
    // records are marked.
    ASSERT_EQ(bytes.size(), 2 * 1072u);
    EXPECT_EQ(bytes[1044], 1);
    EXPECT_EQ(bytes[1072 + 1044], 1);

    const ino_t before = ProfileInode();
    // An unknown id returns 0 and rewrites nothing, as the unchanged inode shows.
    EXPECT_EQ(set->RemoveLocalFile(99), 0);
    EXPECT_EQ(ProfileInode(), before);

    FakeClient client;
    g_listing = {Entry(u"a.png", 1), Entry(u"b.png", 2)};
    set->SignIn(u"u", u"p");
    // The pass returns 1, asks the vault for one removal per marked record, reports nothing to the
    // client and drops both records.
    EXPECT_EQ(set->Synchronize(&client), 1);
    EXPECT_TRUE(client.events.empty());
    EXPECT_EQ(g_last->removals.size(), 2u);
    EXPECT_EQ(set->GetFileCount(), 0);
}

TEST_F(DataSetTest, SetFileTagMarksWritesAndIgnoresUnknownIds) {
    SyncWith({Entry(u"a.m4a", 1)});
    const ino_t before = ProfileInode();
    // An unknown id still returns 1, but no profile write happens and no tag exists to read.
    EXPECT_EQ(set->SetFileTag(42, u"nobody"), 1);
    EXPECT_EQ(ProfileInode(), before);
    EXPECT_EQ(set->GetFileTag(42), nullptr);

    // 300 units are cut to 259; byte 1040 is the record's tag-changed mark, set on disk by this
    // call itself.
    EXPECT_EQ(set->SetFileTag(1, std::u16string(300, u'é').c_str()), 1);
    EXPECT_EQ(std::u16string(set->GetFileTag(1)), std::u16string(259, u'é'));
    EXPECT_EQ(ReadBytes(folder.profile())[1040], 1);

    // A null text keeps the stored tag and still returns 1.
    EXPECT_EQ(set->SetFileTag(1, nullptr), 1);  // keeps the text
    EXPECT_EQ(std::u16string(set->GetFileTag(1)), std::u16string(259, u'é'));
}

TEST_F(DataSetTest, TagTextOutlivesTheRecordUntilTheNextCall) {
    SyncWith({Entry(u"a.png", 1)});
    set->SetFileTag(1, u"kept");
    const char16_t* tag = set->GetFileTag(1);
    g_listing = {};
    // An empty listing makes the pass prune the record that holds the tag.
    set->SignIn(u"u", u"p");
    set->Synchronize(nullptr);  // the record leaves the set
    EXPECT_EQ(set->GetFileCount(), 0);
    // The pointer taken before the pass still reads the tag after the record is gone.
    EXPECT_EQ(std::u16string(tag), u"kept");
}

TEST_F(DataSetTest, ReloadsWhatItSaved) {
    SyncWith({Entry(u"a.png", 1, 10), Entry(u"b.png", 2, 20)});
    set->SetFileTag(2, u"Notiz");
    // A second set on the same folder loads from the profile, showing SetFileTag saved both the
    // record's tag and its mark.
    ISyncDataSet* again =
        new CSyncDataSet(folder.u16(), IOManagerSource{&AcquireFake, &ReleaseFake});
    EXPECT_EQ(again->GetFileCount(), 2);
    EXPECT_EQ(std::u16string(again->GetFileTag(2)), u"Notiz");
    again->Release();
}

TEST_F(DataSetTest, AStopRequestReachesATransferInFlight) {
    g_listing = {Entry(u"a.png", 1), Entry(u"b.png", 2)};
    set->SignIn(u"u", u"p");
    FakeClient client;
    // The hook runs inside Download before the file is written, so the client's next stop check,
    // made while this transfer is in flight, answers stop.
    g_last->onDownload = [&](std::int64_t) {
        client.stopAfterChecks = 0;
    };  // pressed during the download
    EXPECT_EQ(set->Synchronize(&client), 0);
    EXPECT_EQ(client.events, (std::vector<std::string>{"added 2 b.png 50"}));  // never "ready"
    // b.png is handled first and is the only download; a.png is never reached.
    EXPECT_EQ(g_last->downloads.size(), 1u);
    // The partial download of b.png is not left in Data.
    EXPECT_FALSE(std::filesystem::exists(folder.data() / "b.png"));
    EXPECT_EQ(g_last->tokener->GetValue(), 0);  // the client is only asked while its pass runs
}

TEST_F(DataSetTest, AStopReachesTheSignInAndEveryLaterExchange) {
    set->AttachIOManager();
    Harbor::INibTokener* tokener = nullptr;
    int valueDuringSignIn = -1;
    // The stop arrives while the sign-in waits on the network.
    g_last->onSignIn = [&](Harbor::INibTokener* t) {
        tokener = t;
        static_cast<CSyncDataSet*>(set)->RequestStop();
        valueDuringSignIn = t->GetValue();
    };
    set->SignIn(u"u", u"p");
    EXPECT_NE(valueDuringSignIn, 0);
    FakeClient client;  // never asks to stop itself
    set->Synchronize(&client);
    ASSERT_NE(tokener, nullptr);
    // A stop made through RequestStop is still set after a later Synchronize, while one raised
    // only through the client reads 0 once its pass ends.
    EXPECT_NE(tokener->GetValue(), 0);
}

TEST_F(DataSetTest, ReleasedWhileSignedInItGivesTheManagerBack) {
    ISyncDataSet* other =
        new CSyncDataSet(folder.u16(), IOManagerSource{&AcquireFake, &ReleaseFake});
    // SignIn attached on its own, and no detach follows before Release.
    ASSERT_EQ(other->SignIn(u"u", u"p"), 1);  // attaches and stays attached
    const int released = g_released;
    other->Release();
    // Release gave the attached manager back through ReleaseFake exactly once.
    EXPECT_EQ(g_released, released + 1);
}

TEST_F(DataSetTest, TheLastFailureSaysWhatFailedAndWhy) {
    auto* pSet = static_cast<CSyncDataSet*>(set);
    // A static local is usable in the capture-free lambda below, and later assignments change the
    // reason the next failure reports.
    static const char16_t* s_reason = u"";
    // The third member of the source supplies the reason text used in failure messages.
    CSyncDataSet withReasons(folder.u16(),
                             IOManagerSource{&AcquireFake, &ReleaseFake, [] { return s_reason; }});
    const auto lastFailure = [](CSyncDataSet& s) { return std::u16string(s.GetLastFailure()); };

    // The fixture's set has no reason source, so a refused sign-in gets the fixed text.
    g_signInResult = Harbor::kResultBadCredentials;
    EXPECT_EQ(set->SignIn(u"ann", u"wrong"), 0);
    EXPECT_EQ(lastFailure(*pSet),
              u"sign-in failed: the service refused the user id or password");  // no reason given
    s_reason = u"the host api.quillory.example cannot be reached";
    // With a reason source, a failed sign-in reads "sign-in failed: " followed by the reason.
    g_signInResult = Harbor::kResultFailed;
    EXPECT_EQ(withReasons.SignIn(u"ann", u"secret"), 0);
    EXPECT_EQ(lastFailure(withReasons),
              u"sign-in failed: the host api.quillory.example cannot be reached");

    // The attached vault still answers kResultFailed; detaching lets the next SignIn acquire a new
    // vault that copies kResultOk.
    withReasons.DetachIOManager();
    g_signInResult = Harbor::kResultOk;
    EXPECT_EQ(withReasons.SignIn(u"ann", u"secret"), 1);
    EXPECT_EQ(lastFailure(withReasons), u"");  // a success starts afresh
    // g_last is the vault withReasons acquired just now.
    g_last->failListing = true;
    s_reason = u"the reply to the browse request is malformed";
    // A failed listing reads "listing failed: " followed by the reason.
    EXPECT_EQ(withReasons.Synchronize(nullptr), 0);
    EXPECT_EQ(lastFailure(withReasons),
              u"listing failed: the reply to the browse request is malformed");
    // withReasons lives on the stack, so its vault is given back here before it goes out of scope.
    withReasons.DetachIOManager();
}

// Another process's pass holds the folder (a lock of its own, as a second process has): this
// pass changes nothing and says why; once the folder is free, passes run again.
TEST_F(DataSetTest, APassInABusyFolderChangesNothingAndSaysWhy) {
    auto* pSet = static_cast<CSyncDataSet*>(set);
    // Named as a download in progress, so a pass run while the folder is held has to leave it.
    const std::string leftover = ".a.jpg.quillory-part-k3x9q0aa";
    {
        CFolderLock other;
        // Held means this lock now holds the folder; it lets go when the block ends.
        ASSERT_EQ(other.TryLock(folder.u16()), CFolderLock::Result::Held);
        WriteBytes(folder.data() / leftover, "in flight");
        // A data set made meanwhile leaves the other pass's download alone.
        CSyncDataSet second(folder.u16(), IOManagerSource{&AcquireFake, &ReleaseFake});
        // Constructing the set while another holds the folder removes nothing from Data.
        EXPECT_EQ(FilesIn(folder.data()), std::vector<std::string>{leftover});

        g_listing = {Entry(u"a.txt", 7)};
        set->AttachIOManager();
        ASSERT_EQ(set->SignIn(u"user", u"secret"), 1);
        // The pass returns 0 as the folder is held, and the failure kind and text say so.
        EXPECT_EQ(set->Synchronize(nullptr), 0);
        set->DetachIOManager();
        EXPECT_EQ(pSet->GetLastFailureKind(), kTidewellFolderBusy);
        EXPECT_EQ(std::u16string(pSet->GetLastFailure()), CSyncDataSet::kFolderBusyFailure);
        EXPECT_EQ(set->GetFileCount(), 0);
        // No profile was written and no record kept, so the busy pass changed nothing.
        EXPECT_FALSE(std::filesystem::exists(folder.profile()));
        EXPECT_EQ(FilesIn(folder.data()), std::vector<std::string>{leftover});
    }
    // The lock was released at the end of the block, so this pass runs.
    SyncWith({Entry(u"a.txt", 7)});
    EXPECT_EQ(pSet->GetLastFailureKind(), kTidewellNoFailure);
    EXPECT_EQ(set->GetFileCount(), 1);
    // The pass cleaned up what no pass has in flight any more, and let the folder go.
    EXPECT_EQ(FilesIn(folder.data()), std::vector<std::string>{"a.txt"});
    // The pass removed its own lock file when it finished.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / CFolderLock::kFileName));
    CFolderLock after;
    // A fresh lock succeeds now that no pass holds the folder, and it creates its file in the
    // folder itself, outside Data.
    EXPECT_EQ(after.TryLock(folder.u16()), CFolderLock::Result::Held);
    // Beside the records, not among the captures.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / CFolderLock::kFileName));
    EXPECT_EQ(FilesIn(folder.data()), std::vector<std::string>{"a.txt"});
}
