// The desktop program: start-up, then the main window until it closes.
#include <cstdio>

#include <QApplication>

#include "mainwnd/arrival_notifier.h"
#include "mainwnd/desktop_notifications.h"
#include "mainwnd/logout_dlg.h"
#include "mainwnd/quillory_dlg.h"
#include "mainwnd/tray_icon.h"
#include "shell/data_folder.h"
#include "shell/help_opener.h"
#include "shell/login_start.h"
#include "shell/network_watch.h"
#include "shell/quillory_app.h"
#include "shell/quit_signals.h"
#include "shell/single_instance.h"
#include "shell/user_settings.h"
#include <skin/shadow.h>
#include <skin/window_order.h>

namespace {

void RunMainWindow(CQuilloryApp& app, CSingleInstance& instance) {
    QuilloryDlgServices services;
    services.pDataSet = app.DataSet();
    services.pWorker = app.Worker();
    services.strAccountId = QString::fromStdU16String(app.AccountId());
    services.nLanguageId = app.LanguageId();
    services.logout = [&app] { app.Logout(); };
    const QString helpFolder = HelpFolder(app.Env().strProgramFolder);
    services.openHelp = [helpFolder](const QString& name) { OpenHelpFile(name, helpFolder); };
    // Paused, the signed-in pass waits for the resume as every other pass does.
    CQuilloryDlg* pDlg = nullptr;
    services.signInAgain = [&app, &pDlg] { app.SignInAgain(pDlg == nullptr || !pDlg->IsPaused()); };
    CNetworkWatch watch;
    watch.Start();
    services.pNetworkWatch = &watch;
    CUserSettings settings;
    services.pSettings = &settings;
    // What a pass brought, told on the desktop; without a notification server nothing is.
    CDesktopNotifications notifications;
    CArrivalNotifier notifier(
        notifications,
        {[&pDlg](const ArrivedCapture& c) {
             if (pDlg) pDlg->OpenCapture(c.nFileId);
         },
         [&pDlg](const ArrivedCapture& c) {
             if (pDlg) pDlg->CopyCapture(c.nFileId);
         },
         [](const ArrivedCapture& c) { ShowInFolder(QString::fromStdU16String(c.strPath)); }});
    notifications.SetOnClosed([&notifier](std::uint32_t id) { notifier.OnClosed(id); });
    notifications.SetOnAction(
        [&notifier](std::uint32_t id, const QString& key) { notifier.OnAction(id, key); });
    services.passEnded = [&pDlg, &notifier](const SyncPassOutcome& outcome) {
        if (pDlg) notifier.AfterPass(outcome, pDlg->SyncDriver().Status(), pDlg->isActiveWindow());
    };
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
    // Started again (from the menu while autostart had started it): this window comes forward.
    instance.SetOnShowRequested([&dlg] {
        dlg.SetShown(true);
        // Over the windows that cover it, its shadow right below it.
        if (dlg.DropShadow()) RaiseWindow(*dlg.DropShadow());
        RaiseWindow(dlg);
    });
    dlg.Exec();
    instance.SetOnShowRequested({});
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
    CSingleInstance* pInstance = nullptr;
    env.runMainWindow = [&pInstance](CQuilloryApp& app) { RunMainWindow(app, *pInstance); };
    // The logout restart's new copy must find the lock free: it is let go first.
    env.startProgram = [&pInstance, start = std::move(env.startProgram)](const QString& program) {
        if (pInstance) pInstance->Release();
        return start(program);
    };
    CQuilloryApp app(std::move(env));
    // One copy per user and data folder: two would sync one folder and write one profile.
    CSingleInstance instance(CSingleInstance::RuntimeFolder(), app.GetRootDataFolder());
    switch (instance.Start()) {
        case CSingleInstance::Result::First:
            break;
        case CSingleInstance::Result::AlreadyRunning:
            return 0;
        case CSingleInstance::Result::NoAnswer:
            std::fprintf(stderr, "quillory: not started: %s\n", qUtf8Printable(instance.Error()));
            return 1;
        case CSingleInstance::Result::Unguarded:
            std::fprintf(stderr, "quillory: running without the one-copy lock: %s\n",
                         qUtf8Printable(instance.Error()));
            break;
    }
    pInstance = &instance;
    app.InitInstance();
    return 0;
}
