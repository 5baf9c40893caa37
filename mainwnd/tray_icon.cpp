/*
 * Keeps a system tray icon and its menu in step with the main dialog. The constructor makes one
 * QAction per entry of CTrayMenu::Entries, in order, so m_vecActions can be indexed by
 * TrayCommand, and sends each action's trigger to Run. Refresh runs on the dialog's
 * syncStatusChanged and when the menu is about to open. It copies the state, the pause and whether
 * syncing exists into m_facts, changes the picture only when it differs, sets the tooltip and
 * rewrites every action. The autostart fact is read only at construction, on menu open and after
 * its own toggle.
 */
#include "tray_icon.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <shell/login_start.h>
#include <skin/render.h>

#include "quillory_dlg.h"

CTrayIcon::CTrayIcon(CQuilloryDlg& dlg, Services services, QObject* parent)
    : QObject(parent), m_dlg(dlg), m_services(std::move(services)) {
    // Actions are made once here and Refresh only rewrites them. Separators are not stored in
    // m_vecActions, so the separator before Help leaves the index-by-command order intact.
    for (const TrayMenuEntry& entry : CTrayMenu::Entries(m_facts)) {
        // Help and Quit stand apart from the syncing entries.
        if (entry.command == TrayCommand::Help) m_menu.addSeparator();
        QAction* action = m_menu.addAction(entry.strText);
        const TrayCommand command = entry.command;
        // The command is copied into the lambda, so each action keeps its own value after the loop
        // moves on.
        connect(action, &QAction::triggered, this, [this, command] { Run(command); });
        m_vecActions.push_back(action);
    }
    m_icon.setContextMenu(&m_menu);
    // The autostart entry may have changed outside the program since the last look.
    connect(&m_menu, &QMenu::aboutToShow, this, [this] {
        ReadLoginStart();
        Refresh();
    });
    connect(&m_icon, &QSystemTrayIcon::activated, this, &CTrayIcon::OnActivated);
    connect(&m_dlg, &CQuilloryDlg::syncStatusChanged, this, &CTrayIcon::Refresh);
    // Reading and refreshing here gives the icon a picture and tooltip before Start shows it, and
    // lets it be used with no tray at all.
    ReadLoginStart();
    Refresh();
}

void CTrayIcon::ReadLoginStart() {
    // Read here rather than at every change of the status, which counts up during a pass.
    m_facts.bCanStartAtLogin = m_services.pLoginStart != nullptr;
    m_facts.bStartsAtLogin =
        m_services.pLoginStart != nullptr && m_services.pLoginStart->IsEnabled();
}

bool CTrayIcon::Start() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    m_icon.show();
    return true;
}

void CTrayIcon::Refresh() {
    const CSyncStatus& status = m_dlg.SyncDriver().Status();
    m_facts.state = status.State();
    m_facts.bPaused = m_dlg.IsPaused();
    m_facts.bCanSync = m_dlg.CanSync();

    // A dialog without syncs shows the idle picture whatever the state, and the tooltip is only
    // the program's name.
    const unsigned picture =
        m_facts.bCanSync ? CTrayMenu::PictureOf(m_facts.state) : CTrayMenu::kIdle;
    // m_nPicture starts at 0, which equals none of the picture constants, so the first Refresh
    // always loads one. A failed load still records the picture, so it is not retried until the
    // picture changes.
    if (picture != m_nPicture) {
        QImage image;
        if (LoadPngResource(picture, QString::fromLatin1(kResPng), &image))
            m_icon.setIcon(QIcon(QPixmap::fromImage(image)));
        m_nPicture = picture;
    }
    m_icon.setToolTip(m_facts.bCanSync ? status.ShortText() : QStringLiteral("Quillory"));

    const std::vector<TrayMenuEntry> entries = CTrayMenu::Entries(m_facts);
    // Bounded by both sizes, so a mismatch between the entries and the built actions cannot index
    // past either list.
    for (size_t i = 0; i < entries.size() && i < m_vecActions.size(); ++i) {
        QAction* action = m_vecActions[i];
        action->setText(entries[i].strText);
        action->setCheckable(entries[i].bCheckable);
        action->setChecked(entries[i].bChecked);
        action->setEnabled(entries[i].bEnabled);
    }
}

void CTrayIcon::Run(TrayCommand command) {
    switch (command) {
        case TrayCommand::Show:
            m_dlg.SetShown(true);
            break;
        case TrayCommand::SyncNow:
            // As the sync button when idle; a running pass is not stopped.
            m_dlg.SyncDriver().OnButton();
            break;
        case TrayCommand::Pause:
            m_dlg.SetPaused(!m_dlg.IsPaused());
            break;
        case TrayCommand::StartAtLogin:
            // With no login start nothing changes, but ReadLoginStart still runs and keeps the
            // entry disabled.
            if (CLoginStart* start = m_services.pLoginStart) {
                if (!start->SetEnabled(!start->IsEnabled()))
                    qWarning("Quillory: start at login did not change: %s",
                             qPrintable(start->Error()));
            }
            ReadLoginStart();
            break;
        case TrayCommand::Help:
            if (m_services.openHelp) m_services.openHelp();
            break;
        case TrayCommand::Quit:
            m_dlg.EndDialog(CQuilloryDlg::IDOK);
            break;
    }
    // Every command ends here, so the menu reflects the outcome at once. For example, Pause turns
    // its text into "Resume syncing" and disables Sync now.
    Refresh();
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    // Only the left click toggles the window. Context and the other activation reasons are
    // ignored, so opening the menu never hides or shows it.
    if (reason == QSystemTrayIcon::Trigger) m_dlg.SetShown(!m_dlg.IsShown());
}
