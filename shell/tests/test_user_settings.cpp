/*
 * Drives CUserSettings through real files in a temporary folder. It covers where the default file
 * lives, how a file's lines are read, what a write keeps, and what a failed write leaves behind.
 * Every CUserSettings in the first test is a fresh object, so any value it reports must have come
 * back from disk.
 */
#include <filesystem>

#include <QString>
#include <gtest/gtest.h>

#include "shell/user_settings.h"
#include <testing/scoped_environment.h>
#include <testing/temp_folder.h>

namespace {

namespace fs = std::filesystem;
using quillory::test::ReadBytes;
using quillory::test::ScopedEnvironment;
using quillory::test::TempFolder;
using quillory::test::WriteBytes;

// Turns a filesystem path into the QString that CUserSettings takes, by way of the path's narrow
// string.
QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

TEST(UserSettingsTest, UnderTheDesktopsConfigFolderAndKeptAcrossARestart) {
    TempFolder home;
    // The override lasts only while this object lives, so the default path is derived from it only
    // inside this test.
    ScopedEnvironment config("XDG_CONFIG_HOME", (home.path() / "config").string());
    const fs::path file = home.path() / "config/quillory/settings.conf";
    EXPECT_EQ(CUserSettings::DefaultPath(), Q(file));

    EXPECT_FALSE(CUserSettings().Paused());  // no file yet: not paused
    ASSERT_TRUE(CUserSettings().SetPaused(true));
    EXPECT_TRUE(CUserSettings().Paused());
    EXPECT_EQ(ReadBytes(file), "paused=true\n");
    ASSERT_TRUE(CUserSettings().SetPaused(false));
    EXPECT_FALSE(CUserSettings().Paused());
    // Replaced whole: no new file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);
}

TEST(UserSettingsTest, WhatAFileSays) {
    struct Case {
        const char* name;
        const char* bytes;
        bool paused;
    };
    // Only the word true, with spaces and a CR trimmed, counts as paused, and the last paused line
    // decides. "1", garbled lines and an empty file all read as not paused.
    const Case cases[] = {
        {"spaces and a CR", "  paused = true \r\n", true},
        {"the last line wins", "paused=true\npaused=false\n", false},
        {"no final newline", "paused=true", true},
        {"not a yes", "paused=1\n", false},
        {"garbage", "\x01\x02 paused\n=true\n", false},
        {"empty", "", false},
    };
    TempFolder folder;
    const fs::path file = folder.path() / "settings.conf";
    for (const Case& c : cases) {
        WriteBytes(file, c.bytes);
        EXPECT_EQ(CUserSettings(Q(file)).Paused(), c.paused) << c.name;
    }
}

TEST(UserSettingsTest, KeysOfALaterVersionSurviveAWrite) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.conf";
    WriteBytes(file, "theme=dark\npaused=false\nzoom = 2\n");
    ASSERT_TRUE(CUserSettings(Q(file)).SetPaused(true));
    // Unknown keys keep their place and their value. Every line is written back as key=value, with
    // the spaces around the equals sign dropped.
    EXPECT_EQ(ReadBytes(file), "theme=dark\npaused=true\nzoom=2\n");
}

TEST(UserSettingsTest, AFileThatCannotBeWrittenSaysWhyAndTheChoiceHoldsForThisRun) {
    TempFolder folder;
    // A file where the folder should be.
    WriteBytes(folder.path() / "quillory", "not a folder");
    CUserSettings settings(Q(folder.path() / "quillory/settings.conf"));
    // The folder cannot be made because a plain file holds its name, so the write fails. Paused
    // still reports the new choice, and Error names the path.
    EXPECT_FALSE(settings.SetPaused(true));
    EXPECT_TRUE(settings.Paused());
    EXPECT_TRUE(settings.Error().contains(QStringLiteral("quillory")))
        << settings.Error().toStdString();
    // The file in the folder's way is left untouched by the failed write.
    EXPECT_EQ(ReadBytes(folder.path() / "quillory"), "not a folder");
}

}  // namespace
