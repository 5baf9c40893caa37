// The sync status end to end: the desktop program's worker and client against
// quillory-cloud over real TLS, each pass's outcome fed to the window thread's
// driver as the main window does.
#include <optional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/account_profile.h"
#include "shell/keyloft_client.h"
#include "shell/quillory_app.h"
#include "shell/sync_driver.h"
#include "shell/sync_worker.h"
#include "shell/tidewell_client.h"
#include "uikit/ui_strings.h"
#include <cloud_emulator/loopback.h>
#include <testing/scoped_environment.h>
#include <tidewell/tidewell.h>

#include "support/fake_sync_view.h"
#include "support/test_app_env.h"

namespace {

constexpr const char* kUser = "ann@quillory.example";
constexpr const char16_t* kUser16 = u"ann@quillory.example";
constexpr const char* kPassword = "right-password";

class SyncStatusCloud : public ::testing::Test {
protected:
    void SetUp() override {
        SelectUiStrings(kLangEnglish);
        ASSERT_TRUE(loopback.Started()) << loopback.Error();
        cloud.AddAccount(kUser, kPassword);
        for (int i = 0; i < 3; ++i)
            cloud.AddFile(kUser, {"capture" + std::to_string(i) + ".txt",
                                  std::string(1000, char('a' + i)), ""});
    }

    // The worker and the driver over one account folder.
    struct Rig {
        explicit Rig(const QString& folder, const std::u16string& password)
            : set(GetSyncDataSet(folder.toStdU16String().c_str())),
              client(set),
              worker(set, &client, kUser16, password),
              driver({[this] { worker.RequestSync(); }, nullptr, [this] { return nowMs; },
                      [] { return 0.0; }, nullptr}) {
            worker.Start(&view);
        }
        ~Rig() {
            worker.Stop();
            set->Release();
        }
        // Runs one pass the way the window sees it and hands its outcome to the driver.
        SyncPassOutcome Pass(const std::function<void()>& request) {
            const int before = view.ended.load();
            driver.OnPassStarted();
            request();
            EXPECT_TRUE(QTest::qWaitFor([&] { return view.ended.load() > before; }, 30000));
            const SyncPassOutcome outcome = view.Outcomes().back();
            driver.OnPassEnded(outcome);
            return outcome;
        }
        SyncPassOutcome Pass() {
            return Pass([this] { driver.OnButton(); });
        }

        std::int64_t nowMs = 0;
        ISyncDataSet* set;
        CTidewellClient client;
        CSyncWorker worker;
        FakeSyncView view;
        CSyncDriver driver;
    };

    QString Folder() {
        const QString folder = temp.path() + "/ann";
        QDir().mkpath(folder);
        return folder;
    }
    int DataFiles() { return QDir(temp.path() + "/ann/Data").entryList(QDir::Files).size(); }

