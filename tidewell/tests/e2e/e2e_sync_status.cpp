// What the data set tells of its sign-ins and passes, against quillory-cloud: the kind of each
// failure, the captures that could not be downloaded, the progress, and a nearly full disk.
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <cloud_emulator/loopback.h>
#include <common/utf_text.h>
#include <testing/scoped_environment.h>
#include <testing/temp_folder.h>
#include <tidewell/tidewell.h>

#include "support/fake_data_set.h"

using namespace quillory::test;
namespace fs = std::filesystem;

namespace {

// The account SetUp creates on the emulator; SignInAndSync always signs in as this user, with
// whatever password the test passes.
constexpr const char* kUser = "ann@example";
constexpr const char* kPassword = "correct horse";
// One mebibyte, 1 << 20 = 1048576 bytes; the disk test sizes ballast, captures, reserve and free
// space in these units.
constexpr std::int64_t kMB = std::int64_t(1) << 20;

// Hands the data set back through its own Release rather than delete, so each test gives it up
// when its DataSetPtr leaves scope.
struct DataSetRelease {
    void operator()(ISyncDataSet* pSet) const { pSet->Release(); }
};
using DataSetPtr = std::unique_ptr<ISyncDataSet, DataSetRelease>;

std::string Text(const char16_t* text) { return quillory::common::Utf8FromUtf16(text); }

class SyncStatusE2E : public ::testing::Test {
protected:
    // Each test needs the loopback service running and the account present; a failed ASSERT here
    // ends the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(loopback.Started()) << loopback.Error();
        ASSERT_TRUE(cloud.AddAccount(kUser, kPassword));
    }
    // Puts a file with these bytes into the account on the service, for the next pass to find as a
    // new capture, and returns what AddFile gives.
    std::int64_t Seed(const std::string& name, const std::string& bytes) {
        QuilloryCloud::SeedFile file;
        file.name = name;
        file.bytes = bytes;
        return cloud.AddFile(kUser, file);
    }
    static DataSetPtr DataSetIn(const fs::path& folder) {
        return DataSetPtr(GetSyncDataSet(quillory::common::Utf16FromUtf8(folder.string()).c_str()));
    }
    // As the program's worker runs it: the pass follows the sign-in whatever it gave.
    static int SignInAndSync(ISyncDataSet& set, const char* pszPassword,
                             int* pnSignedIn = nullptr) {
        // Attach before and detach after keep the worker's order; Synchronize runs even when
        // SignIn returned 0, which is how the failure tests read the pass's own failure.
        set.AttachIOManager();
        const int nSignedIn =
            set.SignIn(u"ann@example", quillory::common::Utf16FromUtf8(pszPassword).c_str());
        if (pnSignedIn) *pnSignedIn = nSignedIn;
        const int nResult = set.Synchronize(nullptr);
        set.DetachIOManager();
        return nResult;
    }

    QuilloryCloud::Loopback loopback;
    QuilloryCloud::Emulator& cloud = loopback.Service();
    TempFolder folder;
};

TEST_F(SyncStatusE2E, EachFailureOfTheServiceHasItsKind) {
    Seed("note.txt", "n");
    // A second emulator gives an address and a CA file that lead nowhere useful: after Stop
    // nothing listens at the address, and its CA is not the loopback service's.
    QuilloryCloud::Emulator other;
    QuilloryCloud::Options otherOptions;
    otherOptions.caOutPath = (folder.path() / "other-ca.pem").string();
    ASSERT_TRUE(other.Start(otherOptions)) << other.LastError();
    const std::string otherCa = otherOptions.caOutPath;
    const std::string unused = other.ConnectTo();
    other.Stop();  // nothing listens there any more

    struct Row {
        const char* what;
        const char* password;
        const char* variable;
        std::string value;
        int kind;
        std::string text;
    };
    // Each row gives a password, an optional environment variable and its value, and the expected
    // kind and leading text; two texts end at an open parenthesis because the detail after it is
    // not compared.
    const Row rows[] = {
        {"wrong password", "wrong", nullptr, "", kTidewellCredentialsRefused,
         "sign-in failed: the service refused the user id or password (status 232)"},
        {"nothing listens", kPassword, "QUILLORY_CONNECT_TO", unused, kTidewellUnreachable,
         "sign-in failed: the host api.quillory.example cannot be reached ("},
        {"untrusted certificate", kPassword, "QUILLORY_CA_FILE", otherCa,
         kTidewellCertificateUntrusted,
         "sign-in failed: the server's certificate is not trusted ("},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder account;
        // Lives for one iteration only, so a variable set for one row is gone before the next row
        // opens its data set.
        std::unique_ptr<ScopedEnvironment> environment;
        if (row.variable)
            environment = std::make_unique<ScopedEnvironment>(row.variable, row.value);
        const DataSetPtr set = DataSetIn(account.path());
        int nSignedIn = -1;
        EXPECT_EQ(SignInAndSync(*set, row.password, &nSignedIn), 0);
        EXPECT_EQ(nSignedIn, 0);
        // The pass after it fails for the same reason, and says so.
        EXPECT_EQ(GetLastSyncFailureKind(set.get()), row.kind);
        EXPECT_TRUE(Text(GetLastSyncFailure(set.get())).starts_with(row.text))
            << Text(GetLastSyncFailure(set.get()));
        EXPECT_FALSE(fs::exists(account.data() / "note.txt"));
    }
}

