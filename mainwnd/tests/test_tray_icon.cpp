// The tray icon: what its menu offers for each state, and the icon over a
// main window with a running worker, driven without a tray host.
#include <filesystem>

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/quillory_dlg.h"
#include "mainwnd/tray_icon.h"
#include "mainwnd/tray_menu.h"
#include <shell/login_start.h>
#include <shell/sync_worker.h>
#include <shell/tidewell_client.h>
#include <shell/user_settings.h>
#include <skin/render.h>
#include <skin/shadow.h>
#include <testing/temp_folder.h>
#include <tidewell/tidewell.h>
#include <uikit/ui_strings.h>

#include "window_test_util.h"

using namespace mainwnd::test;
using tidewell::test::FakeDataSet;

namespace {

// Builds a pass outcome with only its failure kind set, which the status steps hand to OnPassEnded
// to stand for a finished pass.
SyncPassOutcome Ended(int nKind) {
    SyncPassOutcome outcome;
    outcome.nFailureKind = nKind;
    return outcome;
}

// Flattens a menu into one string so a whole situation compares in one expectation. Each text is
// followed by " [x]" or " [ ]" when checkable, " (off)" when disabled, then "; ". For example, a
// disabled, unchecked autostart entry reads "Start at login [ ] (off); ".
std::string Describe(const std::vector<TrayMenuEntry>& entries) {
    std::string text;
    for (const TrayMenuEntry& entry : entries) {
        text += entry.strText.toStdString();
        if (entry.bCheckable) text += entry.bChecked ? " [x]" : " [ ]";
        if (!entry.bEnabled) text += " (off)";
        text += "; ";
    }
    return text;
}

TEST(TrayMenuTest, TheEntriesForEachSituation) {
    SelectUiStrings(kLangEnglish);
    struct Case {
        const char* name;
        TrayFacts facts;
        const char* menu;
    };
    // The facts are, in order: state, paused, can sync, starts at login, can start at login. In
    // the "paused" case, Sync now goes off and Pause reads Resume; in "no worker", both syncing
    // entries go off.
    const Case cases[] = {
        {"syncing",
         {SyncState::UpToDate, false, true, false, true},
         "Show Quillory; Sync now; Pause syncing; Start at login [ ]; Help; Quit; "},
        {"paused, starting at login",
         {SyncState::Paused, true, true, true, true},
         "Show Quillory; Sync now (off); Resume syncing; Start at login [x]; Help; Quit; "},
        {"no worker",
         {SyncState::NotSynced, false, false, false, true},
         "Show Quillory; Sync now (off); Pause syncing (off); Start at login [ ]; Help; Quit; "},
        {"no autostart",
         {SyncState::UpToDate, false, true, false, false},
         "Show Quillory; Sync now; Pause syncing; Start at login [ ] (off); Help; Quit; "},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(CTrayMenu::Entries(c.facts)), c.menu) << c.name;

    // Default facts are not paused, so the entry at index 2 carries the pause text. English is
    // selected again so later tests read English texts.
    SelectUiStrings(kLangSimplified);
    EXPECT_EQ(CTrayMenu::Entries({})[2].strText, QString::fromUtf16(u"暂停同步"));
    SelectUiStrings(kLangEnglish);
}

TEST(TrayMenuTest, EveryStateHasItsPicture) {
    const std::pair<SyncState, unsigned> cases[] = {
        {SyncState::NotSynced, CTrayMenu::kIdle},
        {SyncState::UpToDate, CTrayMenu::kIdle},
        {SyncState::Syncing, CTrayMenu::kSyncing},
        {SyncState::Paused, CTrayMenu::kPaused},
        {SyncState::Offline, CTrayMenu::kOffline},
        {SyncState::SignedOut, CTrayMenu::kFailure},
        {SyncState::CertificateUntrusted, CTrayMenu::kFailure},
        {SyncState::ServiceError, CTrayMenu::kFailure},
        {SyncState::DiskFull, CTrayMenu::kFailure},
        {SyncState::Failed, CTrayMenu::kFailure},
    };
    // Each state's picture must also load as a 64 × 64 PNG from the resources, so no state can map
    // to a picture that is not there.
    for (const auto& [state, picture] : cases) {
        EXPECT_EQ(CTrayMenu::PictureOf(state), picture) << int(state);
        QImage image;
        EXPECT_TRUE(LoadPngResource(picture, QString::fromLatin1(kResPng), &image)) << picture;
        EXPECT_EQ(image.size(), QSize(64, 64)) << picture;
    }
}

// A main window with a worker over a fake data set, a settings file and an
// autostart folder of the test's own, and the tray icon over it.
class TrayIconTest : public testing::Test {
protected:
    // Members are built in declaration order: the temporary folder exists before the settings and
    // autostart paths are made inside it, and the data set exists before the client and worker
    // over it.
    TrayIconTest()
        : client(&dataSet),
          worker(&dataSet, &client, u"someone", u"secret"),
          settings(QString::fromStdString((folder.path() / "settings.conf").string())),
          loginStart(QStringLiteral("/usr/bin/quillory"),
                     QString::fromStdString((folder.path() / "quillory.desktop").string())) {
        SelectUiStrings(kLangEnglish);
        QuilloryDlgServices services = MakeServices(&dataSet, &log);
        services.pWorker = &worker;
        services.pSettings = &settings;
        // The dialog is made before the tray icon, which keeps a reference to it and connects to
        // its status signal in its constructor.
        dlg = std::make_unique<CQuilloryDlg>(services);
        tray = std::make_unique<CTrayIcon>(
            *dlg, CTrayIcon::Services{&loginStart, [this] { ++helpOpened; }});
    }
    // Releases the tray icon before the dialog it refers to, and both before the worker, settings
    // and login start they were given.
    ~TrayIconTest() override {
        tray.reset();
        dlg.reset();
    }
    QAction* Action(TrayCommand command) { return tray->Action(command); }