    QTemporaryDir temp;
    QuilloryCloud::Loopback loopback;
    QuilloryCloud::Emulator& cloud = loopback.Service();
};

TEST_F(SyncStatusCloud, OfflineWhileTheServiceIsDownAndUpToDateOnceItIsBack) {
    Rig rig(Folder(), u"right-password");
    {
        // Nothing listens there: the connection is refused, as with the service down.
        quillory::test::ScopedEnvironment down("QUILLORY_CONNECT_TO", "127.0.0.1:1");
        EXPECT_EQ(rig.Pass().nFailureKind, kTidewellUnreachable);
    }
    EXPECT_EQ(rig.driver.Status().State(), SyncState::Offline);
    EXPECT_EQ(rig.driver.Status().Badge(), SyncBadge::Grey);
    EXPECT_EQ(DataFiles(), 0);

    // Back: a minute tick inside the back-off does nothing; the retry at its end syncs.
    rig.nowMs = 30'000;
    const int passes = rig.worker.PassCount();
    rig.driver.OnTick();
    QTest::qWait(200);
    EXPECT_EQ(rig.worker.PassCount(), passes);
    rig.nowMs = rig.driver.Schedule().NotBeforeMs();
    const SyncPassOutcome back = rig.Pass([&] { emit rig.driver.RetryTimer().timeout({}); });
    EXPECT_EQ(back.nFailureKind, kTidewellNoFailure);
    EXPECT_EQ(rig.driver.Status().State(), SyncState::UpToDate);
    EXPECT_EQ(DataFiles(), 3);
}

TEST_F(SyncStatusCloud, AnUntrustedCertificateIsSaidSo) {
    Rig rig(Folder(), u"right-password");
    // A bundle that does not hold the emulator's authority.
    QFile other(temp.path() + "/other-ca.pem");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    QFile system(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
    if (system.open(QIODevice::ReadOnly)) other.write(system.readAll());
    other.close();
    quillory::test::ScopedEnvironment ca("QUILLORY_CA_FILE", other.fileName().toStdString());
    EXPECT_EQ(rig.Pass().nFailureKind, kTidewellCertificateUntrusted);
    EXPECT_EQ(rig.driver.Status().State(), SyncState::CertificateUntrusted);
    EXPECT_EQ(DataFiles(), 0);
}

TEST_F(SyncStatusCloud, OneCaptureThatFailsToDownloadIsNamedBesideUpToDate) {
    Rig rig(Folder(), u"right-password");
    QuilloryCloud::Fault fault;
    fault.kind = QuilloryCloud::FaultKind::Status;
    fault.httpStatus = 500;
    fault.pathPrefix = "/webrelay/directdownload/";
    cloud.AddFault(fault);
    const SyncPassOutcome outcome = rig.Pass();
    EXPECT_EQ(outcome.nFailureKind, kTidewellNoFailure);
    EXPECT_EQ(outcome.nFailedDownloads, 1);
    EXPECT_NE(outcome.strFailedDownloads.find(u"capture"), std::u16string::npos);
    EXPECT_EQ(rig.driver.Status().State(), SyncState::UpToDate);
    EXPECT_EQ(rig.driver.Status().NotDownloadedText(),
              QStringLiteral("1 capture could not be downloaded"));
    EXPECT_EQ(DataFiles(), 2);
    // Tried again at the next pass.
    EXPECT_EQ(rig.Pass().nFailedDownloads, 0);
    EXPECT_EQ(DataFiles(), 3);
    EXPECT_TRUE(rig.driver.Status().NotDownloadedText().isEmpty());
}

// A nearly full disk: Disk full with the space left, nothing written to Data; with room
// again (here a smaller reserve, as a freed disk would give) the captures arrive.
TEST_F(SyncStatusCloud, DiskFullWritesNothingAndTheCapturesArriveOnceThereIsRoom) {
    SyncPassOutcome full;
    {
        // More than any disk has free.
        quillory::test::ScopedEnvironment reserve("QUILLORY_DISK_RESERVE_MB", "1000000000");
        Rig rig(Folder(), u"right-password");
        full = rig.Pass();
        EXPECT_EQ(rig.driver.Status().State(), SyncState::DiskFull);
        EXPECT_EQ(rig.driver.Status().Badge(), SyncBadge::Red);
        EXPECT_TRUE(rig.driver.Status().DetailText().startsWith(
            QStringLiteral("Disk almost full: downloads paused (")));
        // Not a failure to back off from: the next tick tries again.
        EXPECT_EQ(rig.driver.Schedule().Failures(), 0);
    }
    EXPECT_EQ(full.nFailureKind, kTidewellDiskFull);
    EXPECT_GT(full.nFreeBytes, 0);
    EXPECT_EQ(DataFiles(), 0);
    quillory::test::ScopedEnvironment reserve("QUILLORY_DISK_RESERVE_MB", "1");
    Rig rig(Folder(), u"right-password");
    EXPECT_EQ(rig.Pass().nFailureKind, kTidewellNoFailure);
    EXPECT_EQ(rig.driver.Status().State(), SyncState::UpToDate);
    EXPECT_EQ(DataFiles(), 3);
}

// A remembered password the service refuses: Signed out; "Sign in again" with the right
// one is remembered and the next pass syncs, all in the same run. Paused, that pass waits
// for the resume.
void SignInAgainWithoutARestart(const QTemporaryDir& temp, bool bPaused) {
    QuilloryAppEnv env = TestAppEnv(temp.path(), temp.path(), QuilloryAppEnv::System());
    int loginWindows = 0;
    env.createLoginFrmFor = [&](const char16_t*, const char16_t*, IKeyloft* keyloft,
                                const char16_t* account) {
        ++loginWindows;
        EXPECT_EQ(std::u16string(account), kUser16);
        // The first try is wrong again and the window stays; then the right one.
        EXPECT_EQ(keyloft->OnLogin(account, u"still-wrong"), 1);
        return keyloft->OnLogin(account, u"right-password") == 0 ? 1 : 0;
    };
    const QString root = env.strDocumentsFolder + "/Quillory";
    QDir().mkpath(root);
    ASSERT_TRUE(CAccountProfile(root).Write({kUser16, u"old-password"}));
    std::vector<SyncPassOutcome> outcomes;
    env.runMainWindow = [&](CQuilloryApp& app) {
        FakeSyncView view;
        ASSERT_TRUE(app.Worker()->Start(&view));
        app.Worker()->RequestSync();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.ended.load() == 1; }, 30000));
        ASSERT_TRUE(app.SignInAgain(!bPaused));
        if (bPaused) {
            QTest::qWait(500);
            EXPECT_EQ(view.ended.load(), 1) << "paused: the pass waits for the resume";
            app.Worker()->RequestSync();  // as resuming does
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.ended.load() == 2; }, 30000));
        outcomes = view.Outcomes();
    };
    CQuilloryApp app(env);
    app.InitInstance();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].nFailureKind, kTidewellCredentialsRefused);
    EXPECT_EQ(outcomes[1].nFailureKind, kTidewellNoFailure);
    EXPECT_EQ(loginWindows, 1);
    const auto remembered = CAccountProfile(root).Read();
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->strPassword, u"right-password");
    EXPECT_EQ(QDir(root + "/" + AccountFolderName(kUser16) + "/Data").entryList(QDir::Files).size(),
              3);
}

