// CTrayMenu: what the tray icon shows and offers, worked out from the sync
// status and the user's choices. A plain class: the tray icon only shows it.
#pragma once

#include <vector>

#include <QString>

#include <shell/sync_status.h>

// In the menu's order.
enum class TrayCommand { Show, SyncNow, Pause, StartAtLogin, Help, Quit };

struct TrayMenuEntry {
    TrayCommand command;
    QString strText;
    bool bCheckable = false;
    bool bChecked = false;
    bool bEnabled = true;
};

// What the menu depends on.
struct TrayFacts {
    SyncState state = SyncState::NotSynced;
    bool bPaused = false;
    // A window without syncs offers neither syncing nor pausing.
    bool bCanSync = true;
    bool bStartsAtLogin = false;
    // Null login start: the entry is there but cannot be changed.
    bool bCanStartAtLogin = true;
};

class CTrayMenu {
public:
    // The tray pictures: idle, syncing, offline, a failure, paused.
    static constexpr unsigned kIdle = 330;
    static constexpr unsigned kSyncing = 331;
    static constexpr unsigned kOffline = 332;
    static constexpr unsigned kFailure = 333;
    static constexpr unsigned kPaused = 334;

    static unsigned PictureOf(SyncState state);
    // In the menu's order: Show Quillory, Sync now, Pause or Resume syncing, Start at
    // login, Help, Quit.
    static std::vector<TrayMenuEntry> Entries(const TrayFacts& facts);
};
