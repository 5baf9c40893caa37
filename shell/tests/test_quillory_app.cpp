/*
 * Tests CQuilloryApp start-up with every outside effect recorded: the StartUp fixture builds a
 * QuilloryAppEnv whose callbacks append data-set creation, login window, main window and program
 * starts to one ordered events list. A test sets login, inMainWindow, signInResult or keyring,
 * constructs the app from Env() and calls InitInstance, then checks events, files under Root() and
 * what the FakeDataSets and FakePasswordStore saw. Keyring tests drive the app's sync worker
 * against a FakeSyncView inside the main window and wait on its password state. A last test checks
 * the crash reporter's install record and the calls it makes.
 */
#include <map>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "shell/crash_install.h"
#include "shell/quillory_app.h"
#include "shell/sync_worker.h"
#include "skin/shadow.h"

#include "support/fake_data_set.h"
#include "support/fake_password_store.h"
#include "support/fake_sync_view.h"
#include "support/test_app_env.h"

using tidewell::test::FakeDataSet;

namespace {

// Start-up's surroundings, all recorded: which folders got data sets, what
// the login window did, whether the main window ran, restarts.
class StartUp : public ::testing::Test {
protected:
    // Every callback captures this and reads the fields only when called, so the fixture must
    // outlive the app, and fields set after Env() still count if set before InitInstance.
    QuilloryAppEnv Env() {
        QuilloryAppEnv env = TestAppEnv(documents.path(), program.path());
        // The login archive name follows this id: the tests expect "login 1033.zip".
        env.nLanguageId = 1033;
        env.createDataSet = [this](const std::u16string& folder) {
            // Each set is owned by dataSets and gets the signInResult current at its creation; the
            // app gets a raw pointer.
            dataSets.push_back(std::make_unique<FakeDataSet>(folder + u"/Data"));
            dataSets.back()->signInResult = signInResult;
            events.push_back("dataset " + QString::fromStdU16String(folder).toStdString());
            return dataSets.back().get();
        };
        env.createLoginFrm = [this](const char16_t* ui, const char16_t* archive,
                                    IKeyloft* keyloft) {
            events.push_back("login " + QString::fromStdU16String(archive).toStdString());
            loginUi = QString::fromStdU16String(ui);
            // With no login function the window returns 0, which the first test shows ends
            // start-up.
            return login ? login(keyloft) : 0;
        };
        env.runMainWindow = [this](CQuilloryApp& app) {
            events.push_back("main window");
            // Taken as the main window starts, so tests see the account and data set the app
            // settled on.
            mainWindowAccount = app.AccountId();
            mainWindowDataSet = app.DataSet();
            if (inMainWindow) inMainWindow(app);
        };
        env.startProgram = [this](const QString& file) {
            events.push_back("start " + file.toStdString());
            // Always reports success, so a Logout's restart counts as started.
            return true;
        };
        env.pPasswordStore = keyring;
        return env;
    }
    // The folder the app is expected to use as its root data folder when a documents folder is
    // given.
    QString Root() const { return documents.path() + "/docs/Quillory"; }
    void WriteProfile(const AccountCredentials& account) {
        QDir().mkpath(Root());
        // ASSERT_TRUE in a void helper leaves only the helper on failure; the calling test goes
        // on.
        ASSERT_TRUE(CAccountProfile(Root()).Write(account));
    }