    quillory::test::TempFolder folder;
    FakeDataSet dataSet;
    ServiceLog log;
    CTidewellClient client;
    CSyncWorker worker;
    CUserSettings settings;
    CLoginStart loginStart;
    int helpOpened = 0;
    std::unique_ptr<CQuilloryDlg> dlg;
    std::unique_ptr<CTrayIcon> tray;
};

TEST_F(TrayIconTest, ThePictureAndTooltipFollowTheStatus) {
    // No pass has run yet, so the status is not synced: idle picture, "Not synced yet" tip.
    EXPECT_EQ(tray->Picture(), CTrayMenu::kIdle);
    EXPECT_EQ(tray->Icon().toolTip(), QStringLiteral("Not synced yet"));
    EXPECT_FALSE(tray->Icon().icon().isNull());
    CSyncDriver& driver = dlg->SyncDriver();
    struct Step {
        std::function<void()> change;
        unsigned picture;
        const char* tip;
    };
    // The steps run in order on one status. Pausing shows the paused picture, and resuming brings
    // back the disk-full failure from before, not an idle state. Progress(0, 4) reads "Syncing 1
    // of 4".
    const Step steps[] = {
        {[&] { driver.OnPassStarted(); }, CTrayMenu::kSyncing, "Syncing"},
        {[&] { driver.Status().Progress(0, 4); }, CTrayMenu::kSyncing, "Syncing 1 of 4"},
        {[&] { driver.OnPassEnded(Ended(kTidewellUnreachable)); }, CTrayMenu::kOffline, "Offline"},
        {[&] { driver.OnPassEnded(Ended(kTidewellDiskFull)); }, CTrayMenu::kFailure,
         "Disk almost full"},
        {[&] { dlg->SetPaused(true); }, CTrayMenu::kPaused, "Paused"},
        {[&] { dlg->SetPaused(false); }, CTrayMenu::kFailure, "Disk almost full"},
        {[&] { driver.OnPassEnded(Ended(kTidewellNoFailure)); }, CTrayMenu::kIdle, "Up to date"},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(tray->Picture(), step.picture) << step.tip;
        // Only the start of the tooltip is checked, so text after it does not fail the step.
        EXPECT_TRUE(tray->Icon().toolTip().startsWith(QString::fromUtf8(step.tip)))
            << tray->Icon().toolTip().toStdString();
    }
}

TEST_F(TrayIconTest, TheMenuPausesResumesAndSyncs) {
    // Initialising the dialog starts the first pass; the wait ends once the worker has counted it.
    dlg->OnInitDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 1; }));

    Action(TrayCommand::SyncNow)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 2; }));

    // A fresh CUserSettings over the same path shows the pause was written to the file, not just
    // held in memory. While paused, Sync now is off and no pass runs in the 200 ms wait.
    QAction* pause = Action(TrayCommand::Pause);
    pause->trigger();
    EXPECT_TRUE(dlg->IsPaused());
    EXPECT_TRUE(CUserSettings(settings.Path()).Paused());
    EXPECT_EQ(pause->text(), QStringLiteral("Resume syncing"));
    EXPECT_FALSE(Action(TrayCommand::SyncNow)->isEnabled());
    QTest::qWait(200);
    EXPECT_EQ(worker.PassCount(), 2);

    // The same action resumes, and resuming starts a pass of its own, the third.
    pause->trigger();
    EXPECT_FALSE(dlg->IsPaused());
    EXPECT_EQ(pause->text(), QStringLiteral("Pause syncing"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.PassCount() == 3; }));
}

TEST_F(TrayIconTest, StartAtLoginHelpShowHideAndQuit) {
    QAction* login = Action(TrayCommand::StartAtLogin);
    EXPECT_TRUE(login->isCheckable());
    EXPECT_FALSE(login->isChecked());
    login->trigger();
    EXPECT_TRUE(loginStart.IsEnabled());
    EXPECT_TRUE(login->isChecked());
    // Removed outside the program: the menu says so when it opens next.
    QFile::remove(loginStart.Path());
    // Emitting aboutToShow stands for opening the menu with no tray host, which rereads the
    // autostart entry.
    emit tray->Menu().aboutToShow();
    EXPECT_FALSE(login->isChecked());

    Action(TrayCommand::Help)->trigger();
    EXPECT_EQ(helpOpened, 1);

    // Trigger hides the window with its shadow, Context changes nothing, and Trigger shows it
    // again. After a minimise, Show brings the window back.
    dlg->OnInitDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->IsShown(); }));
    tray->OnActivated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->DropShadow()->isVisible());
    tray->OnActivated(QSystemTrayIcon::Context);  // the menu's click, not a toggle
    EXPECT_FALSE(dlg->isVisible());
    tray->OnActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(dlg->IsShown());
    dlg->OnMinimise();
    Action(TrayCommand::Show)->trigger();
    EXPECT_TRUE(dlg->IsShown());

    // Quit ends the dialog and hides its window.
    Action(TrayCommand::Quit)->trigger();
    EXPECT_TRUE(dlg->IsEnded());
    EXPECT_FALSE(dlg->isVisible());
}

}  // namespace
