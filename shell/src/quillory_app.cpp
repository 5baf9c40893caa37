#include "shell/quillory_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "shell/data_folder.h"
#include "shell/keychain_password_store.h"
#include "shell/sync_worker.h"
#include "shell/tidewell_client.h"
#include "skin/shadow.h"
#include "uikit/drawing_resources.h"
#include "uikit/ui_strings.h"

QString AccountFolderName(const std::u16string& account) {
    QString name = QString::fromStdU16String(account);
    // An id is a name inside the root data folder, never a path out of it.
    name.replace(u'/', u'_');
    if (name.isEmpty() || name == u"." || name == u"..") name = QStringLiteral("_");
    return name;
}

QuilloryAppEnv QuilloryAppEnv::System() {
    QuilloryAppEnv env;
    env.strDocumentsFolder = DocumentsFolder();
    env.strProgramFolder = ProgramFolder();
    env.strProgramFile = QCoreApplication::applicationFilePath();
    env.nLanguageId = UserDefaultLanguageId();
    env.createDataSet = [](const std::u16string& folder) { return GetSyncDataSet(folder.c_str()); };
    env.createLoginFrm = &CreateLoginFrm;
    env.createLoginFrmFor = &CreateLoginFrmFor;
    env.startProgram = [](const QString& program) { return QProcess::startDetached(program, {}); };
    env.pPasswordStore = std::make_shared<CKeychainPasswordStore>();
    return env;
}

CQuilloryApp::CQuilloryApp(QuilloryAppEnv env)
    : m_env(std::move(env)), m_keeper(m_env.pPasswordStore.get()) {}

CQuilloryApp::~CQuilloryApp() {
    StopWorker();
    if (m_pDataSet) m_pDataSet->Release();
}

bool CQuilloryApp::InitInstance() {
    // 1. The crash reporter; the program runs without it when it fails.
    m_pCrashRecord =
        std::make_unique<CCrashInstallRecord>(m_env.strDocumentsFolder, m_env.strProgramFolder);
    InstallCrashReporter(*m_pCrashRecord, m_env.crashReporter);
    // 2. The interface language.
    SelectUiStrings(m_env.nLanguageId);
    // 4. The root data folder.
    m_strDataFolder = GetRootDataFolder();
    // 7. The drawing resources every window shares.
    PrepareDrawingResources();
    // 8. A data set for the root folder: it serves the login check.
    m_pDataSet = m_env.createDataSet(m_strDataFolder.toStdU16String());
    // 9. The application's key name; nothing is stored under it.
    QCoreApplication::setOrganizationName(QString::fromUtf8(kRegistryKey));
    // 10.
    m_strUiFolder = UiFolder(m_env.strProgramFolder);
    // 11, 12. The remembered account, or the login window.
    if (!ReadProfile() && !RunLogin()) return false;
    // 13. The data set of the account folder replaces the root folder's.
    ReplaceDataSet();
    // 14. The main window, with the sync worker it starts.
    m_pClient = std::make_unique<CTidewellClient>(m_pDataSet);
    m_pWorker =
        std::make_unique<CSyncWorker>(m_pDataSet, m_pClient.get(), m_strAccountId, m_strPassword);
    // The window shows at once; the first pass waits for the keyring.
    if (m_bAwaitingPassword) m_pWorker->AwaitPassword();
    if (m_env.runMainWindow) m_env.runMainWindow(*this);
    StopWorker();
    // A logout's deletion or a login's write may still be on its way.
    if (!m_keeper.WaitUntilIdle(kKeyringExitWaitMs) && m_bLogoutPending) {
        qWarning("Quillory: the keyring did not answer the logout; only the profile is deleted");
        OnLoggedOut({});
    }
    return false;
}

bool CQuilloryApp::RunLogin() {
    m_bLoginShown = true;
    m_pWndLoginShadow = std::make_unique<CShadowDlg>();
    m_pWndLoginShadow->Painter().LoadBackground(IDB_LOGIN_SHADOW);
    m_keyloft.SetShadow(m_pWndLoginShadow.get());
    m_keyloft.Bind(m_pDataSet,
                   [this](const std::u16string& account, const std::u16string& password) {
                       SetAccount(account, password, true);
                   });
    const std::u16string archive = LoginArchiveName(m_env.nLanguageId).toStdU16String();
    const std::u16string ui = m_strUiFolder.toStdU16String();
    const int result =
        m_env.createLoginFrm ? m_env.createLoginFrm(ui.c_str(), archive.c_str(), &m_keyloft) : 0;
    m_pWndLoginShadow->hide();
    return result != 0;
}

