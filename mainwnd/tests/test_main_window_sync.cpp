// The main window with a running sync worker: the first pass at start-up,
// the sync button starting and cancelling passes, the spinner, the timer,
// removals and tags that ask for a pass, and a clean stop at the end.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/logout_dlg.h"
#include "mainwnd/preview_dlg.h"
#include "mainwnd/quillory_dlg.h"
#include <shell/sync_worker.h>
#include <shell/tidewell_client.h>
#include <shell/user_settings.h>
#include <skin/controls.h>
#include <testing/temp_folder.h>
#include <tidewell/tidewell.h>
#include <uikit/ui_strings.h>

#include "window_test_util.h"

using namespace mainwnd::test;
using tidewell::test::FakeDataSet;

namespace {

// Holds each pass inside Synchronize until the test lets it go, and notes
// whether the pass was asked to stop when it went on.
class PassGate {
public:
    void Install(FakeDataSet& dataSet) {
        dataSet.onSynchronize = [this](ITidewellClient* client) {
            std::unique_lock lock(m_mutex);
            ++m_nEntered;
            // Bounded, so that a failing test cannot leave the worker stuck.
            m_cond.wait_for(lock, std::chrono::seconds(20),
                            [this] { return m_nReleased >= m_nEntered || m_bOpen; });
            m_vecStopRequested.push_back(client->IsStopRequested());
        };
    }
    int Entered() {
        std::lock_guard lock(m_mutex);
        return m_nEntered;
    }
    void ReleaseOne() {
        std::lock_guard lock(m_mutex);
        ++m_nReleased;
        m_cond.notify_all();
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_bOpen = true;
        m_cond.notify_all();
    }
    std::vector<int> StopRequested() {
        std::lock_guard lock(m_mutex);
        return m_vecStopRequested;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_nEntered = 0;
    int m_nReleased = 0;
    bool m_bOpen = false;
    std::vector<int> m_vecStopRequested;
};

class MainWindowSyncTest : public testing::Test {
protected:
    MainWindowSyncTest() : client(&dataSet), worker(&dataSet, &client, u"someone", u"secret") {
        gate.Install(dataSet);
    }
    ~MainWindowSyncTest() override { gate.Open(); }

    QuilloryDlgServices Services() {
        QuilloryDlgServices services = MakeServices(&dataSet, &log);
        services.pWorker = &worker;
        return services;
    }

    FakeDataSet dataSet;
    ServiceLog log;
    PassGate gate;
    CTidewellClient client;
    CSyncWorker worker;
};

TEST_F(MainWindowSyncTest, FirstPassStartsAtOnceAndTheButtonCancelsIt) {
    CQuilloryDlg dlg(Services());
    dlg.OnInitDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Entered() == 1 && dlg.IsSpinning(); }));
    EXPECT_TRUE(dlg.IsSyncing());
    EXPECT_TRUE(dlg.Timer(CQuilloryDlg::kTimerSpinner).isActive());

    // Pressed during the pass: the pass is told to stop.
    dlg.OnCommand(CQuilloryDlg::IDC_SYNC);
    EXPECT_FALSE(dlg.IsSyncing());
    gate.ReleaseOne();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 1; }));
    EXPECT_EQ(gate.StopRequested(), std::vector<int>{1});

    // The icon finishes its turn and stops upright.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsSpinning(); }));
    EXPECT_FALSE(dlg.Timer(CQuilloryDlg::kTimerSpinner).isActive());
    EXPECT_EQ(dlg.SpinnerAngle() % 360, 0);
    EXPECT_EQ(dlg.Button(CQuilloryDlg::IDC_SYNC)->Angle(), 0);

    // Pressed while idle: a new pass, not stopped.
    dlg.OnCommand(CQuilloryDlg::IDC_SYNC);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Entered() == 2; }));
    gate.ReleaseOne();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 2; }));
    EXPECT_EQ(gate.StopRequested(), (std::vector<int>{1, 0}));
}

TEST_F(MainWindowSyncTest, TheSpinnerTurnsWhileThePassRuns) {
    CQuilloryDlg dlg(Services());
    dlg.OnInitDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.IsSpinning(); }));
    // Well past a full turn (72 ticks of 30 ms) the pass still holds it.
    QTest::qWait(2500);
    EXPECT_TRUE(dlg.IsSpinning());
    EXPECT_TRUE(dlg.Timer(CQuilloryDlg::kTimerSpinner).isActive());
    EXPECT_EQ(dlg.Button(CQuilloryDlg::IDC_SYNC)->Angle(), dlg.SpinnerAngle() % 360);
    gate.ReleaseOne();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsSpinning(); }));
    EXPECT_EQ(dlg.SpinnerAngle() % 360, 0);
}