    QTemporaryDir documents;
    QTemporaryDir program;
    // In start-up order: index 0 is the root folder's set, index 1 the account folder's set.
    std::vector<std::unique_ptr<FakeDataSet>> dataSets;
    std::vector<std::string> events;
    std::function<int(IKeyloft*)> login;
    // 1 lets a sign-in through; 0 makes OnLogin report a refusal.
    int signInResult = 1;
    std::function<void(CQuilloryApp&)> inMainWindow;
    std::u16string mainWindowAccount;
    ISyncDataSet* mainWindowDataSet = nullptr;
    QString loginUi;
    // Null: a session without a keyring.
    std::shared_ptr<FakePasswordStore> keyring;
};

// Without a profile the root folder's data set is made first, then the login window; a zero from
// it makes InitInstance return false and the main window never runs.
TEST_F(StartUp, WithoutAProfileTheLoginComesFirstAndZeroEndsTheProgram) {
    CQuilloryApp app(Env());
    EXPECT_FALSE(app.InitInstance());
    const std::vector<std::string> expected = {"dataset " + Root().toStdString(), "login 1033.zip"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(loginUi, program.path() + "/UI");
    EXPECT_TRUE(QDir(Root()).exists());  // created with its parents
}

// OnLogin answers 1 for a refusal and 0 for acceptance; after acceptance the root set is released
// and the account's own set is handed to the main window.
TEST_F(StartUp, AnAcceptedLoginRemembersTheAccountAndOpensItsFolder) {
    login = [](IKeyloft* keyloft) {
        EXPECT_EQ(std::u16string(keyloft->GetSkinFile()), u"UISkin1.xml");
        EXPECT_EQ(std::u16string(keyloft->GetClassName()), u"CKeyloft");
        EXPECT_EQ(keyloft->GetReserved(), 0);
        EXPECT_EQ(keyloft->OnLogin(u"ann", u"wrong"), 1);  // refused first
        EXPECT_EQ(keyloft->OnLogin(u"ann", u"right"), 0);
        return 1;
    };
    // The login check signs in through the root folder's data set.
    auto env = Env();
    // The copy keeps the fixture's recording while the wrapper adds a password check to every set
    // it creates.
    auto create = env.createDataSet;
    env.createDataSet = [this, create](const std::u16string& folder) {
        ISyncDataSet* set = create(folder);
        dataSets.back()->onSignIn = [](const char16_t*, const char16_t* pw) {
            // The set's sign-in answers 1 to accept, the opposite of OnLogin's 0.
            return std::u16string(pw) == u"right" ? 1 : 0;
        };
        return set;
    };
    CQuilloryApp app(std::move(env));
    app.InitInstance();
    const std::vector<std::string> expected = {"dataset " + Root().toStdString(), "login 1033.zip",
                                               "dataset " + Root().toStdString() + "/ann",
                                               "main window"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(dataSets[0]->CountOf("signin ann wrong"), 1);
    EXPECT_EQ(dataSets[0]->CountOf("signin ann right"), 1);
    EXPECT_TRUE(dataSets[0]->released);
    EXPECT_EQ(mainWindowAccount, u"ann");
    EXPECT_EQ(mainWindowDataSet, dataSets[1].get());
    // Without a keyring the profile keeps the password itself.
    EXPECT_EQ(CAccountProfile(Root()).Read(), (AccountCredentials{u"ann", u"right"}));
    EXPECT_TRUE(QDir(Root() + "/ann").exists());
    // The profile lives in the root folder, never in the account's folder.
    EXPECT_FALSE(QFile::exists(Root() + "/ann/Userprofile.cfg"));
}

TEST_F(StartUp, ARefusedLoginStoresNothing) {
    signInResult = 0;
    int loginResult = -1;
    // The comma stores OnLogin's answer and still returns 0 from the login window.
    login = [&](IKeyloft* keyloft) { return loginResult = keyloft->OnLogin(u"ann", u"pw"), 0; };
    CQuilloryApp app(Env());
    app.InitInstance();
    EXPECT_EQ(loginResult, 1);
    ASSERT_EQ(dataSets.size(), 1u);  // no account folder's data set, no main window
    EXPECT_FALSE(app.SignedIn());
    EXPECT_FALSE(QFile::exists(Root() + "/Userprofile.cfg"));
    // A refused login leaves the root with no account folder.
    EXPECT_EQ(QDir(Root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
}

// A stored profile skips both the login window and any sign-in call at start.
TEST_F(StartUp, WithAProfileTheMainWindowComesAtOnceWithoutSigningIn) {
    WriteProfile({u"bob", u"pw"});
    CQuilloryApp app(Env());
    app.InitInstance();
    const std::vector<std::string> expected = {"dataset " + Root().toStdString(),
                                               "dataset " + Root().toStdString() + "/bob",
                                               "main window"};
    EXPECT_EQ(events, expected);
    for (const auto& set : dataSets) EXPECT_EQ(set->Calls(), std::vector<std::string>{});
    EXPECT_EQ(mainWindowAccount, u"bob");
    EXPECT_EQ(app.DataFolder(), Root() + "/bob");
}

// Only the constructor runs here; an empty documents folder makes the program folder itself the
// root, with no Quillory folder made in it.
TEST_F(StartUp, NoDocumentsFolderMeansTheProgramFolder) {
    auto env = Env();
    env.strDocumentsFolder.clear();
    CQuilloryApp app(std::move(env));
    EXPECT_EQ(app.GetRootDataFolder(), program.path());
    EXPECT_FALSE(QDir(program.path() + "/Quillory").exists());
}

// Logout deletes the profile and starts program/quillory; with the profile already gone it still
// restarts.
TEST_F(StartUp, LogoutForgetsTheAccountAndStartsANewCopy) {
    WriteProfile({u"bob", u"pw"});
    inMainWindow = [](CQuilloryApp& app) { app.Logout(); };
    CQuilloryApp app(Env());
    app.InitInstance();
    EXPECT_FALSE(QFile::exists(Root() + "/Userprofile.cfg"));
    EXPECT_EQ(events.back(), "start " + (program.path() + "/quillory").toStdString());
    // A missing profile does not stop the restart.
    events.clear();
    app.Logout();
    EXPECT_EQ(events,
              std::vector<std::string>{"start " + (program.path() + "/quillory").toStdString()});
}

TEST_F(StartUp, TheAccountNeverChangesAndItsFolderStaysInsideTheRoot) {
    WriteProfile({u"bob", u"pw"});
    CQuilloryApp app(Env());
    app.InitInstance();
    // Once started the account stays bob whatever id is set later.
    app.SetAccount(u"eve", u"x", true);
    EXPECT_EQ(app.AccountId(), u"bob");
    EXPECT_EQ(app.DataFolder(), Root() + "/bob");
    app.SetAccount(u"bob", u"new", false);
    EXPECT_EQ(app.DataFolder(), Root() + "/bob");

    // Slashes become underscores, dots elsewhere stay, ".", ".." and the empty id become "_", and
    // non-ASCII letters are kept.
    const struct {
        const char16_t* id;
        const char* folder;
    } cases[] = {{u"ann@example.com", "ann@example.com"},
                 {u"../../etc", ".._.._etc"},
                 {u"..", "_"},
                 {u".", "_"},
                 {u"", "_"},
                 {u"a/b", "a_b"},
                 {u"张三", "张三"}};
    for (const auto& c : cases)
        EXPECT_EQ(AccountFolderName(c.id), QString::fromUtf8(c.folder)) << c.folder;
}

// The shadow window sits 11 px left and 8 px above the login frame and is 22 px wider and taller:
// 536+22=558, 510+22=532.
TEST_F(StartUp, TheLoginShadowFollowsTheLoginWindow) {
    login = [](IKeyloft* keyloft) {
        QWidget loginWindow(nullptr, Qt::Window | Qt::FramelessWindowHint);
        loginWindow.setGeometry(300, 200, 536, 510);
        loginWindow.show();
        keyloft->ShowShadow(&loginWindow, 1);
        int shadows = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* s = qobject_cast<CShadowDlg*>(w)) {
                EXPECT_TRUE(s->isVisible());
                EXPECT_EQ(s->pos(), QPoint(loginWindow.frameGeometry().left() - 11,
                                           loginWindow.frameGeometry().top() - 8));
                EXPECT_EQ(s->size(), QSize(558, 532));
                EXPECT_EQ(s->LayeredAlpha(), GdiPlug::ConstantAlpha(100));
                // A second argument of 0 hides the same shadow rather than making another.
                keyloft->ShowShadow(&loginWindow, 0);
                EXPECT_FALSE(s->isVisible());
                ++shadows;
            }
        }
        // Exactly one shadow window among all top-level widgets.
        EXPECT_EQ(shadows, 1);
        return 0;
    };
    CQuilloryApp app(Env());
    app.InitInstance();
}

TEST(CrashInstall, TheRecordAndTheCallsStartUpMakes) {
    // The dump folder is documents+"/Quillory/Dump" and the language file
    // program+"/UI/crashrpt_lang_ZH-CN.ini"; an empty documents path leaves "/Quillory/Dump".
    CCrashInstallRecord record("/home/u/Documents", "/opt/q/bin");
    const CrashInstallInfo& info = record.Info();
    EXPECT_EQ(info.cb, sizeof(CrashInstallInfo));
    EXPECT_EQ(std::u16string(info.pszAppName), u"Quillory");
    EXPECT_EQ(std::u16string(info.pszAppVersion), u"1.0.0");
    EXPECT_EQ(info.dwFlags, 0x89FFFu);
    EXPECT_EQ(std::u16string(info.pszErrorReportSaveDir), u"/home/u/Documents/Quillory/Dump");
    EXPECT_EQ(std::u16string(info.pszLangFilePath), u"/opt/q/bin/UI/crashrpt_lang_ZH-CN.ini");
    EXPECT_EQ(std::u16string(CCrashInstallRecord("", "/p").Info().pszErrorReportSaveDir),
              u"/Quillory/Dump");

    // The lambdas capture nothing, so the shared log and the install result live in statics.
    static std::vector<std::string> calls;
    static int installResult = 0;
    CrashReporterCalls fake;
    fake.install = [](const CrashInstallInfo* p) {
        calls.push_back(p->cb == sizeof(CrashInstallInfo) ? "install" : "install?");
        return installResult;
    };
    fake.lastError = [](char16_t*, int capacity) {
        calls.push_back("error " + std::to_string(capacity));
        return 0;
    };
    fake.setOption = [](int a, int b) {
        calls.push_back("option " + std::to_string(a) + " " + std::to_string(b));
        return 0;
    };
    // On success install is followed by one setOption call; on a nonzero result lastError is asked
    // with a 256-character buffer and install's result is returned.
    EXPECT_EQ(InstallCrashReporter(record, fake), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"install", "option 9 95"}));
    calls.clear();
    installResult = 7;
    EXPECT_EQ(InstallCrashReporter(record, fake), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"install", "error 256"}));
}

}  // namespace

