// CTrayIcon: the program's icon in the desktop's tray (a StatusNotifierItem
// where a watcher runs, the X tray otherwise). Its picture and tooltip follow
// the sync status, a left click shows or hides the main window, and its menu
// is CTrayMenu's. Without a tray it is never shown and the program is as before.
#pragma once

#include <functional>
#include <vector>

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "tray_menu.h"

class CLoginStart;
class CQuilloryDlg;
class QAction;

class CTrayIcon : public QObject {
public:
    struct Services {
        // Writes and removes the autostart entry (not owned); null: the entry cannot change.
        CLoginStart* pLoginStart = nullptr;
        // Opens the help of the interface language.
        std::function<void()> openHelp;
    };

    CTrayIcon(CQuilloryDlg& dlg, Services services, QObject* parent = nullptr);

    // Shows the icon when the desktop has a tray; false (and nothing shown) when it has none.
    bool Start();
    // Picture, tooltip and the menu's entries anew.
    void Refresh();
    // What a menu entry does.
    void Run(TrayCommand command);
    // The left click.
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

    const TrayFacts& Facts() const { return m_facts; }
    unsigned Picture() const { return m_nPicture; }
    QSystemTrayIcon& Icon() { return m_icon; }
    QMenu& Menu() { return m_menu; }
    // The menu's entry for a command (the menu holds them in the commands' order).
    QAction* Action(TrayCommand command) const {
        return m_vecActions.at(static_cast<size_t>(command));
    }

private:
    void ReadLoginStart();

    CQuilloryDlg& m_dlg;
    Services m_services;
    QSystemTrayIcon m_icon;
    QMenu m_menu;
    std::vector<QAction*> m_vecActions;
    TrayFacts m_facts;
    unsigned m_nPicture = 0;
};
