/*
 * Tests how help is opened and what the desktop can open it with. OpenHelpFile looks in the
 * current folder and then the shipped folder, and it turns to the language's HTML pages when no
 * viewer is registered. HasRegisteredApplication follows the freedesktop association rules over a
 * temporary tree that the XDG variables point to. The companion-folder helpers pick the installed
 * layout or the build-tree layout.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/data_folder.h"
#include "shell/desktop_handlers.h"
#include "shell/help_opener.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"

namespace {

// Creates any missing parent folders first, since several tests place files in subfolders.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ITSF");
}

class HelpOpener : public ::testing::Test {
protected:
    // The current folder is shared by the whole process. Each test moves into its own empty
    // folder, so only files it makes there are found. TearDown moves back before the temporary
    // folder is deleted.
    void SetUp() override {
        saved = QDir::currentPath();
        QDir().mkpath(current.path());
        QDir::setCurrent(current.path());
    }
    void TearDown() override { QDir::setCurrent(saved); }
    // The desktop is replaced by two lambdas. Opening records the local path it was asked for and
    // answers openResult. The viewer check answers viewerRegistered, whatever type it is asked
    // about.
    bool Open(const QString& name) {
        opened.clear();
        return OpenHelpFile(
            name, helpFolder.isEmpty() ? shipped.path() : helpFolder,
            [this](const QUrl& url) {
                opened.push_back(url.toLocalFile());
                return openResult;
            },
            [this](const QString&) { return viewerRegistered; });
    }

    QString saved;
    QTemporaryDir current;
    QTemporaryDir shipped;
    QStringList opened;
    bool openResult = true;
    bool viewerRegistered = true;
    QString helpFolder;  // the shipped folder unless set
};

TEST_F(HelpOpener, TheCurrentFolderFirstThenTheShippedCopy) {
    EXPECT_FALSE(Open("Quillory.chm"));  // neither copy: nothing is asked of the desktop
    EXPECT_TRUE(opened.isEmpty());

    Touch(shipped.path() + "/Quillory.chm");
    EXPECT_TRUE(Open("Quillory.chm"));
    EXPECT_EQ(opened, QStringList{shipped.path() + "/Quillory.chm"});

    // A copy in the current folder now wins over the shipped one. The expected path is made
    // absolute against the current folder, the same way the lookup resolves it.
    Touch(current.path() + "/Quillory.chm");
    EXPECT_TRUE(Open("Quillory.chm"));
    EXPECT_EQ(opened, QStringList{QDir(current.path()).absoluteFilePath("Quillory.chm")});
}

TEST_F(HelpOpener, ADesktopWithoutAViewerIsAnAnswerNotAHang) {
    Touch(shipped.path() + "/Quillory_Help_EN.chm");
    openResult = false;
    // The desktop's refusal comes back as false after one attempt, with no second try.
    EXPECT_FALSE(Open("Quillory_Help_EN.chm"));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(HelpOpener, WithoutAViewerTheBrowserGetsThePagesOfTheLanguage) {
    struct Case {
        const char* file;
        bool viewer;
        bool pages;
        QString expected;  // relative to the shipped folder; empty: nothing opened
    };
    const Case cases[] = {
        {"Quillory_Help_EN.chm", false, true, "en/index.html"},
        {"Quillory.chm", false, true, "zh/index.html"},
        {"Quillory.chm", true, true, "Quillory.chm"},
        // Pages not installed: the compiled file is still the best there is.
        {"Quillory.chm", false, false, "Quillory.chm"},
    };
    // Each case gets its own numbered subfolder, so files made by an earlier case cannot decide a
    // later one. For example, the second case uses shipped/1 with Quillory.chm and both page sets;
    // with no viewer it expects shipped/1/zh/index.html.
    int n = 0;
    for (const Case& c : cases) {
        helpFolder = shipped.path() + "/" + QString::number(n++);
        Touch(helpFolder + "/" + c.file);
        if (c.pages) {
            Touch(helpFolder + "/en/index.html");
            Touch(helpFolder + "/zh/index.html");
        }
        viewerRegistered = c.viewer;
        EXPECT_TRUE(Open(c.file)) << c.file;
        EXPECT_EQ(opened, QStringList{helpFolder + "/" + c.expected})
            << c.file << " viewer " << c.viewer << " pages " << c.pages;
    }
}

// With no compiled file and no viewer, the pages of the name's language are opened rather than
// nothing.
TEST_F(HelpOpener, PagesAloneAreOpenedWhenTheCompiledFileIsMissing) {
    Touch(shipped.path() + "/en/index.html");
    viewerRegistered = false;
    EXPECT_TRUE(Open("Quillory_Help_EN.chm"));
    EXPECT_EQ(opened, QStringList{shipped.path() + "/en/index.html"});
}

// The freedesktop lookup over a home and a system folder of its own.
class DesktopHandlers : public ::testing::Test {
protected:
    static constexpr const char* kType = "application/vnd.ms-htmlhelp";

    void Write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        quillory::test::WriteBytes(path, text);
    }
    std::filesystem::path UserApps() const { return root.path() / "home/share/applications"; }
    std::filesystem::path SystemApps() const { return root.path() / "system/applications"; }
    std::filesystem::path UserConfig() const { return root.path() / "home/config"; }
    // Each call overwrites the same entry, so extra lines from an earlier call do not carry over.
    void InstallViewer(const std::string& extra = "") {
        Write(SystemApps() / "viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n" + extra);
    }
    // The cache lists id as a handler of kType.
    void CacheLists(const std::string& id) {
        Write(SystemApps() / "mimeinfo.cache",
              "[MIME Cache]\n" + std::string(kType) + "=" + id + ";\n");
    }
    bool Registered() const { return HasRegisteredApplication({QString::fromLatin1(kType)}); }

    // Members are built in declaration order, so root exists before the four XDG variables are
    // pointed into it. The lookup then searches only this tree.
    quillory::test::TempFolder root;
    quillory::test::ScopedEnvironment dataHome{"XDG_DATA_HOME",
                                               (root.path() / "home/share").string()};
    quillory::test::ScopedEnvironment dataDirs{"XDG_DATA_DIRS", (root.path() / "system").string()};
    quillory::test::ScopedEnvironment configHome{"XDG_CONFIG_HOME", UserConfig().string()};
    quillory::test::ScopedEnvironment configDirs{"XDG_CONFIG_DIRS", (root.path() / "etc").string()};
};

TEST_F(DesktopHandlers, AnInstalledEntryTheCacheAssociatesIsAViewer) {
    EXPECT_FALSE(Registered());  // a desktop with nothing at all
    CacheLists("viewer.desktop");
    EXPECT_FALSE(Registered());  // associated, but its entry is gone
    InstallViewer();
    EXPECT_TRUE(Registered());
    EXPECT_FALSE(HasRegisteredApplication({"text/x-other"}));
}

TEST_F(DesktopHandlers, EntriesThatCannotRunOrAreRemovedDoNotCount) {
    CacheLists("viewer.desktop");
    InstallViewer("Hidden=true\n");
    EXPECT_FALSE(Registered());
    // A TryExec naming a missing program hides the entry, while sh, found on the path, lets it
    // count. A Removed Associations line in the user's mimeapps.list then takes the association
    // away again.
    InstallViewer("TryExec=/nonexistent/viewer\n");
    EXPECT_FALSE(Registered());
    InstallViewer("TryExec=sh\n");
    EXPECT_TRUE(Registered());
    // The user took the association away.
    Write(UserConfig() / "mimeapps.list",
          "[Removed Associations]\n" + std::string(kType) + "=viewer.desktop;\n");
    EXPECT_FALSE(Registered());
}

TEST_F(DesktopHandlers, TheUsersOwnDefaultCountsAndSubfolderIdsResolve) {
    // An entry in a subfolder is known by its path with the slash turned into a dash. A user's
    // default application counts even with no cache at all.
    Write(UserApps() / "vendor/reader.desktop", "[Desktop Entry]\nType=Application\nExec=r\n");
    Write(UserConfig() / "mimeapps.list",
          "[Default Applications]\n" + std::string(kType) + "=vendor-reader.desktop\n");
    EXPECT_TRUE(Registered());
}

TEST_F(DesktopHandlers, ACompiledHelpFileIsKnownByItsType) {
    // The system's MIME database, with none of its applications.
    std::filesystem::create_directories(SystemApps());
    // Links the machine's real MIME database so the file's type can be recognised, while
    // applications come only from the test tree. The test needs /usr/share/mime to exist.
    std::filesystem::create_directory_symlink("/usr/share/mime", root.path() / "system/mime");
    const QString chm = QString::fromStdString((root.path() / "Quillory.chm").string());
    Touch(chm);
    EXPECT_FALSE(HasRegisteredViewer(chm));
    CacheLists("viewer.desktop");
    InstallViewer();
    EXPECT_TRUE(HasRegisteredViewer(chm));
}

TEST(CompanionFolders, BuildTreeAndInstalledLayouts) {
    QTemporaryDir prefix;
    const QString bin = prefix.path() + "/bin";
    QDir().mkpath(bin);
    // Without a share/quillory layout, UI sits beside the program and help sits beside its parent
    // folder. Once both installed folders exist, they are preferred.
    EXPECT_EQ(UiFolder(bin), bin + "/UI");
    EXPECT_EQ(HelpFolder(bin), prefix.path() + "/help");
    QDir().mkpath(prefix.path() + "/share/quillory/UI");
    QDir().mkpath(prefix.path() + "/share/quillory/help");
    EXPECT_EQ(UiFolder(bin), prefix.path() + "/share/quillory/UI");
    EXPECT_EQ(HelpFolder(bin), prefix.path() + "/share/quillory/help");
}

TEST(CompanionFolders, TheRootDataFolderIsMadeWithItsParents) {
    QTemporaryDir home;
    const QString docs = home.path() + "/a/b/Documents";
    EXPECT_EQ(RootDataFolder(docs, "/opt/q/bin"), docs + "/Quillory");
    EXPECT_TRUE(QDir(docs + "/Quillory").exists());
    // An empty documents path falls back to the program folder itself.
    EXPECT_EQ(RootDataFolder("", "/opt/q/bin"), "/opt/q/bin");
}

}  // namespace