// The keyring's answer comes while the main window already runs: the first
// pass waits for it, and signs in with what it gave.
TEST_F(StartUp, WithTheKeyringTheWindowShowsAtOnceAndTheFirstPassWaitsForThePassword) {
    // bHold keeps the keyring's read open until Release, so the window runs while the password is
    // still pending.
    keyring = std::make_shared<FakePasswordStore>();
    keyring->passwords[u"bob"] = u"from-keyring";
    keyring->bHold = true;
    // An empty password in the profile means the keyring must supply it.
    WriteProfile({u"bob", u""});
    FakeSyncView view;
    std::vector<PasswordOutcome::Where> told;
    inMainWindow = [&](CQuilloryApp& app) {
        app.SetPasswordListener([&](const PasswordOutcome& o) { told.push_back(o.eWhere); });
        EXPECT_TRUE(app.AwaitingPassword());
        EXPECT_EQ(app.PasswordState().eWhere, PasswordOutcome::Pending);
        ASSERT_TRUE(app.Worker()->Start(&view));
        app.Worker()->RequestSync();
        // 100 ms with no pass begun shows the requested sync waits for the password.
        QTest::qWait(100);
        EXPECT_EQ(view.begun, 0);
        keyring->Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.Worker()->PassCount() == 1; }));
        EXPECT_EQ(dataSets[1]->CountOf("signin bob from-keyring"), 1);
        EXPECT_EQ(app.PasswordState().eWhere, PasswordOutcome::Keyring);
        EXPECT_EQ(app.Password(), u"from-keyring");
    };
    CQuilloryApp app(Env());
    app.InitInstance();
    // The listener hears once, with the keyring as source, and the profile's empty password is
    // never filled in.
    EXPECT_EQ(told, std::vector<PasswordOutcome::Where>{PasswordOutcome::Keyring});
    EXPECT_EQ(CAccountProfile(Root()).Read(), (AccountCredentials{u"bob", u""}));
}