TEST_F(MainWindowSyncTest, RemovalsAndTagsAskForOnePassEach) {
    gate.Open();
    CQuilloryDlg dlg(Services());
    dlg.Panel()->InsertItem("/nowhere/a.txt", 1, 51, 0, -1, true);
    dlg.Panel()->InsertItem("/nowhere/b.txt", 1, 52, 0, -1, true);
    dlg.Panel()->InsertItem("/nowhere/c.txt", 1, 53, 0, -1, true);
    dlg.OnInitDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 1 && !dlg.IsSyncing(); }));

    dlg.Panel()->MarkItemForRemoval(0, false);
    dlg.Panel()->MarkItemForRemoval(1, true);
    dlg.ComposeFrame();
    EXPECT_EQ(dataSet.Removed(), (std::vector<std::int64_t>{51, 52}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 2; }));

    // As the audio player stores a title: by position and id.
    dlg.Panel()->Coordinator().SetItemTag(0, 53, QStringLiteral("tag"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 3; }));
    EXPECT_EQ(dataSet.Tags().at(0).first, 53);
    // Nothing else asked for one.
    QTest::qWait(200);
    EXPECT_EQ(worker.PassCount(), 3);
}

TEST_F(MainWindowSyncTest, TheSyncTimerAsksForAPassEveryMinute) {
    gate.Open();
    CQuilloryDlg dlg(Services());
    dlg.OnInitDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 1; }));
    QTimer& timer = dlg.Timer(CQuilloryDlg::kTimerSync);
    EXPECT_EQ(timer.interval(), 60000);
    QMetaObject::invokeMethod(&timer, "timeout");
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 2; }));
}

TEST_F(MainWindowSyncTest, ShutdownStopsTheWorkerBeforeTheWindowGoes) {
    auto dlg = std::make_unique<CQuilloryDlg>(Services());
    dlg->OnInitDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Entered() == 1; }));
    // A pass held open: stopping must still end the worker, and the window
    // can then go with reports of that pass still queued.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Open();
    });
    dlg->Shutdown();
    opener.join();
    EXPECT_FALSE(worker.IsRunning());
    dlg.reset();
    QCoreApplication::processEvents();
}

// Paused in an earlier run: nothing asks for a pass, the first one neither; resuming
// starts one at once and is remembered.
TEST_F(MainWindowSyncTest, PausedNothingStartsAPassUntilResumed) {
    SelectUiStrings(kLangEnglish);
    gate.Open();
    quillory::test::TempFolder config;
    const QString file = QString::fromStdString((config.path() / "settings.conf").string());
    ASSERT_TRUE(CUserSettings(file).SetPaused(true));
    CUserSettings settings(file);
    QuilloryDlgServices services = Services();
    services.pSettings = &settings;
    CQuilloryDlg dlg(services);
    dlg.Panel()->InsertItem("/nowhere/a.txt", 1, 51, 0, -1, true);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.IsPaused());
    dlg.OnCommand(CQuilloryDlg::IDC_SYNC);
    QMetaObject::invokeMethod(&dlg.Timer(CQuilloryDlg::kTimerSync), "timeout");
    dlg.Panel()->MarkItemForRemoval(0, false);
    dlg.ComposeFrame();
    QTest::qWait(300);
    EXPECT_EQ(gate.Entered(), 0);
    EXPECT_EQ(dataSet.Removed(), std::vector<std::int64_t>{51}) << "removed here, sent later";
    EXPECT_EQ(dlg.SyncBadgePicture(), 312u);
    EXPECT_EQ(dlg.Button(CQuilloryDlg::IDC_SYNC)->Tip(), QStringLiteral("Paused"));

    dlg.SetPaused(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 1; }));
    EXPECT_FALSE(CUserSettings(file).Paused());
    EXPECT_EQ(dlg.SyncBadgePicture(), 0u);
    dlg.SetPaused(true);
    EXPECT_TRUE(CUserSettings(file).Paused());
}

TEST(MainWindowNoWorker, WorksWithoutSyncs) {
    FakeDataSet dataSet;
    ServiceLog log;
    CQuilloryDlg dlg(MakeServices(&dataSet, &log));
    dlg.OnInitDialog();
    dlg.OnCommand(CQuilloryDlg::IDC_SYNC);
    dlg.Panel()->InsertItem("/nowhere/a.m4a", 4, 61, 0, -1, true);
    dlg.Panel()->Coordinator().SetItemTag(0, 61, QStringLiteral("x"));
    EXPECT_FALSE(dlg.IsSyncing());
    EXPECT_FALSE(dlg.IsSpinning());
    EXPECT_TRUE(dlg.isVisible());
}

}  // namespace

