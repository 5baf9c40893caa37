/*
 * Works out, without Qt widgets, the tray picture for each sync state and the six menu entries
 * from a TrayFacts. The entries follow TrayCommand's declared order, which CTrayIcon relies on to
 * find an action by command.
 */
#include "tray_menu.h"

#include <uikit/ui_strings.h>

unsigned CTrayMenu::PictureOf(SyncState state) {
    switch (state) {
        case SyncState::NotSynced:
        case SyncState::UpToDate:
            return kIdle;
        case SyncState::Syncing:
            return kSyncing;
        case SyncState::Paused:
            return kPaused;
        case SyncState::Offline:
            return kOffline;
        case SyncState::SignedOut:
        case SyncState::CertificateUntrusted:
        case SyncState::ServiceError:
        case SyncState::DiskFull:
        case SyncState::Failed:
            return kFailure;
    }
    // Reached only for a value outside the enum's named states.
    return kIdle;
}

std::vector<TrayMenuEntry> CTrayMenu::Entries(const TrayFacts& facts) {
    std::vector<TrayMenuEntry> entries;
    entries.push_back({TrayCommand::Show, UiString(IDS_TRAY_SHOW)});
    // Paused, a sync now would wait as the button's does: offering it would promise a pass.
    entries.push_back({TrayCommand::SyncNow, UiString(IDS_TRAY_SYNC_NOW), false, false,
                       facts.bCanSync && !facts.bPaused});
    // The text flips to Resume while paused. The entry stays enabled whenever syncing exists, so a
    // pause can always be undone.
    entries.push_back({TrayCommand::Pause,
                       UiString(facts.bPaused ? IDS_TRAY_RESUME : IDS_TRAY_PAUSE), false, false,
                       facts.bCanSync});
    // Checkable and checked as the autostart entry is, but disabled when there is no login start
    // to change it.
    entries.push_back({TrayCommand::StartAtLogin, UiString(IDS_TRAY_START_AT_LOGIN), true,
                       facts.bStartsAtLogin, facts.bCanStartAtLogin});
    entries.push_back({TrayCommand::Help, UiString(IDS_HELP)});
    entries.push_back({TrayCommand::Quit, UiString(IDS_TRAY_QUIT)});
    return entries;
}
