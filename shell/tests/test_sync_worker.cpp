/*
 * Checks CSyncWorker, which runs sync passes on a thread of its own against a CTidewellClient over
 * a fake data set and reports to a FakeSyncView. The tests start the worker, ask for passes,
 * cancel or stop them, and watch call order, pass counts and the view's begin and end counts. Gate
 * lets a test freeze a pass from the fake's onSynchronize hook so signals can arrive while it
 * runs. FakePanel takes the client's file reports and fails any call made off the thread it was
 * created on, so its log also proves where the reports were applied.
 */
#include <condition_variable>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "shell/sync_worker.h"
#include "shell/tidewell_client.h"

#include "support/fake_data_set.h"
#include "support/fake_sync_view.h"

using tidewell::test::FakeDataSet;

namespace {

// Holds a pass open until the test lets it go; a test that fails meanwhile
// gets its pass back after ten seconds instead of hanging.
class Gate {
public:
    // Called from inside a pass: counts the arrival, wakes WaitArrived, then blocks that pass
    // until Open clears m_bHeld or ten seconds pass.
    void Hold() {
        std::unique_lock lock(m_mutex);
        m_bHeld = true;
        ++m_nArrived;
        m_cond.notify_all();
        m_cond.wait_for(lock, std::chrono::seconds(10), [this] { return !m_bHeld; });
    }
    // Blocks the test until at least n holds have begun; ASSERT_TRUE fails the test if they do not
    // within ten seconds.
    void WaitArrived(int n) {
        std::unique_lock lock(m_mutex);
        ASSERT_TRUE(
            m_cond.wait_for(lock, std::chrono::seconds(10), [&] { return m_nArrived >= n; }));
    }
    // m_nArrived is not reset here, so later WaitArrived calls count every arrival so far.
    void Open() {
        std::lock_guard lock(m_mutex);
        m_bHeld = false;
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bHeld = false;
    int m_nArrived = 0;
};

// The panel as the client sees it; records every change and the thread it ran on.
class FakePanel : public QObject, public IPreviewItems {
public:
    struct Item {
        std::int64_t id;
        QString path;
        int kind;
        bool loaded;
        bool removal;
    };
    // A linear search by id that gives -1 for an unknown id; MarkItemLoaded below relies on that
    // to skip the update.
    int FindItem(std::int64_t id) const override {
        CheckThread();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].id == id) return static_cast<int>(i);
        return -1;
    }
    bool RefreshCell(int index) override {
        CheckThread();
        log.push_back("refresh " + std::to_string(items[index].id));
        return true;
    }
    void InsertItem(const QString& path, int kind, std::int64_t id, std::int64_t, int position,
                    bool loaded) override {
        CheckThread();
        log.push_back("insert " + std::to_string(id) + " at " + std::to_string(position));
        // A negative position appends; otherwise the item goes before position, so two inserts at
        // 0 leave the later one first.
        items.insert(position < 0 ? items.end() : items.begin() + position,
                     Item{id, path, kind, loaded, false});
    }
    void SetItemFile(int index, const QString& path, int kind) override {
        CheckThread();
        // An unchanged path is neither logged nor applied, so the log shows only real renames.
        if (items[index].path == path) return;
        log.push_back("file " + std::to_string(items[index].id) + " " + path.toStdString());
        items[index].path = path;
        items[index].kind = kind;
    }
    void MarkItemForRemoval(int index, bool redraw) override {
        CheckThread();
        log.push_back("remove " + std::to_string(items[index].id) + (redraw ? " redraw" : ""));
        items[index].removal = true;
    }
    void MarkItemLoaded(std::int64_t id) override {
        CheckThread();
        const int index = FindItem(id);
        log.push_back("loaded " + std::to_string(id));
        if (index >= 0) items[index].loaded = true;
    }
    void InvalidateView() override {
        CheckThread();
        log.push_back("invalidate");
    }
    // thread() is the thread the panel was created on, the test's main thread, so a call from the
    // worker's thread fails here.
    void CheckThread() const { EXPECT_EQ(QThread::currentThread(), thread()); }

    std::vector<Item> items;
    std::vector<std::string> log;
};

class Worker : public ::testing::Test {
protected:
    // Declared in construction order: the client and worker take the addresses of the members
    // above them.
    FakeDataSet dataSet;
    CTidewellClient client{&dataSet};
    CSyncWorker worker{&dataSet, &client, u"ann", u"pw"};
    FakeSyncView view;
    FakePanel panel;
    Gate gate;
};

TEST_F(Worker, APassRunsItsStepsInOrderWithTheAccount) {
    ASSERT_TRUE(worker.Start(&view));
    worker.RequestSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 1; }));
    // Each pass attaches, signs in with the fixture's account and password, syncs and detaches, in
    // that order.
    EXPECT_EQ(dataSet.Calls(),
              (std::vector<std::string>{"attach", "signin ann pw", "sync", "detach"}));
    EXPECT_EQ(view.begun, 1);
    EXPECT_EQ(view.ended, 1);
}

