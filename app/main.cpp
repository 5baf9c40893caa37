// The desktop program: start-up, then the main window until it closes.
#include <QApplication>

#include "mainwnd/logout_dlg.h"
#include "mainwnd/quillory_dlg.h"
#include "mainwnd/tray_icon.h"
#include "shell/data_folder.h"
#include "shell/help_opener.h"
#include "shell/login_start.h"
#include "shell/network_watch.h"
#include "shell/quillory_app.h"
#include "shell/quit_signals.h"
#include "shell/user_settings.h"

namespace {

void RunMainWindow(CQuilloryApp& app) {
    QuilloryDlgServices services;
    services.pDataSet = app.DataSet();
    services.pWorker = app.Worker();
    services.strAccountId = QString::fromStdU16String(app.AccountId());
    services.nLanguageId = app.LanguageId();
    services.logout = [&app] { app.Logout(); };
    const QString helpFolder = HelpFolder(app.Env().strProgramFolder);
    services.openHelp = [helpFolder](const QString& name) { OpenHelpFile(name, helpFolder); };
    // Paused, the signed-in pass waits for the resume as every other pass does.
    const CQuilloryDlg* pDlg = nullptr;
    services.signInAgain = [&app, &pDlg] { app.SignInAgain(pDlg == nullptr || !pDlg->IsPaused()); };
    CNetworkWatch watch;
    watch.Start();
    services.pNetworkWatch = &watch;
    CUserSettings settings;
    services.pSettings = &settings;
    CQuilloryDlg dlg(services);
    pDlg = &dlg;
    // The card says where the password lives, also when the keyring answers late.
    const auto showPasswordState = [&dlg](const PasswordOutcome& outcome) {
        // Signed out is the sync status's to say, with its "Sign in again".
        if (outcome.eWhere == PasswordOutcome::SignedOut) {
            dlg.SyncDriver().Status().SetKeyringSignedOut();
            dlg.AccountCard()->SetStatusLine({}, PasswordStatusDetail(outcome));
            return;
        }
        dlg.AccountCard()->SetStatusLine(PasswordStatusLine(outcome),
                                         PasswordStatusDetail(outcome));
    };
    CLoginStart loginStart(app.Env().strProgramFile);
    CTrayIcon::Services trayServices;
    trayServices.pLoginStart = &loginStart;
    const int languageId = app.LanguageId();
    trayServices.openHelp = [helpFolder, languageId] {
        OpenHelpFile(CLogoutDlg::HelpFileFor(languageId), helpFolder);
    };
    // Without a tray nothing is shown and the window is all there is, as before.
    CTrayIcon tray(dlg, std::move(trayServices));
    tray.Start();
    showPasswordState(app.PasswordState());
    app.SetPasswordListener(showPasswordState);
    // A session ending or a `kill` closes the window as its close button does.
    CQuitSignals quit([&dlg] { dlg.EndDialog(CQuilloryDlg::IDOK); });
    dlg.Exec();
    app.SetPasswordListener({});
}

}  // namespace

int main(int argc, char** argv) {
    // The windows place themselves, which a Wayland session does not allow:
    // run through XWayland unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QuilloryAppEnv env = QuilloryAppEnv::System();
    env.runMainWindow = &RunMainWindow;
    CQuilloryApp app(std::move(env));
    app.InitInstance();
    return 0;
}