TEST_F(SyncStatusCloud, SignedOutThenSignInAgainWithoutARestart) {
    SignInAgainWithoutARestart(temp, false);
}

TEST_F(SyncStatusCloud, SignedInAgainWhilePausedThePassWaitsForTheResume) {
    SignInAgainWithoutARestart(temp, true);
}

}  // namespace

namespace {

// What the login check answers the login window for each way a sign-in fails.
TEST_F(SyncStatusCloud, TheLoginCheckSaysWhyASignInFailed) {
    QFile otherCa(temp.path() + "/other-ca.pem");
    ASSERT_TRUE(otherCa.open(QIODevice::WriteOnly));
    QFile system(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
    if (system.open(QIODevice::ReadOnly)) otherCa.write(system.readAll());
    otherCa.close();
    struct Case {
        const char* name;
        const char16_t* password;
        const char* connectTo;  // null: the emulator
        bool otherCa;
        bool serviceFault;
        int answer;
    };
    const Case cases[] = {
        {"accepted", u"right-password", nullptr, false, false, 0},
        {"refused", u"wrong", nullptr, false, false, 1},
        {"unreachable", u"right-password", "127.0.0.1:1", false, false, 2},
        {"certificate", u"right-password", nullptr, true, false, 3},
        {"service error", u"right-password", nullptr, false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<quillory::test::ScopedEnvironment> connect, ca;
        if (c.connectTo) connect.emplace("QUILLORY_CONNECT_TO", c.connectTo);
        if (c.otherCa) ca.emplace("QUILLORY_CA_FILE", otherCa.fileName().toStdString());
        int fault = -1;
        if (c.serviceFault) {
            QuilloryCloud::Fault f;
            f.kind = QuilloryCloud::FaultKind::Status;
            f.httpStatus = 503;
            f.count = -1;
            fault = cloud.AddFault(f);
        }
        ISyncDataSet* set = GetSyncDataSet(Folder().toStdU16String().c_str());
        int accepted = 0;
        CKeyloft keyloft;
        keyloft.Bind(set, [&](const std::u16string&, const std::u16string&) { ++accepted; });
        EXPECT_EQ(keyloft.OnLogin(kUser16, c.password), c.answer);
        EXPECT_EQ(accepted, c.answer == 0 ? 1 : 0);
        set->Release();
        if (fault >= 0) cloud.RemoveFault(fault);
    }
}

}  // namespace
