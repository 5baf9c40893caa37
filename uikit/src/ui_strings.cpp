/*
 * Holds the UI texts as three compile-time tables of UTF-16 literals indexed by UiStringId, plus
 * an atomic pointer to the table in use. LanguageIdOf turns a locale into a language id, and
 * SelectUiStrings stores the table that TableFor picks for that id. UiString reads through the
 * stored pointer, while UiStringFor goes straight to a table without changing the selection. Both
 * read through Text, which checks the index and converts the literal to a QString. Until
 * SelectUiStrings is called, the pointer is on the English table.
 */
#include "uikit/ui_strings.h"

#include <array>
#include <atomic>

namespace {

using Table = std::array<const char16_t*, kUiStringCount>;

// Entry 12 names the media framework this build plays audio with.
const Table kTraditional = {
    u"登出", u"幫助", u"關閉", u"刪除", u"複製", u"下載", u"最小化", u"切換顯示模式", u"同步",
    u"拖動更改進度", u"播放/暫停", u"停止", u"請下載安裝最新的 'GStreamer' 以播放您的音頻文件.",
    u"提示", u"複製",
    // As shipped: the Simplified text.
    u"全选", u"—— 此處只顯示本剪輯的前 %1，其餘 %2 未顯示。——", u"尚未同步",
    u"尚未同步 — 首次同步即將開始", u"已是最新，上次同步於 %1", u"已是最新 · 上次同步於 %1",
    u"正在同步", u"正在同步 %1 / %2", u"已暫停", u"已暫停 — 恢復前不會同步", u"離線",
    u"自 %1 起離線 — 可連接服務時將自動同步", u"已登出", u"已登出 — 服務拒絕了密碼",
    u"憑證不受信任", u"服務的憑證不受信任 — 未進行同步", u"服務錯誤", u"服務傳回錯誤：%1",
    u"磁碟空間即將用盡", u"磁碟空間即將用盡：下載已暫停（剩餘 %1 MB）", u"同步失敗",
    u"同步失敗：%1", u"1 個內容無法下載", u"%1 個內容無法下載", u"重新登入",
    u"已登出 — 鑰匙圈未提供密碼", u"密碼儲存在只有您能讀取的檔案中",
    u"密碼僅在本次執行中保留 — 鑰匙圈未能儲存它", u"顯示 Quillory", u"立即同步", u"暫停同步",
    u"恢復同步", u"登入時啟動", u"結束", u"擷取內容", u"共 %1 個擷取內容", u"圖片，%1",
    u"文字剪輯，%1：%2", u"文字剪輯，%1", u"錄音「%1」，%2", u"標題", u"新圖片，%1",
    u"新文字剪輯，%1", u"新錄音，%1", u"%1 個新擷取內容", u"開啟", u"在資料夾中顯示",
    u"沒有符合的擷取內容", u"搜尋擷取內容", u"全部", u"文字", u"圖片", u"錄音"};
// Entries are positional like the other tables, and each entry must keep the same %1 and %2
// placeholders as the English text at that index, because the header's comments define what each
// placeholder holds for every language.
const Table kSimplified = {u"注销",
                           u"帮助",
                           u"关闭",
                           u"删除",
                           u"复制",
                           u"下载",
                           u"最小化",
                           u"切换显示模式",
                           u"同步",
                           u"拖动更改进度",
                           u"播放/暂停",
                           u"停止",
                           u"请下载安装最新的 'GStreamer' 以播放您的音频文件.",
                           u"提示",
                           u"复制",
                           u"全选",
                           u"—— 此处只显示本剪辑的前 %1，其余 %2 未显示。——",
                           u"尚未同步",
                           u"尚未同步 — 首次同步即将开始",
                           u"已是最新，上次同步于 %1",
                           u"已是最新 · 上次同步于 %1",
                           u"正在同步",
                           u"正在同步 %1 / %2",
                           u"已暂停",
                           u"已暂停 — 恢复前不会同步",
                           u"离线",
                           u"自 %1 起离线 — 可连接服务时将自动同步",
                           u"已登出",
                           u"已登出 — 服务拒绝了密码",
                           u"证书不受信任",
                           u"服务的证书不受信任 — 未进行同步",
                           u"服务错误",
                           u"服务返回错误：%1",
                           u"磁盘空间即将用尽",
                           u"磁盘空间即将用尽：下载已暂停（剩余 %1 MB）",
                           u"同步失败",
                           u"同步失败：%1",
                           u"1 个内容无法下载",
                           u"%1 个内容无法下载",
                           u"重新登录",
                           u"已登出 — 钥匙环未提供密码",
                           u"密码保存在只有您能读取的文件中",
                           u"密码仅在本次运行中保留 — 钥匙环未能保存它",
                           u"显示 Quillory",
                           u"立即同步",
                           u"暂停同步",
                           u"恢复同步",
                           u"登录时启动",
                           u"退出",
                           u"捕获内容",
                           u"共 %1 个捕获内容",
                           u"图片，%1",
                           u"文本剪辑，%1：%2",
                           u"文本剪辑，%1",
                           u"录音“%1”，%2",
                           u"标题",
                           u"新图片，%1",
                           u"新文本剪辑，%1",
                           u"新录音，%1",
                           u"%1 个新捕获内容",
                           u"打开",
                           u"在文件夹中显示",
                           u"没有匹配的捕获内容",
                           u"搜索捕获内容",
                           u"全部",
                           u"文本",
                           u"图片",
                           u"录音"};
// This is the fallback table: TableFor returns it for every id other than 1028 and 2052, and
// g_pUiStrings starts on it. Entries match UiStringId by position only, so leaving one out or
// adding one moves every later id onto the wrong text.
const Table kEnglish = {u"Logout",
                        u"Help",
                        u"Close",
                        u"Delete",
                        u"Copy",
                        u"Export",
                        u"Min",
                        u"Switch Display Mode",
                        u"Synchronization",
                        u"Play Progress",
                        u"Play/Pause",
                        u"Stop",
                        u"Please download and install the 'GStreamer' to play your audio files.",
                        u"Prompt",
                        u"Copy",
                        u"Select All",
                        u"—— Only the first %1 of this clip are shown here; the remaining %2 are "
                        u"not. ——",
                        u"Not synced yet",
                        u"Not synced yet — the first sync is on its way",
                        u"Up to date, last synced %1",
                        u"Up to date · last synced %1",
                        u"Syncing",
                        u"Syncing %1 of %2",
                        u"Paused",
                        u"Paused — nothing is synced until you resume",
                        u"Offline",
                        u"Offline since %1 — will sync when the service can be reached",
                        u"Signed out",
                        u"Signed out — the service refused the password",
                        u"Certificate not trusted",
                        u"The service's certificate is not trusted — nothing is synced",
                        u"Service error",
                        u"The service answered with an error: %1",
                        u"Disk almost full",
                        u"Disk almost full: downloads paused (%1 MB free)",
                        u"Sync failed",
                        u"Sync failed: %1",
                        u"1 capture could not be downloaded",
                        u"%1 captures could not be downloaded",
                        u"Sign in again",
                        u"Signed out — the keyring did not give the password",
                        u"The password is stored in a file readable only by you",
                        u"The password is kept for this run only — the keyring did not store it",
                        u"Show Quillory",
                        u"Sync now",
                        u"Pause syncing",
                        u"Resume syncing",
                        u"Start at login",
                        u"Quit",
                        u"Captures",
                        u"%1 captures",
                        u"Picture, %1",
                        u"Text clip, %1: %2",
                        u"Text clip, %1",
                        u"Recording '%1', %2",
                        u"Title",
                        u"New picture, %1",
                        u"New text clip, %1",
                        u"New recording, %1",
                        u"%1 new captures",
                        u"Open",
                        u"Show in folder",
                        u"No captures match",
                        u"Search captures",
                        u"All",
                        u"Text",
                        u"Pictures",
                        u"Recordings"};

// Only the two Chinese ids have their own tables; any other value, such as 1033 or an id no locale
// produces, gets English.
const Table& TableFor(int languageId) {
    if (languageId == kLangTraditional) return kTraditional;
    if (languageId == kLangSimplified) return kSimplified;
    return kEnglish;
}

// The pointer is atomic, so a read of UiString running alongside SelectUiStrings sees either the
// old table or the new one. All tables are namespace-scope constants, so any pointer loaded from
// here stays valid for the whole process.
std::atomic<const Table*> g_pUiStrings{&kEnglish};

// The bounds come from kUiStringCount, so any index in [0, kUiStringCount) reads the table, while
// -1 or kUiStringCount give an empty QString. fromUtf16 with no length reads up to the literal's
// terminating zero.
QString Text(const Table& table, int index) {
    if (index < 0 || index >= kUiStringCount) return {};
    return QString::fromUtf16(table[index]);
}

}  // namespace

