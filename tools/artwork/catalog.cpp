/*
 * Lists every picture the tool produces. Each entry gives a numeric id, a Kind, two sizes, a
 * description and a lambda that paints the picture into the image it is given; the two cursor
 * entries carry two further numbers. build collects the entries, sorts them by kind and then id,
 * and catalog keeps one copy for the life of the program. desktopIconSizes and desktopIcon supply
 * the desktop icon's sizes and painter, and folderOf names the output folder for each kind.
 */
#include "catalog.h"

#include <algorithm>

#include "pieces.h"

namespace art {

namespace {

using G = Glyph;
using L = Look;
using C = CellKind;

// Panel and viewer scroll-bar colours: grey at alpha 196, light khaki.
const QColor kPanelTrack{0xB9, 0xBC, 0xC1, 196};
// Used by the text viewer's scroll-bar track. With no alpha given, QColor is fully opaque, unlike
// the panel track's alpha of 196.
const QColor kViewerTrack{0xE8, 0xDE, 0xBE};

// Several ids share one painter at different sizes: the two top strips, the two pad strips, the
// three account cards and the two sets of logout pills. That works because each painter reads its
// size from the image it gets, so a new size needs only a new entry. The painters also use fixed
// coordinates, though. padButton centres its circle at 25,25 and playerBackground draws its groove
// at x 46, so those entries must keep the sizes given here.
std::vector<Entry> build() {
    // The entries are grouped by screen, not by id. Within a group the ids and looks may be out of
    // order, such as 242 pressed, 243 hover and 244 normal, because the sort below sets the final
    // order. Each entry's lambda only forwards to a painter with fixed arguments, so adding a
    // picture means one new entry and, if needed, a new painter.
    std::vector<Entry> e = {
        // Main window.
        {128, Kind::Icon, 256, 256, "window icon, big and small", [](QImage& i) { appIcon(i); }},
        {155, Kind::Bmp, 215, 680,
         "main window background, narrow mode (header 90 rows, body tiled)",
         [](QImage& i) { mainBackground(i, false); }},
        {239, Kind::Bmp, 1100, 680,
         "main window background, wide mode (header 90 rows, body tiled)",
         [](QImage& i) { mainBackground(i, true); }},
        {159, Kind::Png, 25, 25, "minimise button 1007, normal",
         [](QImage& i) { headerButton(i, G::Minimise, L::Normal, false); }},
        {160, Kind::Png, 25, 25, "minimise button 1007, pressed",
         [](QImage& i) { headerButton(i, G::Minimise, L::Pressed, false); }},
        {161, Kind::Png, 25, 25, "minimise button 1007, hover",
         [](QImage& i) { headerButton(i, G::Minimise, L::Hover, false); }},
        {165, Kind::Png, 25, 25, "main close button 1009, normal",
         [](QImage& i) { headerButton(i, G::Close, L::Normal, true); }},
        {166, Kind::Png, 25, 25, "main close button 1009, pressed",
         [](QImage& i) { headerButton(i, G::Close, L::Pressed, true); }},
        {167, Kind::Png, 25, 25, "main close button 1009, hover",
         [](QImage& i) { headerButton(i, G::Close, L::Hover, true); }},
        {162, Kind::Png, 35, 35, "display-mode button 1008 in narrow mode (to wide), normal",
         [](QImage& i) { headerButton(i, G::Grid, L::Normal, false); }},
        {163, Kind::Png, 35, 35, "display-mode button 1008 in narrow mode (to wide), pressed",
         [](QImage& i) { headerButton(i, G::Grid, L::Pressed, false); }},
        {164, Kind::Png, 35, 35, "display-mode button 1008 in narrow mode (to wide), hover",
         [](QImage& i) { headerButton(i, G::Grid, L::Hover, false); }},
        {242, Kind::Png, 35, 35, "display-mode button 1008 in wide mode (to narrow), pressed",
         [](QImage& i) { headerButton(i, G::Column, L::Pressed, false); }},
        {243, Kind::Png, 35, 35, "display-mode button 1008 in wide mode (to narrow), hover",
         [](QImage& i) { headerButton(i, G::Column, L::Hover, false); }},
        {244, Kind::Png, 35, 35, "display-mode button 1008 in wide mode (to narrow), normal",
         [](QImage& i) { headerButton(i, G::Column, L::Normal, false); }},
        {250, Kind::Png, 35, 35, "account button 1019, pressed",
         [](QImage& i) { headerButton(i, G::Account, L::Pressed, false); }},
        {251, Kind::Png, 35, 35, "account button 1019, hover",
         [](QImage& i) { headerButton(i, G::Account, L::Hover, false); }},
        {252, Kind::Png, 35, 35, "account button 1019, normal",
         [](QImage& i) { headerButton(i, G::Account, L::Normal, false); }},
        {292, Kind::Png, 35, 35, "sync button 1010, all looks, drawn turned by the spinner",
         [](QImage& i) { syncButton(i); }},
        {310, Kind::Png, 13, 13, "sync status badge: offline (grey)",
         [](QImage& i) { syncBadge(i, BadgeKind::Offline); }},
        {311, Kind::Png, 13, 13, "sync status badge: a failure (red)",
         [](QImage& i) { syncBadge(i, BadgeKind::Failure); }},
        {312, Kind::Png, 13, 13, "sync status badge: paused",
         [](QImage& i) { syncBadge(i, BadgeKind::Paused); }},
        {330, Kind::Png, 64, 64, "tray icon: idle", [](QImage& i) { trayIcon(i, TrayKind::Idle); }},
        {331, Kind::Png, 64, 64, "tray icon: syncing",
         [](QImage& i) { trayIcon(i, TrayKind::Syncing); }},
        {332, Kind::Png, 64, 64, "tray icon: offline",
         [](QImage& i) { trayIcon(i, TrayKind::Offline); }},
        {333, Kind::Png, 64, 64, "tray icon: a failure",
         [](QImage& i) { trayIcon(i, TrayKind::Failure); }},
        {334, Kind::Png, 64, 64, "tray icon: paused",
         [](QImage& i) { trayIcon(i, TrayKind::Paused); }},
        {335, Kind::Png, 48, 24,
         "search field under the header: its left 20 pixels (with the magnifier) and right 10 "
         "drawn as they are, its middle column stretched between",
         [](QImage& i) { searchField(i); }},
        {336, Kind::Png, 24, 24, "kind filter: all captures, normal",
         [](QImage& i) { kindFilterButton(i, G::Grid, L::Normal); }},
        {337, Kind::Png, 24, 24, "kind filter: all captures, hover",
         [](QImage& i) { kindFilterButton(i, G::Grid, L::Hover); }},
        {338, Kind::Png, 24, 24, "kind filter: all captures, chosen",
         [](QImage& i) { kindFilterButton(i, G::Grid, L::Pressed); }},
        {339, Kind::Png, 24, 24, "kind filter: text clips, normal",
         [](QImage& i) { kindFilterButton(i, G::TextLines, L::Normal); }},
        {340, Kind::Png, 24, 24, "kind filter: text clips, hover",
         [](QImage& i) { kindFilterButton(i, G::TextLines, L::Hover); }},
        {341, Kind::Png, 24, 24, "kind filter: text clips, chosen",
         [](QImage& i) { kindFilterButton(i, G::TextLines, L::Pressed); }},
        {342, Kind::Png, 24, 24, "kind filter: pictures, normal",
         [](QImage& i) { kindFilterButton(i, G::Picture, L::Normal); }},
        {343, Kind::Png, 24, 24, "kind filter: pictures, hover",
         [](QImage& i) { kindFilterButton(i, G::Picture, L::Hover); }},
        {344, Kind::Png, 24, 24, "kind filter: pictures, chosen",
         [](QImage& i) { kindFilterButton(i, G::Picture, L::Pressed); }},
        {345, Kind::Png, 24, 24, "kind filter: recordings, normal",
         [](QImage& i) { kindFilterButton(i, G::Mic, L::Normal); }},
        {346, Kind::Png, 24, 24, "kind filter: recordings, hover",
         [](QImage& i) { kindFilterButton(i, G::Mic, L::Hover); }},
        {347, Kind::Png, 24, 24, "kind filter: recordings, chosen",
         [](QImage& i) { kindFilterButton(i, G::Mic, L::Pressed); }},
        {268, Kind::Png, 215, 10, "top-edge strip under the header, narrow mode",
         [](QImage& i) { topStrip(i); }},
        {269, Kind::Png, 1100, 10, "top-edge strip under the header, wide mode",
         [](QImage& i) { topStrip(i); }},
        {254, Kind::Png, 245, 710,
         "main window drop shadow, narrow mode (window at 13,0 220x688 transparent)",
         [](QImage& i) { frameShadow(i, QRect(13, 0, 220, 688), QPointF(0, 5), 4, 165); }},
        {255, Kind::Png, 1130, 710,
         "main window drop shadow, wide mode (window at 13,0 1100x688 transparent)",
         [](QImage& i) { frameShadow(i, QRect(13, 0, 1100, 688), QPointF(0, 5), 4, 165); }},

        // Item panel and cells.
        {261, Kind::Cursor, 32, 32, "item panel drag cursor", [](QImage& i) { dragCursor(i); }, 16,
         16},
        {214, Kind::Png, 198, 148, "recording cell, narrow, normal",
         [](QImage& i) { cellNarrow(i, C::Recording, L::Normal); }},
        {216, Kind::Png, 198, 148, "recording cell, narrow, hover",
         [](QImage& i) { cellNarrow(i, C::Recording, L::Hover); }},
        {273, Kind::Png, 198, 148, "recording cell, narrow, selected",
         [](QImage& i) { cellNarrow(i, C::Recording, L::Pressed); }},
        {221, Kind::Png, 210, 218, "recording cell, wide, normal",
         [](QImage& i) { cellWide(i, C::Recording, L::Normal); }},
        {223, Kind::Png, 210, 218, "recording cell, wide, hover",
         [](QImage& i) { cellWide(i, C::Recording, L::Hover); }},
        {276, Kind::Png, 210, 218, "recording cell, wide, selected",
         [](QImage& i) { cellWide(i, C::Recording, L::Pressed); }},
        {224, Kind::Png, 198, 148, "text cell, narrow, normal",
         [](QImage& i) { cellNarrow(i, C::Text, L::Normal); }},
        {226, Kind::Png, 198, 148, "text cell, narrow, hover",
         [](QImage& i) { cellNarrow(i, C::Text, L::Hover); }},
        {271, Kind::Png, 198, 148, "text cell, narrow, selected",
         [](QImage& i) { cellNarrow(i, C::Text, L::Pressed); }},
        {227, Kind::Png, 210, 218, "text cell, wide, normal",
         [](QImage& i) { cellWide(i, C::Text, L::Normal); }},
        {229, Kind::Png, 210, 218, "text cell, wide, hover",
         [](QImage& i) { cellWide(i, C::Text, L::Hover); }},
        {274, Kind::Png, 210, 218, "text cell, wide, selected",
         [](QImage& i) { cellWide(i, C::Text, L::Pressed); }},
        {230, Kind::Png, 198, 148, "image cell, narrow, normal",
         [](QImage& i) { cellNarrow(i, C::Image, L::Normal); }},
        {232, Kind::Png, 198, 148, "image cell, narrow, hover",
         [](QImage& i) { cellNarrow(i, C::Image, L::Hover); }},
        {272, Kind::Png, 198, 148, "image cell, narrow, selected",
         [](QImage& i) { cellNarrow(i, C::Image, L::Pressed); }},
        {233, Kind::Png, 210, 218, "image cell, wide, normal",
         [](QImage& i) { cellWide(i, C::Image, L::Normal); }},
        {235, Kind::Png, 210, 218, "image cell, wide, hover",
         [](QImage& i) { cellWide(i, C::Image, L::Hover); }},
        {275, Kind::Png, 210, 218, "image cell, wide, selected",
         [](QImage& i) { cellWide(i, C::Image, L::Pressed); }},
        {220, Kind::Png, 14, 539, "panel scroll bar track, grey at alpha 196",
         [](QImage& i) { scrollTrack(i, kPanelTrack); }},
        {219, Kind::Png, 14, 80, "panel scroll bar thumb, normal",
         [](QImage& i) { scrollThumb(i, QColor(0x8E, 0x94, 0x9B)); }},
        {218, Kind::Png, 14, 80, "panel scroll bar thumb, hover",
         [](QImage& i) { scrollThumb(i, QColor(0x6F, 0x76, 0x7E)); }},
        {217, Kind::Png, 14, 80, "panel scroll bar thumb, pressed",
         [](QImage& i) { scrollThumb(i, QColor(0x4E, 0x54, 0x5C)); }},
        {293, Kind::Png, 30, 30, "wait image of cells, drawn turned",
         [](QImage& i) { waitSpinner(i); }},

        // Viewers and the audio player.
        {241, Kind::Png, 60, 60, "image viewer backdrop, uniform black at alpha 128",
         [](QImage& i) { backdrop(i); }},
        {179, Kind::Png, 35, 35, "image viewer close 1009, normal",
         [](QImage& i) { imageViewerClose(i, L::Normal); }},
        {180, Kind::Png, 35, 35, "image viewer close 1009, pressed",
         [](QImage& i) { imageViewerClose(i, L::Pressed); }},
        {181, Kind::Png, 35, 35, "image viewer close 1009, hover",
         [](QImage& i) { imageViewerClose(i, L::Hover); }},
        {281, Kind::Bmp, 414, 415, "text viewer paper sheet", [](QImage& i) { paperSheet(i); }},
        {282, Kind::Png, 430, 431, "text viewer frame shadow (sheet at 7,3 414x415 transparent)",
         [](QImage& i) { frameShadow(i, QRect(7, 3, 414, 415), QPointF(1, 4), 3, 130); }},
        {286, Kind::Png, 35, 35, "text viewer close 1006, pressed",
         [](QImage& i) { paperClose(i, L::Pressed); }},
        {287, Kind::Png, 35, 35, "text viewer close 1006, hover",
         [](QImage& i) { paperClose(i, L::Hover); }},
        {288, Kind::Png, 35, 35, "text viewer close 1006, normal",
         [](QImage& i) { paperClose(i, L::Normal); }},
        {277, Kind::Png, 14, 323, "text viewer scroll bar track, light khaki",
         [](QImage& i) { scrollTrack(i, kViewerTrack); }},
        {280, Kind::Png, 14, 80, "text viewer scroll bar thumb, normal",
         [](QImage& i) { scrollThumb(i, QColor(0xC6, 0xB6, 0x85)); }},
        {279, Kind::Png, 14, 80, "text viewer scroll bar thumb, hover",
         [](QImage& i) { scrollThumb(i, QColor(0xAC, 0x9A, 0x66)); }},
        {278, Kind::Png, 14, 80, "text viewer scroll bar thumb, pressed",
         [](QImage& i) { scrollThumb(i, QColor(0x8C, 0x7A, 0x4A)); }},
        {262, Kind::Png, 525, 191, "audio player background, dark panel",
         [](QImage& i) { playerBackground(i); }},
        {170, Kind::Png, 43, 45, "player play 1008, normal",
         [](QImage& i) { playerButton(i, G::Play, L::Normal, true); }},
        {171, Kind::Png, 43, 45, "player play 1008, pressed",
         [](QImage& i) { playerButton(i, G::Play, L::Pressed, true); }},
        {172, Kind::Png, 43, 45, "player play 1008, hover",
         [](QImage& i) { playerButton(i, G::Play, L::Hover, true); }},
        {173, Kind::Png, 43, 45, "player pause 1008, normal",
         [](QImage& i) { playerButton(i, G::Pause, L::Normal, true); }},
        {174, Kind::Png, 43, 45, "player pause 1008, pressed",
         [](QImage& i) { playerButton(i, G::Pause, L::Pressed, true); }},
        {175, Kind::Png, 43, 45, "player pause 1008, hover",
         [](QImage& i) { playerButton(i, G::Pause, L::Hover, true); }},
        {176, Kind::Png, 43, 45, "player stop 1007, normal",
         [](QImage& i) { playerButton(i, G::Stop, L::Normal, false); }},
        {177, Kind::Png, 43, 45, "player stop 1007, pressed",
         [](QImage& i) { playerButton(i, G::Stop, L::Pressed, false); }},
        {178, Kind::Png, 43, 45, "player stop 1007, hover",
         [](QImage& i) { playerButton(i, G::Stop, L::Hover, false); }},
        {289, Kind::Png, 35, 35, "player close 1009, pressed",
         [](QImage& i) { darkClose(i, L::Pressed); }},
        {290, Kind::Png, 35, 35, "player close 1009, hover",
         [](QImage& i) { darkClose(i, L::Hover); }},
        {291, Kind::Png, 35, 35, "player close 1009, normal",
         [](QImage& i) { darkClose(i, L::Normal); }},
        {182, Kind::Png, 30, 32, "player progress knob 1012, normal",
         [](QImage& i) { progressKnob(i, L::Normal); }},
        {183, Kind::Png, 30, 32, "player progress knob 1012, pressed",
         [](QImage& i) { progressKnob(i, L::Pressed); }},
        {184, Kind::Png, 30, 32, "player progress knob 1012, hover",
         [](QImage& i) { progressKnob(i, L::Hover); }},
        {185, Kind::Png, 434, 12, "player progress fill", [](QImage& i) { progressFill(i); }},

        // Action pads.
        {256, Kind::Png, 206, 66, "three-button action pad background, red strip",
         [](QImage& i) { padStrip(i); }},
        {259, Kind::Png, 139, 66, "two-button action pad background, red strip",
         [](QImage& i) { padStrip(i); }},
        {189, Kind::Png, 50, 51, "pad delete 1013, normal",
         [](QImage& i) { padButton(i, G::Delete, L::Normal); }},
        {190, Kind::Png, 50, 51, "pad delete 1013, pressed",
         [](QImage& i) { padButton(i, G::Delete, L::Pressed); }},
        {191, Kind::Png, 50, 51, "pad delete 1013, hover",
         [](QImage& i) { padButton(i, G::Delete, L::Hover); }},
        {192, Kind::Png, 50, 51, "pad copy 1014, pressed",
         [](QImage& i) { padButton(i, G::Copy, L::Pressed); }},
        {193, Kind::Png, 50, 51, "pad copy 1014, hover",
         [](QImage& i) { padButton(i, G::Copy, L::Hover); }},
        {194, Kind::Png, 50, 51, "pad copy 1014, normal",
         [](QImage& i) { padButton(i, G::Copy, L::Normal); }},
        {198, Kind::Png, 50, 51, "pad export 1016, normal",
         [](QImage& i) { padButton(i, G::Export, L::Normal); }},
        {199, Kind::Png, 50, 51, "pad export 1016, pressed",
         [](QImage& i) { padButton(i, G::Export, L::Pressed); }},
        {200, Kind::Png, 50, 51, "pad export 1016, hover",
         [](QImage& i) { padButton(i, G::Export, L::Hover); }},

        // Account pop-up, login shadow, button cursor.
        {266, Kind::Png, 252, 131, "account pop-up card background",
         [](QImage& i) { accountCard(i); }},
        {313, Kind::Png, 252, 189, "account card background with a two-row sync status band",
         [](QImage& i) { accountCard(i); }},
        {317, Kind::Png, 252, 165, "account card background with a one-row sync status band",
         [](QImage& i) { accountCard(i); }},
        {314, Kind::Png, 112, 26, "account card \"Sign in again\" button, normal",
         [](QImage& i) { logoutButton(i, L::Normal); }},
        {315, Kind::Png, 112, 26, "account card \"Sign in again\" button, hover",
         [](QImage& i) { logoutButton(i, L::Hover); }},
        {316, Kind::Png, 112, 26, "account card \"Sign in again\" button, pressed",
         [](QImage& i) { logoutButton(i, L::Pressed); }},
        {263, Kind::Png, 152, 44, "logout button 1006, pressed",
         [](QImage& i) { logoutButton(i, L::Pressed); }},
        {264, Kind::Png, 152, 44, "logout button 1006, hover",
         [](QImage& i) { logoutButton(i, L::Hover); }},
        {265, Kind::Png, 152, 44, "logout button 1006, normal",
         [](QImage& i) { logoutButton(i, L::Normal); }},
        {283, Kind::Png, 25, 25, "help button 1018, pressed",
         [](QImage& i) { helpButton(i, L::Pressed); }},
        {284, Kind::Png, 25, 25, "help button 1018, hover",
         [](QImage& i) { helpButton(i, L::Hover); }},
        {285, Kind::Png, 25, 25, "help button 1018, normal",
         [](QImage& i) { helpButton(i, L::Normal); }},
        {267, Kind::Png, 558, 532, "login window shadow (login window at 11,8 536x510 transparent)",
         [](QImage& i) { frameShadow(i, QRect(11, 8, 536, 510), QPointF(0, 3), 3, 150); }},
        {129, Kind::Cursor, 32, 32, "skinned button cursor", [](QImage& i) { handCursor(i); }, 11,
         1},

        // Login window (its close button uses the main window's 165 / 166 / 167).
        {300, Kind::Png, 536, 510,
         "login window background (header 190 rows with the product name; account field 98,256 "
         "340x40, "
         "password field 98,334 340x40)",
         [](QImage& i) { loginBackground(i); }},
        {301, Kind::Png, 346, 46,
         "login field focus ring, drawn 3 pixels out from the focused field",
         [](QImage& i) { loginFieldFocus(i); }},
        {302, Kind::Png, 340, 44, "login sign-in button 1001, normal",
         [](QImage& i) { signInButton(i, L::Normal); }},
        {303, Kind::Png, 340, 44, "login sign-in button 1001, hover",
         [](QImage& i) { signInButton(i, L::Hover); }},
        {304, Kind::Png, 340, 44, "login sign-in button 1001, pressed",
         [](QImage& i) { signInButton(i, L::Pressed); }},
        {305, Kind::Png, 348, 52,
         "login sign-in button focus ring, drawn 4 pixels out from the button",
         [](QImage& i) { signInFocus(i); }},
    };
    // std::sort is not stable, so two entries with the same kind and id would come out in no fixed
    // order. Each id should therefore appear only once within a kind.
    std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
        // Compares kinds by the enum's order first, then ids. Within the Bmp kind, 155 comes
        // before 239; within Png, 242 comes before 243 and 244, whatever the order in the list
        // above.
        return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
    });
    return e;
}

}  // namespace

const std::vector<Entry>& catalog() {
    // A function-local static is built on the first call only, and its start-up is thread-safe.
    // Callers get a reference to the same sorted vector every time, so the list is built and
    // sorted once per run.
    static const std::vector<Entry> entries = build();
    return entries;
}

const std::vector<int>& desktopIconSizes() {
    // appIcon scales its 256-unit design to the image width, so any of these sizes works; at 16
    // the scale is 0.0625 and at 512 it is 2.
    static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 512};
    return sizes;
}

// Forwards to the same painter as the catalog's window-icon entry, so the desktop icons match it
// at every size.
void desktopIcon(QImage& image) { appIcon(image); }

// Maps each Kind to its folder name: png, bmp, cur or ico.
const char* folderOf(Kind kind) {
    switch (kind) {
        case Kind::Png:
            return "png";
        case Kind::Bmp:
            return "bmp";
        case Kind::Cursor:
            return "cur";
        case Kind::Icon:
            return "ico";
    }
    // Reached only for a Kind value outside the four enumerators; such a value falls back to the
    // png folder, so every call returns a folder name.
    return "png";
}

}  // namespace art
