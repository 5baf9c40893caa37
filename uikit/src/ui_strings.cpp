#include "uikit/ui_strings.h"

#include <array>
#include <atomic>

namespace {

using Table = std::array<const char16_t*, kUiStringCount>;

// Entry 12 names the media framework this build plays audio with.
const Table kTraditional = {u"登出", u"幫助", u"關閉", u"刪除", u"複製", u"下載", u"最小化",
                            u"切換顯示模式", u"同步", u"拖動更改進度", u"播放/暫停", u"停止",
                            u"請下載安裝最新的 'GStreamer' 以播放您的音頻文件.", u"提示", u"複製",
                            // As shipped: the Simplified text.
                            u"全选", u"—— 此處只顯示本剪輯的前 %1，其餘 %2 未顯示。——",
                            u"已登出 — 鑰匙圈未提供密碼", u"密碼儲存在只有您能讀取的檔案中",
                            u"密碼僅在本次執行中保留 — 鑰匙圈未能儲存它"};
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
                           u"已登出 — 钥匙环未提供密码",
                           u"密码保存在只有您能读取的文件中",
                           u"密码仅在本次运行中保留 — 钥匙环未能保存它"};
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
                        u"Signed out — the keyring did not give the password",
                        u"The password is stored in a file readable only by you",
                        u"The password is kept for this run only — the keyring did not store it"};

const Table& TableFor(int languageId) {
    if (languageId == kLangTraditional) return kTraditional;
    if (languageId == kLangSimplified) return kSimplified;
    return kEnglish;
}

std::atomic<const Table*> g_pUiStrings{&kEnglish};

QString Text(const Table& table, int index) {
    if (index < 0 || index >= kUiStringCount) return {};
    return QString::fromUtf16(table[index]);
}

}  // namespace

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

int UserDefaultLanguageId() { return LanguageIdOf(QLocale::system()); }

void SelectUiStrings(int languageId) { g_pUiStrings.store(&TableFor(languageId)); }

QString UiString(int index) { return Text(*g_pUiStrings.load(), index); }

QString UiStringFor(int languageId, int index) { return Text(TableFor(languageId), index); }