// What the window shows for each status: the sync button's tooltip and accessible
// description, its badge, and the account card's band.
TEST_F(MainWindowSyncTest, TheStatusReachesTheButtonTheBadgeAndTheCard) {
    SelectUiStrings(kLangEnglish);
    int signInAgain = 0;
    QuilloryDlgServices services = Services();
    services.signInAgain = [&] { ++signInAgain; };
    CQuilloryDlg dlg(services);
    CTransButton* sync = dlg.Button(CQuilloryDlg::IDC_SYNC);
    CLogoutDlg& card = *dlg.AccountCard();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(sync);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Synchronization"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Not synced yet"));

    struct Case {
        int nKind;
        unsigned badge;
        const char* tip;
        const char* card;
        bool signIn;
    };
    const Case cases[] = {
        {kTidewellNoFailure, 0, "Up to date, last synced ", "Up to date · last synced ", false},
        {kTidewellUnreachable, 310, "Offline", "Offline since ", false},
        {kTidewellCredentialsRefused, 311, "Signed out",
         "Signed out — the service refused the password", true},
        {kTidewellCertificateUntrusted, 311, "Certificate not trusted",
         "The service's certificate is not trusted", false},
        {kTidewellDiskFull, 311, "Disk almost full", "Disk almost full: downloads paused", false},
    };
    const QRect badgeArea = sync->geometry().adjusted(20, 20, 4, 4);
    dlg.ComposeFrame();
    const QImage plain = dlg.Composed().copy(badgeArea);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nKind);
        dlg.SyncDriver().OnPassStarted();
        EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Syncing"));
        SyncPassOutcome outcome;
        outcome.nFailureKind = c.nKind;
        dlg.SyncDriver().OnPassEnded(outcome);
        EXPECT_TRUE(sync->Tip().startsWith(QString::fromUtf8(c.tip))) << sync->Tip().toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Description), sync->Tip());
        EXPECT_EQ(dlg.SyncBadgePicture(), c.badge);
        dlg.ComposeFrame();
        EXPECT_EQ(dlg.Composed().copy(badgeArea) != plain, c.badge != 0);
        EXPECT_TRUE(card.StatusText().text().startsWith(QString::fromUtf8(c.card)))
            << card.StatusText().text().toStdString();
        EXPECT_EQ(card.SignInButton().isVisibleTo(&card), c.signIn);
        // The card grows by its band and the designed controls move down with it.
        EXPECT_EQ(card.height(), 131 + card.BandHeight());
        EXPECT_EQ(card.LogoutButton().pos(), QPoint(50, 42 + card.BandHeight()));
    }
    // Signed out: the card's button asks for the password again.
    emit card.SignInButton().command(CLogoutDlg::IDC_SIGN_IN);
    EXPECT_EQ(signInAgain, 1);

    // A capture left out shows beside the state, on its own row.
    SyncPassOutcome partial;
    partial.nFailedDownloads = 2;
    dlg.SyncDriver().OnPassEnded(partial);
    EXPECT_EQ(card.NotDownloadedText().text(),
              QStringLiteral("2 captures could not be downloaded"));
    EXPECT_EQ(card.BandHeight(), CLogoutDlg::kBandTwoRows);
    EXPECT_TRUE(sync->Tip().endsWith(QStringLiteral("2 captures could not be downloaded")));
}

TEST(MainWindowHeader, TheFiveButtonsAreNamedByTheirTooltips) {
    SelectUiStrings(kLangEnglish);
    FakeDataSet dataSet;
    ServiceLog log;
    CQuilloryDlg dlg(MakeServices(&dataSet, &log));
    const std::pair<int, int> buttons[] = {
        {CQuilloryDlg::IDC_CLOSE, IDS_CLOSE},
        {CQuilloryDlg::IDC_MINIMISE, IDS_MINIMISE},
        {CQuilloryDlg::IDC_DISPLAY_MODE, IDS_DISPLAY_MODE},
        {CQuilloryDlg::IDC_SYNC, IDS_SYNC},
        {CQuilloryDlg::IDC_ACCOUNT, IDS_LOGOUT},
    };
    for (const auto& [id, text] : buttons) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dlg.Button(id));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), UiString(text)) << id;
        EXPECT_FALSE(UiString(text).isEmpty());
    }
}