bool CQuilloryApp::SignInAgain(bool bSyncNow) {
    if (!m_bSignedIn || !m_env.createLoginFrmFor) return false;
    // The check signs in through a data set of its own: the worker's may be
    // in a pass on its thread.
    ISyncDataSet* check = m_env.createDataSet(GetRootDataFolder().toStdU16String());
    if (check == nullptr) return false;
    if (!m_pWndLoginShadow) {
        m_pWndLoginShadow = std::make_unique<CShadowDlg>();
        m_pWndLoginShadow->Painter().LoadBackground(IDB_LOGIN_SHADOW);
    }
    CKeyloft keyloft;
    bool accepted = false;
    keyloft.SetShadow(m_pWndLoginShadow.get());
    keyloft.Bind(check, [&](const std::u16string& account, const std::u16string& password) {
        SetAccount(account, password, false);
        accepted = true;
    });
    const std::u16string archive = LoginArchiveName(m_env.nLanguageId).toStdU16String();
    const std::u16string ui = m_strUiFolder.toStdU16String();
    m_env.createLoginFrmFor(ui.c_str(), archive.c_str(), &keyloft, m_strAccountId.c_str());
    if (m_pWndLoginShadow) m_pWndLoginShadow->hide();
    check->Release();
    if (!accepted) return false;
    // Remembered as a sign-in is (keyring first, then the file), where start-up reads it:
    // the root folder's profile, not the account folder's.
    m_bAwaitingPassword = false;
    m_keeper.Remember(CAccountProfile(GetRootDataFolder()), {m_strAccountId, m_strPassword},
                      [this](const PasswordOutcome& outcome, const std::u16string&) {
                          OnPasswordKnown(outcome, m_strPassword);
                      });
    if (m_pWorker) {
        m_pWorker->SetPassword(m_strPassword);
        if (bSyncNow) m_pWorker->RequestSync();
    }
    return true;
}

void CQuilloryApp::ReplaceDataSet() {
    if (m_pDataSet) m_pDataSet->Release();
    m_pDataSet = m_env.createDataSet(m_strDataFolder.toStdU16String());
}

void CQuilloryApp::StopWorker() {
    if (m_pWorker) m_pWorker->Stop();
}

QString CQuilloryApp::GetRootDataFolder() const {
    return RootDataFolder(m_env.strDocumentsFolder, m_env.strProgramFolder);
}

bool CQuilloryApp::ReadProfile() {
    const CAccountProfile profile(GetRootDataFolder());
    const std::optional<AccountCredentials> account = profile.Read();
    if (!account) return false;
    SetAccount(account->strAccount, account->strPassword, false);
    m_passwordOutcome = {};
    m_bAwaitingPassword = account->strPassword.empty();
    m_keeper.Recall(profile, *account,
                    [this](const PasswordOutcome& outcome, const std::u16string& password) {
                        OnPasswordKnown(outcome, password);
                    });
    return true;
}

void CQuilloryApp::WriteProfile() {
    // Unwritten, the account still serves this run.
    m_keeper.Remember(CAccountProfile(m_strDataFolder), {m_strAccountId, m_strPassword},
                      [this](const PasswordOutcome& outcome, const std::u16string&) {
                          OnPasswordKnown(outcome, m_strPassword);
                      });
}

void CQuilloryApp::OnPasswordKnown(const PasswordOutcome& outcome, const std::u16string& password) {
    m_passwordOutcome = outcome;
    if (outcome.eWhere != PasswordOutcome::SignedOut && m_bAwaitingPassword) {
        m_bAwaitingPassword = false;
        m_strPassword = password;
        if (m_pWorker) m_pWorker->SetPassword(password);
    }
    // Never a silent fallback: a keyring that failed says why.
    if (!outcome.strKeyringError.isEmpty() || !outcome.strFileError.isEmpty())
        qWarning("Quillory: %s", qUtf8Printable(PasswordStatusDetail(outcome)));
    if (m_onPasswordOutcome) m_onPasswordOutcome(outcome);
}

void CQuilloryApp::DeleteProfile() { CAccountProfile(GetRootDataFolder()).Delete(); }

void CQuilloryApp::SetAccount(const std::u16string& account, const std::u16string& password,
                              bool write) {
    // The account never changes inside a process.
    if (m_bSignedIn && account != m_strAccountId) return;
    m_strAccountId = account;
    m_strPassword = password;
    if (write) WriteProfile();
    if (m_bSignedIn) return;  // the account folder is already the data folder
    m_strDataFolder = m_strDataFolder + u'/' + AccountFolderName(account);
    QDir().mkpath(m_strDataFolder);
    m_bSignedIn = 1;
}

bool CQuilloryApp::Restart() {
    return m_env.startProgram && m_env.startProgram(m_env.strProgramFile);
}

void CQuilloryApp::Logout() {
    if (m_bLogoutPending) return;
    m_bLogoutPending = true;
    m_keeper.Forget(CAccountProfile(GetRootDataFolder()), m_strAccountId,
                    [this](const LogoutOutcome& outcome) { OnLoggedOut(outcome); });
}

void CQuilloryApp::OnLoggedOut(const LogoutOutcome& outcome) {
    if (!outcome.strKeyringError.isEmpty())
        qWarning("Quillory: logout could not delete the password from the keyring: %s",
                 qUtf8Printable(outcome.strKeyringError));
    if (!outcome.strFileError.isEmpty())
        qWarning("Quillory: logout could not delete the profile: %s",
                 qUtf8Printable(outcome.strFileError));
    if (!m_bLogoutPending) return;
    m_bLogoutPending = false;
    // A missing profile does not stop the restart.
    DeleteProfile();
    Restart();
}

QString CQuilloryApp::LoginArchiveName(int languageId) {
    if (languageId == kLangTraditional) return QStringLiteral("1028.zip");
    if (languageId == kLangSimplified) return QStringLiteral("2052.zip");
    return QStringLiteral("1033.zip");
}
