/*
 * Tests CLoginStart, which turns start at login on and off by writing and removing a desktop
 * entry. The tests check where the entry goes, that desktop-file-validate accepts it, how the
 * program path is quoted on its Exec line, that disabled entries count as off, and that a failed
 * write explains itself.
 */
#include <filesystem>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

#include "shell/login_start.h"
#include <testing/scoped_environment.h>
#include <testing/temp_folder.h>

namespace {

namespace fs = std::filesystem;
using quillory::test::ReadBytes;
using quillory::test::ScopedEnvironment;
using quillory::test::TempFolder;
using quillory::test::WriteBytes;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// What desktop-file-validate says; "" when the file passes.
std::string Validate(const QString& path) {
    // Warnings fail too: only a normal exit with code 0 and no output at all counts as a pass. A
    // missing tool gives a non-empty reason, so the comparison with "" fails instead of passing
    // silently.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (tool.isEmpty()) return "desktop-file-validate is not installed (desktop-file-utils)";
    QProcess process;
    process.start(tool, {path});
    process.waitForFinished();
    const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && said.isEmpty())
        return {};
    return "exit " + std::to_string(process.exitCode()) + ": " + said.toStdString();
}

TEST(LoginStartTest, TheEntryIsWrittenValidAndRemoved) {
    TempFolder home;
    ScopedEnvironment config("XDG_CONFIG_HOME", (home.path() / "config").string());
    const fs::path file = home.path() / "config/autostart/quillory.desktop";
    // The default path is XDG_CONFIG_HOME followed by autostart/quillory.desktop.
    EXPECT_EQ(CLoginStart::DefaultPath(), Q(file));

    CLoginStart start(QStringLiteral("/usr/bin/quillory"));
    EXPECT_FALSE(start.IsEnabled());
    ASSERT_TRUE(start.SetEnabled(true)) << start.Error().toStdString();
    EXPECT_TRUE(start.IsEnabled());
    EXPECT_TRUE(CLoginStart(QStringLiteral("/elsewhere")).IsEnabled()) << "the file is the state";
    EXPECT_EQ(Validate(Q(file)), "");
    EXPECT_NE(ReadBytes(file).find("\nExec=/usr/bin/quillory\n"), std::string::npos);

    ASSERT_TRUE(start.SetEnabled(false)) << start.Error().toStdString();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(start.IsEnabled());
    EXPECT_TRUE(start.SetEnabled(false)) << "already gone is no failure";
}

TEST(LoginStartTest, AProgramPathIsOneArgumentOfTheExecLine) {
    struct Case {
        const char* path;
        const char* exec;
    };
    // The second column as it stands in the file.
    const Case cases[] = {
        {"/usr/bin/quillory", "/usr/bin/quillory"},
        {"/opt/My Apps/quillory", R"("/opt/My Apps/quillory")"},
        {"/opt/100%/quillory", "/opt/100%%/quillory"},
        {"/opt/a$b/quillory", R"("/opt/a\\$b/quillory")"},
        {R"(/opt/say "hi"/quillory)", R"("/opt/say \\"hi\\"/quillory")"},
        {"/opt/程序/quillory", "/opt/程序/quillory"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Every case writes the same file, and each SetEnabled(true) replaces the one before.
        const fs::path file = folder.path() / "quillory.desktop";
        CLoginStart start(QString::fromUtf8(c.path), Q(file));
        ASSERT_TRUE(start.SetEnabled(true)) << start.Error().toStdString();
        EXPECT_NE(ReadBytes(file).find(std::string("\nExec=") + c.exec + "\n"), std::string::npos)
            << ReadBytes(file);
        EXPECT_EQ(Validate(Q(file)), "");
    }
}

TEST(LoginStartTest, AHiddenEntryIsOffAndTurningItOnRewritesIt) {
    TempFolder folder;
    const fs::path file = folder.path() / "quillory.desktop";
    CLoginStart start(QStringLiteral("/usr/bin/quillory"), Q(file));
    // Either marker makes an existing entry count as off. Turning the entry on rewrites the file
    // without the marker.
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        WriteBytes(file, std::string("[Desktop Entry]\nType=Application\nName=Quillory\n"
                                     "Exec=/usr/bin/quillory\n") +
                             off + "\n");
        EXPECT_FALSE(start.IsEnabled()) << off;
        ASSERT_TRUE(start.SetEnabled(true));
        EXPECT_TRUE(start.IsEnabled()) << off;
    }
}

TEST(LoginStartTest, AnEntryThatCannotBeWrittenSaysWhy) {
    TempFolder folder;
    // A plain file named autostart stops the folder from being made, so the write fails and the
    // error names that folder.
    WriteBytes(folder.path() / "autostart", "a file where the folder should be");
    CLoginStart start(QStringLiteral("/usr/bin/quillory"),
                      Q(folder.path() / "autostart/quillory.desktop"));
    EXPECT_FALSE(start.SetEnabled(true));
    EXPECT_TRUE(start.Error().contains(QStringLiteral("autostart"))) << start.Error().toStdString();
    EXPECT_FALSE(start.IsEnabled());
}

}  // namespace
