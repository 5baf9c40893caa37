// Pausing against quillory-cloud over real TLS: the main window with its
// worker and client, paused in one run and started again; no request reaches
// the service until the user resumes, and then a pass brings the news at once.
#include <memory>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/quillory_dlg.h"
#include <cloud_emulator/loopback.h>
#include <shell/sync_worker.h>
#include <shell/tidewell_client.h>
#include <shell/user_settings.h>
#include <testing/scoped_environment.h>
#include <tidewell/tidewell.h>

#include "window_test_util.h"

namespace {

constexpr const char* kUser = "ann@quillory.example";

// One run of the program over the account folder: its data set, client, worker and window.
struct ProgramRun {
    // Members are built in declaration order, so the client gets the set and the worker gets both
    // before the window is made in the body.
    explicit ProgramRun(const QString& folder)
        : set(GetSyncDataSet(folder.toStdU16String().c_str())),
          client(set),
          worker(set, &client, u"ann@quillory.example", u"secret") {
        QuilloryDlgServices services;
        services.pDataSet = set;
        services.pWorker = &worker;
        services.strAccountId = QString::fromUtf8(kUser);
        // The window is placed against the fixed test work area, not the real screens.
        services.availableGeometry = [] { return mainwnd::test::kWorkArea; };
        services.pSettings = &settings;
        dlg = std::make_unique<CQuilloryDlg>(services);
    }
    ~ProgramRun() {
        // The window, which was given the set, is destroyed before the set is released.
        dlg.reset();
        set->Release();
    }

    ISyncDataSet* set;
    CTidewellClient client;
    CSyncWorker worker;
    CUserSettings settings;
    std::unique_ptr<CQuilloryDlg> dlg;
};

class PauseCloud : public testing::Test {
protected:
    // Each test starts with the emulator running, one account holding first.txt, and an empty
    // account folder. XDG_CONFIG_HOME points into the temp folder, so the settings the two runs
    // share stay within the test.
    void SetUp() override {
        ASSERT_TRUE(loopback.Started()) << loopback.Error();
        cloud.AddAccount(kUser, "secret");
        cloud.AddFile(kUser, {"first.txt", "one", ""});
        QDir().mkpath(Folder());
    }
    QString Folder() const { return temp.path() + "/ann"; }
    int DataFiles() const { return QDir(Folder() + "/Data").entryList(QDir::Files).size(); }

    QTemporaryDir temp;
    quillory::test::ScopedEnvironment config{"XDG_CONFIG_HOME",
                                             (temp.path() + "/config").toStdString()};
    QuilloryCloud::Loopback loopback;
    QuilloryCloud::Emulator& cloud = loopback.Service();
};

TEST_F(PauseCloud, PausedNoPassStartsAcrossARestartAndResumingSyncsAtOnce) {
    {
        // The first run syncs once, bringing first.txt into Data, and is paused before its scope
        // ends and closes it.
        ProgramRun first(Folder());
        first.dlg->OnInitDialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.worker.PassCount() == 1; }, 30000));
        EXPECT_EQ(DataFiles(), 1);
        first.dlg->SetPaused(true);
    }
    // A file is added while no run is open, and the request log is cleared, so any request the
    // second run makes shows up.
    cloud.AddFile(kUser, {"second.txt", "two", ""});
    cloud.ClearRequests();

    ProgramRun second(Folder());
    // The paused state must survive the restart through the stored settings.
    EXPECT_TRUE(second.dlg->IsPaused());
    second.dlg->OnInitDialog();
    // Both a sync command and a fire of the sync timer are tried; while paused, neither may start
    // a pass.
    second.dlg->OnCommand(CQuilloryDlg::IDC_SYNC);
    QMetaObject::invokeMethod(&second.dlg->Timer(CQuilloryDlg::kTimerSync), "timeout");
    // One second gives any pass that did start time to reach the service.
    QTest::qWait(1000);
    EXPECT_TRUE(cloud.Requests().empty()) << cloud.Requests().front().path;
    EXPECT_EQ(second.worker.PassCount(), 0);
    EXPECT_EQ(second.dlg->SyncDriver().Status().State(), SyncState::Paused);

    // Resuming must start a pass on its own. That pass brings second.txt, which makes two data
    // files.
    second.dlg->SetPaused(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.worker.PassCount() == 1; }, 30000));
    EXPECT_FALSE(cloud.Requests().empty());
    EXPECT_EQ(DataFiles(), 2);
    // A fresh settings object reads what was stored, so resuming must have saved the unpaused
    // state.
    EXPECT_FALSE(CUserSettings().Paused());
}

}  // namespace