TEST_F(Worker, ThreeSignalsDuringAPassGiveExactlyOneMorePass) {
    dataSet.onSynchronize = [&](ITidewellClient*) {
        // Only the first sync blocks; the second pass, started by the requests queued meanwhile,
        // runs straight through.
        if (dataSet.CountOf("sync") == 1) gate.Hold();
    };
    ASSERT_TRUE(worker.Start(&view));
    worker.RequestSync();
    gate.WaitArrived(1);
    // All three requests arrive while the first pass is held and are expected to merge into one
    // pending pass.
    for (int i = 0; i < 3; ++i) worker.RequestSync();
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 2; }));
    // A third pass would have started at once; give it the chance to show.
    QThread::msleep(200);
    EXPECT_EQ(worker.PassCount(), 2);
    EXPECT_EQ(dataSet.CountOf("sync"), 2);
}

TEST_F(Worker, ACancelStopsThisPassAndTheNextStartsAfresh) {
    std::vector<int> entriesDone;
    dataSet.onSynchronize = [&](ITidewellClient* pClient) {
        int done = 0;
        for (int entry = 0; entry < 10; ++entry) {
            // The first pass blocks before entry 3 and the cancel comes then. It finishes that
            // entry, 3 + 1 = 4 done, sees the stop and breaks; the second pass is not stopped and
            // does all 10.
            if (entry == 3 && entriesDone.empty()) gate.Hold();
            ++done;
            if (pClient->IsStopRequested()) break;  // after each entry, as the pass asks
        }
        entriesDone.push_back(done);
    };
    ASSERT_TRUE(worker.Start(&view));
    worker.RequestSync();
    gate.WaitArrived(1);
    worker.CancelSync();
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 1; }));
    worker.RequestSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 2; }));
    EXPECT_EQ(entriesDone, (std::vector<int>{4, 10}));
}

TEST_F(Worker, StopEndsAPassThatWaitsAndAnIdleWorker) {
    dataSet.onSynchronize = [&](ITidewellClient* pClient) {
        // A pass that ends only when told to stop, so the Stop below has to request the stop, not
        // just wait for the pass.
        while (!pClient->IsStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(worker.Start(&view));
    worker.RequestSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dataSet.CountOf("sync") == 1; }));
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    // The view has already seen the pass end when Stop returns, so Stop waits for the pass to
    // finish.
    EXPECT_EQ(view.ended, 1);

    CSyncWorker idle(&dataSet, &client, u"a", u"b");
    // A worker started with no view and never asked for a pass still stops and reports not
    // running.
    ASSERT_TRUE(idle.Start(nullptr));
    idle.Stop();
    EXPECT_FALSE(idle.IsRunning());
}

TEST_F(Worker, APasswordStillFetchedHoldsPassesBackUntilItIsGiven) {
    CSyncWorker waiting(&dataSet, &client, u"ann", u"");
    // AwaitPassword before Start makes passes wait until SetPassword gives one.
    waiting.AwaitPassword();
    ASSERT_TRUE(waiting.Start(&view));
    waiting.RequestSync();
    QThread::msleep(200);
    // Not even begun: no spinner turns for a pass that cannot sign in.
    EXPECT_EQ(view.begun, 0);
    EXPECT_EQ(dataSet.Calls(), std::vector<std::string>{});
    // The password's arrival releases the pending pass, which signs in with it.
    waiting.SetPassword(u"from-keyring");
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.PassCount() == 1; }));
    EXPECT_EQ(dataSet.CountOf("signin ann from-keyring"), 1);

    // A password that never comes does not keep the worker from stopping.
    CSyncWorker never(&dataSet, &client, u"ann", u"");
    never.AwaitPassword();
    ASSERT_TRUE(never.Start(&view));
    never.RequestSync();
    QThread::msleep(50);
    // Stop still ends the worker while a pass waits for a password that never comes; no pass ever
    // ran.
    never.Stop();
    EXPECT_FALSE(never.IsRunning());
    EXPECT_EQ(never.PassCount(), 0);
}