// A keyring that does not give the password: signed out with its reason,
// no pass, nothing written. What a "Sign in again" then does (the account set
// anew, keyring first, then the file) lets the waiting first pass go.
TEST_F(StartUp, AKeyringThatDoesNotGiveThePasswordSignsOutUntilASignInGivesIt) {
    keyring = std::make_shared<FakePasswordStore>();
    // bLocked makes the read fail with kLockedReason instead of giving a password.
    keyring->bLocked = true;
    WriteProfile({u"bob", u""});
    FakeSyncView view;
    inMainWindow = [&](CQuilloryApp& app) {
        ASSERT_TRUE(app.Worker()->Start(&view));
        app.Worker()->RequestSync();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return app.PasswordState().eWhere == PasswordOutcome::SignedOut; }));
        EXPECT_EQ(app.PasswordState().strKeyringError,
                  QString::fromLatin1(FakePasswordStore::kLockedReason));
        QTest::qWait(100);
        EXPECT_TRUE(app.AwaitingPassword());
        EXPECT_EQ(view.begun, 0);  // no pass signs in with nothing
        EXPECT_EQ(dataSets[1]->Calls(), std::vector<std::string>{});
        EXPECT_EQ(CAccountProfile(Root()).Read(), (AccountCredentials{u"bob", u""}));
        // One read only: a failed keyring is not asked again on its own.
        EXPECT_EQ(keyring->calls, std::vector<std::string>{"read bob"});

        keyring->bLocked = false;  // unlocked this time
        // Setting the account again with a password and true writes it to the now unlocked keyring
        // and releases the waiting pass.
        app.SetAccount(u"bob", u"typed-again", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.Worker()->PassCount() == 1; }));
        EXPECT_EQ(dataSets[1]->CountOf("signin bob typed-again"), 1);
        EXPECT_EQ(app.PasswordState().eWhere, PasswordOutcome::Keyring);
    };
    CQuilloryApp app(Env());
    app.InitInstance();
    EXPECT_EQ(keyring->passwords[u"bob"], u"typed-again");
}

