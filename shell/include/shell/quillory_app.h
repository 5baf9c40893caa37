// CQuilloryApp: the application object. Start-up runs in InitInstance, in
// the designed order; the main window then runs until it closes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QString>

#include "shell/account_profile.h"
#include "shell/crash_install.h"
#include "shell/keyloft_client.h"
#include "shell/password_keeper.h"
#include "shell/password_store.h"
#include <tidewell/tidewell.h>

class CShadowDlg;
class CSyncWorker;
class CTidewellClient;
class CQuilloryApp;

// The account folder's name: the id itself, unless it would lead out of the
// root data folder ("/" becomes "_"; "", "." and ".." become "_").
QString AccountFolderName(const std::u16string& account);

// What start-up reaches outside itself; tests replace any of it.
struct QuilloryAppEnv {
    QString strDocumentsFolder;  // "" when the desktop names none
    QString strProgramFolder;
    QString strProgramFile;
    int nLanguageId = 1033;
    CrashReporterCalls crashReporter;
    std::function<ISyncDataSet*(const std::u16string& folder)> createDataSet;
    std::function<int(const char16_t* uiFolder, const char16_t* archive, IKeyloft*)> createLoginFrm;
    // The login window for one account only (its id fixed).
    std::function<int(const char16_t* uiFolder, const char16_t* archive, IKeyloft*,
                      const char16_t* account)>
        createLoginFrmFor;
    // Builds, runs and ends the main window; returns when it has closed.
    std::function<void(CQuilloryApp&)> runMainWindow;
    // Starts a new copy of the program, not waited for.
    std::function<bool(const QString& programFile)> startProgram;
    // The desktop's keyring; null: none, the password stays in the file.
    std::shared_ptr<IPasswordStore> pPasswordStore;

    // This user's folders, this program's file and the real companions.
    static QuilloryAppEnv System();
};

class CQuilloryApp {
public:
    static constexpr const char* kRegistryKey = "应用程序向导生成的本地应用程序";
    static constexpr int IDB_LOGIN_SHADOW = 267;
    // How long the end of the program waits for the keyring's last answers
    // (a logout's deletion, a login's write).
    static constexpr int kKeyringExitWaitMs = 10000;

    explicit CQuilloryApp(QuilloryAppEnv env);
    ~CQuilloryApp();
    CQuilloryApp(const CQuilloryApp&) = delete;
    CQuilloryApp& operator=(const CQuilloryApp&) = delete;

    // Runs start-up and the main window; false in every case, as the process
    // ends when it returns.
    bool InitInstance();

    // The account profile and login hand-off.
    bool ReadProfile();
    void WriteProfile();
    void DeleteProfile();
    void SetAccount(const std::u16string& account, const std::u16string& password, bool write);
    bool Restart();
    // Asks for the signed-in account's password again (the service refused
    // the remembered one). An accepted password is remembered and the worker
    // signs in with it from its next pass, which starts at once unless
    // bSyncNow is false (syncing is paused: the pass waits for the resume).
    // False when the user gave up.
    bool SignInAgain(bool bSyncNow = true);
    // Forgets the account and starts a new copy; the main window ends its own run.
    void Logout();
    // The skin archive the login window gets for a language.
    static QString LoginArchiveName(int languageId);

    // The root data folder (recomputed and created each time).
    QString GetRootDataFolder() const;
    const QString& DataFolder() const { return m_strDataFolder; }
    const QString& UiFolderPath() const { return m_strUiFolder; }
    ISyncDataSet* DataSet() const { return m_pDataSet; }
    const std::u16string& AccountId() const { return m_strAccountId; }
    const std::u16string& Password() const { return m_strPassword; }
    bool SignedIn() const { return m_bSignedIn != 0; }
    int LanguageId() const { return m_env.nLanguageId; }
    const QuilloryAppEnv& Env() const { return m_env; }
    // Made by start-up for the main window; the worker is stopped and joined
    // before the app ends.
    CSyncWorker* Worker() const { return m_pWorker.get(); }
    CTidewellClient* Client() const { return m_pClient.get(); }
    bool LoginShown() const { return m_bLoginShown; }

    // Where the password lives; Pending until the keyring has answered.
    const PasswordOutcome& PasswordState() const { return m_passwordOutcome; }
    // True while the first pass waits for the keyring's password (and for
    // good when it did not give it).
    bool AwaitingPassword() const { return m_bAwaitingPassword; }
    // Told on the window thread each time the password's place is known anew.
    void SetPasswordListener(std::function<void(const PasswordOutcome&)> listener) {
        m_onPasswordOutcome = std::move(listener);
    }

private:
    bool RunLogin();
    void ReplaceDataSet();
    void StopWorker();
    void OnPasswordKnown(const PasswordOutcome& outcome, const std::u16string& password);
    void OnLoggedOut(const LogoutOutcome& outcome);

    QuilloryAppEnv m_env;
    CKeyloft m_keyloft;
    std::unique_ptr<CShadowDlg> m_pWndLoginShadow;
    QString m_strDataFolder;
    ISyncDataSet* m_pDataSet = nullptr;
    std::u16string m_strAccountId;
    std::u16string m_strPassword;
    int m_bSignedIn = 0;

    QString m_strUiFolder;
    std::unique_ptr<CCrashInstallRecord> m_pCrashRecord;
    std::unique_ptr<CTidewellClient> m_pClient;
    std::unique_ptr<CSyncWorker> m_pWorker;
    bool m_bLoginShown = false;

    CPasswordKeeper m_keeper;
    PasswordOutcome m_passwordOutcome;
    std::function<void(const PasswordOutcome&)> m_onPasswordOutcome;
    bool m_bAwaitingPassword = false;
    bool m_bLogoutPending = false;
};