TEST_F(Worker, ReportsChangeThePanelOnTheWindowThread) {
    view.SetPanel(&panel);
    dataSet.onSynchronize = [&](ITidewellClient* c) {
        // The expected log, traced: 7 and 8 are each inserted at 0, so 8 ends up first. 8's ready
        // marks it loaded, and Reserved1 for the shown 7 refreshes and invalidates. 8 added again
        // under a new name changes its file, refreshes and invalidates. Removing 7 marks it
        // without redraw, removing the unknown 99 logs nothing, and 99's ready still reaches
        // MarkItemLoaded, which finds no item.
        c->OnFileAdded(7, u"a.jpg", 100);
        c->OnFileAdded(8, u"b.txt", 200);
        c->OnFileReady(8, u"b.txt", 200);
        c->Reserved1(7, u"a.jpg", 100);    // already shown: refreshed, not added twice
        c->OnFileAdded(8, u"c.txt", 200);  // renamed on the server
        c->OnFileRemoved(7);
        c->OnFileRemoved(99);  // unknown: ignored
        c->OnFileReady(99, u"x.txt", 1);
    };
    ASSERT_TRUE(worker.Start(&view));
    worker.RequestSync();
    // Ten entries make up the whole pass's reports; qWaitFor runs the event loop that delivers
    // them, and processEvents afterwards runs anything still posted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 1 && panel.log.size() >= 10; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.log,
              (std::vector<std::string>{"insert 7 at 0", "insert 8 at 0", "loaded 8", "refresh 7",
                                        "invalidate", "file 8 /data/Data/c.txt", "refresh 8",
                                        "invalidate", "remove 7", "loaded 99"}));
    ASSERT_EQ(panel.items.size(), 2u);
    EXPECT_EQ(panel.items[0].id, 8);
    EXPECT_EQ(panel.items[0].path, "/data/Data/c.txt");
    EXPECT_EQ(panel.items[0].kind, 1);
    EXPECT_TRUE(panel.items[0].loaded);
    EXPECT_EQ(panel.items[1].kind, 2);
    EXPECT_FALSE(panel.items[1].loaded);  // the wait image until it is ready
    EXPECT_TRUE(panel.items[1].removal);
}

TEST_F(Worker, ManyReportsWhileTheWindowThreadWorks) {
    view.SetPanel(&panel);
    constexpr int kReports = 2000;
    dataSet.onSynchronize = [&](ITidewellClient* c) {
        for (int id = 1; id <= kReports; ++id) {
            c->OnFileAdded(id, u"n.png", id);
            c->OnFileReady(id, u"n.png", id);
        }
    };
    ASSERT_TRUE(worker.Start(&view));
    worker.RequestSync();
    // The window thread keeps reading the list while reports arrive.
    std::size_t seen = 0;
    // The list is read on the window thread while the worker keeps reporting; CheckThread ensures
    // every change is applied on this same thread.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        seen = panel.items.size();
        return worker.PassCount() == 1 && seen == kReports;
    }));
    QCoreApplication::processEvents();
    // Each of the 2000 items got its ready report after its insert.
    for (const auto& item : panel.items) EXPECT_TRUE(item.loaded);
}

}  // namespace

// The outcome names the captures the pass brought, and whether it was the account's first
// (every record new: history, not news).
TEST_F(Worker, TheOutcomeNamesWhatThePassBrought) {
    int pass = 0;
    dataSet.onSynchronize = [&](ITidewellClient*) {
        ++pass;
        // Set during the first pass's sync step, so that pass finds both records new, as the
        // account's first pass does.
        if (pass == 1) dataSet.records = {{11, u"old.txt", 100}, {12, u"older.png", 90}};
        if (pass == 2) {
            // Inserted at the front, 14 then 13, so the records read 13, 14, 11, 12 and arrived
            // lists the new ones in that order.
            dataSet.records.insert(dataSet.records.begin(), {14, u"new.png", 300});
            dataSet.records.insert(dataSet.records.begin(), {13, u"new.txt", 200});
        }
    };
    ASSERT_TRUE(worker.Start(&view));
    for (int n = 1; n <= 3; ++n) {
        worker.RequestSync();
        // Waiting on view.ended after each request keeps the three passes apart, so each leaves
        // its own outcome.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.ended.load() == n; }));
    }
    const std::vector<SyncPassOutcome> outcomes = view.Outcomes();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].bFirstPass);
    EXPECT_EQ(outcomes[0].arrived.size(), 2u);
    EXPECT_FALSE(outcomes[1].bFirstPass);
    ASSERT_EQ(outcomes[1].arrived.size(), 2u);
    EXPECT_EQ(outcomes[1].arrived[0].nFileId, 13);
    EXPECT_EQ(outcomes[1].arrived[0].strName, u"new.txt");
    // The path joins the fake's data folder with the record's name.
    EXPECT_EQ(outcomes[1].arrived[0].strPath, u"/data/Data/new.txt");
    EXPECT_EQ(outcomes[1].arrived[0].nCreatedTime, 200);
    EXPECT_EQ(outcomes[1].arrived[1].nFileId, 14);
    EXPECT_FALSE(outcomes[2].bFirstPass);
    // The third pass finds no new records: arrived is empty and it is not a first pass.
    EXPECT_TRUE(outcomes[2].arrived.empty());
}