// Only browse requests get the malformed reply, so sign-in succeeds and the failure belongs to the
// listing.
TEST_F(SyncStatusE2E, AReplyThatCannotBeReadIsAServiceError) {
    Seed("note.txt", "n");
    QuilloryCloud::Fault malformed;
    malformed.kind = QuilloryCloud::FaultKind::MalformedXml;
    malformed.pathPrefix = "/folder/browse/";
    cloud.AddFault(malformed);
    const DataSetPtr set = DataSetIn(folder.path());
    EXPECT_EQ(SignInAndSync(*set, kPassword), 0);
    EXPECT_EQ(GetLastSyncFailureKind(set.get()), kTidewellServiceError);
    EXPECT_EQ(Text(GetLastSyncFailure(set.get())),
              "listing failed: the reply to the browse request is malformed (not well-formed XML)");
}

TEST_F(SyncStatusE2E, OneFailedDownloadIsNamedAndThePassCompletes) {
    Seed("first.png", std::string(3000, 'a'));
    Seed("second.txt", "two");
    Seed("third.m4a", std::string(5000, 'c'));
    // Fails a single download with 404; which capture the pass asks for first is not fixed, so the
    // test reads the failed name back from GetFailedDownloads.
    QuilloryCloud::Fault notFound;
    notFound.kind = QuilloryCloud::FaultKind::Status;
    notFound.pathPrefix = "/webrelay/directdownload/";
    notFound.httpStatus = 404;
    notFound.statusText = "301";
    notFound.count = 1;  // the first download the pass asks for
    cloud.AddFault(notFound);

    const DataSetPtr set = DataSetIn(folder.path());
    // A failed download does not fail the pass: it returns 1 with no failure kind, while the
    // progress counts 3 new, 2 done, 1 failed.
    EXPECT_EQ(SignInAndSync(*set, kPassword), 1);
    EXPECT_EQ(GetLastSyncFailureKind(set.get()), kTidewellNoFailure);
    TidewellSyncProgress progress{};
    ASSERT_EQ(GetSyncProgress(set.get(), &progress), 1);
    EXPECT_EQ(progress.nNewTotal, 3);
    EXPECT_EQ(progress.nNewDone, 2);
    EXPECT_EQ(progress.nFailedDownloads, 1);
    EXPECT_GT(progress.nFreeBytes, 0);
    const std::string failed = Text(GetFailedDownloads(set.get()));
    // The list holds one line, NAME: REASON and a newline; the name is the text before the first
    // colon.
    const std::string name = failed.substr(0, failed.find(':'));
    EXPECT_EQ(failed, name + ": the service answered HTTP 404 to the download request\n");
    int present = 0;
    for (const char* capture : {"first.png", "second.txt", "third.m4a"}) {
        EXPECT_EQ(fs::exists(folder.data() / capture), name != capture) << capture;
        present += fs::exists(folder.data() / capture) ? 1 : 0;
    }
    EXPECT_EQ(present, 2);

    // The next pass brings it and counts only it.
    EXPECT_EQ(SignInAndSync(*set, kPassword), 1);
    // The second pass counts only the one capture still missing, so new and done are both 1 and
    // the failure list and text are empty.
    ASSERT_EQ(GetSyncProgress(set.get(), &progress), 1);
    EXPECT_EQ(progress.nNewTotal, 1);
    EXPECT_EQ(progress.nNewDone, 1);
    EXPECT_EQ(progress.nFailedDownloads, 0);
    EXPECT_EQ(Text(GetFailedDownloads(set.get())), "");
    EXPECT_EQ(Text(GetLastSyncFailure(set.get())), "");
    EXPECT_TRUE(fs::exists(folder.data() / name));

    // Nothing new: nothing to count.
    EXPECT_EQ(SignInAndSync(*set, kPassword), 1);
    ASSERT_EQ(GetSyncProgress(set.get(), &progress), 1);
    EXPECT_EQ(progress.nNewTotal, 0);
    EXPECT_EQ(progress.nNewDone, 0);
}

