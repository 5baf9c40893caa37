// The main window with a running sync worker: the first pass at start-up,
// the sync button starting and cancelling passes, the spinner, the timer,
// removals and tags that ask for a pass, and a clean stop at the end.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/preview_dlg.h"
#include "mainwnd/quillory_dlg.h"
#include <shell/sync_worker.h>
#include <shell/tidewell_client.h>
#include <skin/controls.h>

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
