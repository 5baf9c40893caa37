// The interface language and the UI string table: sixty-two texts in three
// languages, chosen once at start-up and read by index.
#pragma once

#include <QLocale>
#include <QString>

enum UiStringId {
    IDS_LOGOUT = 0,
    IDS_HELP = 1,
    IDS_CLOSE = 2,
    IDS_DELETE = 3,
    IDS_COPY = 4,
    IDS_EXPORT = 5,
    IDS_MINIMISE = 6,
    IDS_DISPLAY_MODE = 7,
    IDS_SYNC = 8,
    IDS_PLAY_PROGRESS = 9,
    IDS_PLAY_PAUSE = 10,
    IDS_STOP = 11,
    IDS_NO_MEDIA_PLAYER = 12,
    IDS_PROMPT = 13,
    IDS_MENU_COPY = 14,
    IDS_MENU_SELECT_ALL = 15,
    // The text viewer's last line when a clip is longer than it shows: %1 the
    // size shown, %2 the size left out.
    IDS_TEXT_CUT = 16,
    // The sync status: a short text (the sync button's tooltip and accessible
    // description) and a detail (the account card's status line) for each state.
    IDS_STATUS_NOT_SYNCED = 17,
    IDS_STATUS_NOT_SYNCED_DETAIL = 18,
    IDS_STATUS_UP_TO_DATE = 19,         // %1 the time of the last completed pass
    IDS_STATUS_UP_TO_DATE_DETAIL = 20,  // %1 the same time
    IDS_STATUS_SYNCING = 21,
    IDS_STATUS_SYNCING_COUNT = 22,  // %1 captures stored of %2 new
    IDS_STATUS_PAUSED = 23,
    IDS_STATUS_PAUSED_DETAIL = 24,
    IDS_STATUS_OFFLINE = 25,
    IDS_STATUS_OFFLINE_DETAIL = 26,  // %1 since when
    IDS_STATUS_SIGNED_OUT = 27,
    IDS_STATUS_SIGNED_OUT_DETAIL = 28,
    IDS_STATUS_CERTIFICATE = 29,
    IDS_STATUS_CERTIFICATE_DETAIL = 30,
    IDS_STATUS_SERVICE_ERROR = 31,
    IDS_STATUS_SERVICE_ERROR_DETAIL = 32,  // %1 the failure as the library words it
    IDS_STATUS_DISK_FULL = 33,
    IDS_STATUS_DISK_FULL_DETAIL = 34,  // %1 megabytes free
    IDS_STATUS_FAILED = 35,
    IDS_STATUS_FAILED_DETAIL = 36,  // %1 the failure as the library words it
    IDS_STATUS_ONE_NOT_DOWNLOADED = 37,
    IDS_STATUS_N_NOT_DOWNLOADED = 38,  // %1 how many
    IDS_SIGN_IN_AGAIN = 39,
    // The account card's line on where the password lives, when not in the keyring.
    IDS_SIGNED_OUT_KEYRING = 40,
    IDS_PASSWORD_IN_FILE = 41,
    IDS_PASSWORD_THIS_RUN = 42,
    // The tray icon's menu.
    IDS_TRAY_SHOW = 43,
    IDS_TRAY_SYNC_NOW = 44,
    IDS_TRAY_PAUSE = 45,
    IDS_TRAY_RESUME = 46,
    IDS_TRAY_START_AT_LOGIN = 47,
    IDS_TRAY_QUIT = 48,
    // What a screen reader reads of the item panel and the audio player.
    IDS_ACC_CAPTURES = 49,       // the panel's name
    IDS_ACC_CAPTURE_COUNT = 50,  // %1 how many captures the panel holds
    IDS_ACC_PICTURE = 51,        // %1 the time shown under the card
    IDS_ACC_TEXT_CLIP = 52,      // %1 the time, %2 the clip's first words
    IDS_ACC_TEXT_UNREAD = 53,    // %1 the time; the clip could not be read
    IDS_ACC_RECORDING = 54,      // %1 the title, %2 the time
    IDS_ACC_TITLE = 55,          // the audio player's title field
    // The desktop notification of what a pass brought.
    IDS_NOTIFY_PICTURE = 56,    // %1 the capture's time
    IDS_NOTIFY_TEXT_CLIP = 57,  // %1 the capture's time
    IDS_NOTIFY_RECORDING = 58,  // %1 the capture's time
    IDS_NOTIFY_N_NEW = 59,      // %1 how many captures arrived
    IDS_NOTIFY_OPEN = 60,
    IDS_NOTIFY_SHOW_IN_FOLDER = 61,
    // Search and filter in the header, and the panel's line when nothing matches.
    IDS_NO_MATCH = 62,
    IDS_SEARCH = 63,  // the search field's name and placeholder
    IDS_FILTER_ALL = 64,
    IDS_FILTER_TEXT = 65,
    IDS_FILTER_PICTURES = 66,
    IDS_FILTER_RECORDINGS = 67,
    kUiStringCount = 68
};

inline constexpr int kLangTraditional = 1028;
inline constexpr int kLangSimplified = 2052;
inline constexpr int kLangHongKong = 3076;
inline constexpr int kLangEnglish = 1033;

// zh_TW 1028, zh_CN and zh_SG 2052, zh_HK 3076, anything else 1033.
int LanguageIdOf(const QLocale& locale);
// The user's default language id, from the system locale.
int UserDefaultLanguageId();

// Points the process-wide table at the one for `languageId` (1028 Traditional,
// 2052 Simplified, any other English).
void SelectUiStrings(int languageId);
// The chosen table's text; English until a table is chosen; "" out of range.
QString UiString(int index);
// A table's text without choosing it.
QString UiStringFor(int languageId, int index);