// With a keyring an accepted login writes the password there and leaves it out of the profile.
TEST_F(StartUp, AnAcceptedLoginGoesToTheKeyringAndTheLogoutTakesItOut) {
    keyring = std::make_shared<FakePasswordStore>();
    login = [](IKeyloft* keyloft) { return keyloft->OnLogin(u"ann", u"right") == 0 ? 1 : 0; };
    inMainWindow = [&](CQuilloryApp& app) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return app.PasswordState().eWhere == PasswordOutcome::Keyring; }));
        EXPECT_EQ(CAccountProfile(Root()).Read(), (AccountCredentials{u"ann", u""}));
        EXPECT_EQ(keyring->passwords[u"ann"], u"right");
        app.Logout();
    };
    CQuilloryApp app(Env());
    app.InitInstance();
    // The restart came after the keyring let the password go.
    EXPECT_EQ(keyring->calls, (std::vector<std::string>{"write ann right", "delete ann"}));
    EXPECT_TRUE(keyring->passwords.empty());
    EXPECT_FALSE(QFile::exists(Root() + "/Userprofile.cfg"));
    EXPECT_EQ(events.back(), "start " + (program.path() + "/quillory").toStdString());
}

TEST_F(StartUp, ClosingWhileTheKeyringHasNotAnsweredTheReadDoesNotWait) {
    // An unlock prompt nobody answers keeps the read open.
    keyring = std::make_shared<FakePasswordStore>();
    // Never released: the read stays open for the whole test.
    keyring->bHold = true;
    WriteProfile({u"bob", u""});
    CQuilloryApp app(Env());
    QElapsedTimer clock;
    clock.start();
    app.InitInstance();
    // Closing gives up on the open read well within kKeyringExitWaitMs, and the read is still held
    // afterwards.
    EXPECT_LT(clock.elapsed(), CQuilloryApp::kKeyringExitWaitMs / 2);
    EXPECT_EQ(keyring->HeldCount(), 1);
}
