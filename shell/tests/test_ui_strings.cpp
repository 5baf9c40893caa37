/*
 * Checks how a locale maps to a language id, and that the string table and login archive name
 * follow from that id. It also checks that every table entry is present and how a file's extension
 * decides its item kind. Selecting a table changes state for the whole process, so the test that
 * switches tables puts 1033 back when it ends.
 */
#include <gtest/gtest.h>

#include "shell/quillory_app.h"
#include "uikit/item_kind.h"
#include "uikit/ui_strings.h"

// Only the Chinese locales get ids of their own, and zh_CN and zh_SG share 2052. Every other
// locale, including the bare "C" locale, falls to 1033.
TEST(UiStrings, LanguageOfTheLocale) {
    const struct {
        const char* locale;
        int id;
    } cases[] = {{"zh_TW", 1028}, {"zh_CN", 2052}, {"zh_SG", 2052}, {"zh_HK", 3076},
                 {"en_US", 1033}, {"de_DE", 1033}, {"ja_JP", 1033}, {"C", 1033}};
    for (const auto& c : cases) EXPECT_EQ(LanguageIdOf(QLocale(c.locale)), c.id) << c.locale;
}

// 3076 is an id of its own, yet it reads the 1033 table and the 1033 archive, so its expected
// texts are the English ones.
TEST(UiStrings, TableAndLoginArchiveFollowTheLanguage) {
    const struct {
        int id;
        const char16_t* logout;
        const char16_t* selectAll;
        const char* archive;
    } cases[] = {{1028, u"登出", u"全选", "1028.zip"},
                 {2052, u"注销", u"全选", "2052.zip"},
                 {3076, u"Logout", u"Select All", "1033.zip"},
                 {1033, u"Logout", u"Select All", "1033.zip"}};
    for (const auto& c : cases) {
        SelectUiStrings(c.id);
        EXPECT_EQ(UiString(IDS_LOGOUT), QString::fromUtf16(c.logout)) << c.id;
        EXPECT_EQ(UiString(IDS_MENU_SELECT_ALL), QString::fromUtf16(c.selectAll)) << c.id;
        EXPECT_EQ(CQuilloryApp::LoginArchiveName(c.id), QString::fromLatin1(c.archive)) << c.id;
    }
    // Restores the default table so that tests run later in the same process do not see the last
    // case's language.
    SelectUiStrings(1033);
}

// 3076 is left out of the loop because it has no table of its own. An index outside 0 to
// kUiStringCount - 1 gives an empty string rather than failing.
TEST(UiStrings, EveryTextIsThereAndTheMissingPlayerNamesGStreamer) {
    for (const int lang : {1028, 2052, 1033}) {
        for (int i = 0; i < kUiStringCount; ++i)
            EXPECT_FALSE(UiStringFor(lang, i).isEmpty()) << lang << " " << i;
        EXPECT_TRUE(UiStringFor(lang, IDS_NO_MEDIA_PLAYER).contains(u"'GStreamer'")) << lang;
    }
    EXPECT_EQ(UiStringFor(1033, IDS_NO_MEDIA_PLAYER),
              u"Please download and install the 'GStreamer' to play your audio files.");
    EXPECT_EQ(UiStringFor(1028, IDS_NO_MEDIA_PLAYER),
              QString::fromUtf16(u"請下載安裝最新的 'GStreamer' 以播放您的音頻文件."));
    EXPECT_EQ(UiStringFor(1033, IDS_DISPLAY_MODE), u"Switch Display Mode");
    EXPECT_EQ(UiStringFor(2052, IDS_EXPORT), QString::fromUtf16(u"下载"));
    EXPECT_TRUE(UiStringFor(1033, -1).isEmpty());
    EXPECT_TRUE(UiStringFor(1033, kUiStringCount).isEmpty());
}

// The line is filled through QString::arg, so each translation must carry both markers. A percent
// sign left over means a marker went unfilled.
TEST(UiStrings, TheTextViewersClosingLineTakesBothSizesInEveryLanguage) {
    for (const int lang : {1028, 2052, 1033}) {
        const QString line = UiStringFor(lang, IDS_TEXT_CUT)
                                 .arg(QStringLiteral("32.0 kB"), QStringLiteral("199.9 MB"));
        EXPECT_TRUE(line.contains(QStringLiteral("32.0 kB"))) << lang;
        EXPECT_TRUE(line.contains(QStringLiteral("199.9 MB"))) << lang;
        EXPECT_FALSE(line.contains(QLatin1Char('%'))) << lang;
    }
}

// Only the last extension counts, and its case is ignored. So "i.txt.bak" gets 0, ".png" with an
// empty base name still gets 2, and "jpeg" is not one of the extensions that give 2.
TEST(ItemKind, FromTheExtensionInAnyCase) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"a.txt", 1}, {"B.TXT", 1},     {"c.png", 2}, {"d.JpG", 2},
                 {"e.aac", 4}, {"f.Mp3", 4},     {"g.m4a", 4}, {"h.jpeg", 0},
                 {"noext", 0}, {"i.txt.bak", 0}, {".png", 2},  {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(ItemKindOf(QString::fromUtf8(c.name)), c.kind) << c.name;
}