// Language is checked before territory, so a non-Chinese language in Taiwan still gives 1033. For
// Chinese, the territory decides: zh_SG gives 2052, and zh_MO, which is not listed, falls to 1033.
int LanguageIdOf(const QLocale& locale) {
    if (locale.language() != QLocale::Chinese) return kLangEnglish;
    switch (locale.territory()) {
        case QLocale::Taiwan:
            return kLangTraditional;
        case QLocale::China:
        case QLocale::Singapore:
            return kLangSimplified;
        case QLocale::HongKong:
            return kLangHongKong;
        default:
            return kLangEnglish;
    }
}

// QLocale::system() reflects the operating system's setting and ignores QLocale::setDefault, so
// this follows the system even after a default has been set.
int UserDefaultLanguageId() { return LanguageIdOf(QLocale::system()); }

// Only a pointer to a static table is stored, so switching costs nothing. QStrings already fetched
// keep the old language until they are fetched again.
void SelectUiStrings(int languageId) { g_pUiStrings.store(&TableFor(languageId)); }

// The pointer is loaded once per call, so each text comes whole from a single table even if the
// selection changes at the same moment.
QString UiString(int index) { return Text(*g_pUiStrings.load(), index); }

// Reads another language's table directly, leaving what UiString returns unchanged.
QString UiStringFor(int languageId, int index) { return Text(TableFor(languageId), index); }