// A small file system of its own (tmpfs, which needs root and a machine that lets it mount), a
// reserve to match, and ballast beside the account folder that the user removes later.
TEST_F(SyncStatusE2E, ANearlyFullDiskPausesDownloadsUntilSpaceIsFreed) {
    const fs::path mountPoint = folder.path() / "small";
    fs::create_directories(mountPoint);
    // Skips rather than fails where the mount is refused, as it is without root.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=10m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                     << "): the disk-full path is covered by the unit tests only";
    }
    // Detaches the mount on every way out of the test after this point, including failed ASSERTs.
    struct Unmount {
        fs::path path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    // Sizes at work: a 10 MB tmpfs less 4 MB ballast leaves about 6 MB, enough for the first 2 MB
    // capture; about 4 MB remains for the second; the roughly 2 MB left is under the 3 MB reserve,
    // so the third is held back.
    WriteBytes(mountPoint / "ballast", std::string(4 * kMB, 'b'));
    const fs::path account = mountPoint / "account";
    fs::create_directories(account);
    for (const char* name : {"a.png", "b.png", "c.png"}) Seed(name, std::string(2 * kMB, name[0]));

    // Set before the data set is opened and kept for the whole test; the sizes above are chosen
    // against this 3 MB.
    ScopedEnvironment reserve("QUILLORY_DISK_RESERVE_MB", "3");
    const DataSetPtr set = DataSetIn(account);
    EXPECT_EQ(SignInAndSync(*set, kPassword), 1);  // completes: the pass did all else
    // Held-back downloads show as kTidewellDiskFull even though the pass returns 1 and
    // nFailedDownloads stays 0.
    EXPECT_EQ(GetLastSyncFailureKind(set.get()), kTidewellDiskFull);
    TidewellSyncProgress progress{};
    ASSERT_EQ(GetSyncProgress(set.get(), &progress), 1);
    EXPECT_EQ(progress.nNewTotal, 3);
    EXPECT_EQ(progress.nNewDone, 2);
    EXPECT_EQ(progress.nFailedDownloads, 0);
    EXPECT_LT(progress.nFreeBytes, 3 * kMB);
    // The MB figure is the free bytes shifted right by 20, so rounded down: 2.9 MB free reads as 2
    // MB.
    EXPECT_EQ(Text(GetLastSyncFailure(set.get())), "Disk almost full: downloads paused (" +
                                                       std::to_string(progress.nFreeBytes >> 20) +
                                                       " MB free)");
    std::string heldBack;
    // Which capture was held back depends on the download order, so it is found as the one
    // missing; the two present must be whole.
    for (const std::string name : {"a.png", "b.png", "c.png"}) {
        if (!fs::exists(account / "Data" / name))
            heldBack = name;
        else
            EXPECT_EQ(ReadBytes(account / "Data" / name), std::string(2 * kMB, name[0])) << name;
    }
    ASSERT_FALSE(heldBack.empty());
    // Names and modification times of the files in the data folder, sorted, so a later pass that
    // adds or rewrites a file shows as a difference.
    const auto arrived = [&] {
        std::vector<std::pair<std::string, fs::file_time_type>> times;
        for (const auto& entry : fs::directory_iterator(account / "Data"))
            times.emplace_back(entry.path().filename().string(), entry.last_write_time());
        std::sort(times.begin(), times.end());
        return times;
    };
    const auto before = arrived();
    EXPECT_EQ(before.size(), 2u);

    // Still full: nothing more, nothing touched.
    EXPECT_EQ(SignInAndSync(*set, kPassword), 1);
    EXPECT_EQ(GetLastSyncFailureKind(set.get()), kTidewellDiskFull);
    EXPECT_EQ(arrived(), before);

    // Removing the ballast frees about 4 MB, lifting free space above the reserve, so the next
    // pass brings the held-back capture and clears the failure.
    fs::remove(mountPoint / "ballast");
    EXPECT_EQ(SignInAndSync(*set, kPassword), 1);
    EXPECT_EQ(GetLastSyncFailureKind(set.get()), kTidewellNoFailure);
    EXPECT_EQ(Text(GetLastSyncFailure(set.get())), "");
    EXPECT_EQ(ReadBytes(account / "Data" / heldBack), std::string(2 * kMB, heldBack[0]));
}

// Another implementation of the interface (a caller's own) gives no failure and no progress.
TEST(SyncStatusOtherDataSets, GiveNoFailureAndZeroCounts) {
    tidewell::test::FakeDataSet fake;
    EXPECT_EQ(GetLastSyncFailureKind(&fake), kTidewellNoFailure);
    // Sevens in every field show that the call overwrites the struct: the counts become 0 and
    // nFreeBytes becomes -1.
    TidewellSyncProgress progress{7, 7, 7, 7};
    EXPECT_EQ(GetSyncProgress(&fake, &progress), 0);
    EXPECT_EQ(progress.nNewTotal, 0);
    EXPECT_EQ(progress.nNewDone, 0);
    EXPECT_EQ(progress.nFailedDownloads, 0);
    EXPECT_EQ(progress.nFreeBytes, -1);
    EXPECT_EQ(Text(GetFailedDownloads(&fake)), "");
    // GetPendingWork likewise returns 0 and zeroes both counts.
    TidewellPendingWork pending{7, 7};
    EXPECT_EQ(GetPendingWork(&fake, &pending), 0);
    EXPECT_EQ(pending.nPendingDeletions, 0);
    EXPECT_EQ(pending.nPendingTagUploads, 0);
}

}  // namespace
