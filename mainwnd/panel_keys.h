// CPanelKeys: what a key pressed in the item panel does, without a window.
// It works on the items as the panel shows them (positions in that list) and
// leaves every key it has no use for to the window above it: printable
// typing and Ctrl+F go to the search, Tab to the focus chain.
#pragma once

#include <Qt>

// The panel as the keys see it.
struct PanelKeyState {
    int nCount = 0;           // items shown
    int nFirstSelected = -1;  // -1: none
    int nSelectedCount = 0;
    int nColumns = 1;
    // Items on one screen (whole rows × columns): what Page Up and Page Down
    // move by; a panel lower than one row still moves by one row.
    int nPerScreen = 0;
    int nFirstSelectedKind = 0;  // ItemKind of the first selected item
};

enum class PanelKeyAction {
    kNone,            // not the panel's key: passed on
    kStay,            // the panel's key with nothing to act on: not passed on
    kSelect,          // select nTarget (keeping the others with bKeep) and scroll to it
    kSelectAll,       // every shown item
    kClearSelection,  // Escape
    kOpen,            // open nTarget in its viewer, as a double-click does
    kDelete,          // every selected item, as the pad's Delete
    kCopy,            // nTarget onto the clipboard, as the pad's Copy
    kPlayPause,       // play or pause the recording nTarget in the player
};

struct PanelKeyCommand {
    PanelKeyAction action = PanelKeyAction::kNone;
    int nTarget = -1;
    bool bKeep = false;

    bool operator==(const PanelKeyCommand&) const = default;
};

class CPanelKeys {
public:
    static PanelKeyCommand ForKey(int nKey, Qt::KeyboardModifiers modifiers,
                                  const PanelKeyState& state);
};
