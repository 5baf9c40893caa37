#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/data_folder.h"
#include "shell/help_opener.h"

namespace {

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ITSF");
}

class HelpOpener : public ::testing::Test {
protected:
    void SetUp() override {
        saved = QDir::currentPath();
        QDir().mkpath(current.path());
        QDir::setCurrent(current.path());
    }
    void TearDown() override { QDir::setCurrent(saved); }
    bool Open(const QString& name) {
        opened.clear();
        return OpenHelpFile(name, shipped.path(), [this](const QUrl& url) {
            opened.push_back(url.toLocalFile());
            return openResult;
        });
    }

    QString saved;
    QTemporaryDir current;
    QTemporaryDir shipped;
    QStringList opened;
    bool openResult = true;
};

TEST_F(HelpOpener, TheCurrentFolderFirstThenTheShippedCopy) {
    EXPECT_FALSE(Open("Quillory.chm"));  // neither copy: nothing is asked of the desktop
    EXPECT_TRUE(opened.isEmpty());

    Touch(shipped.path() + "/Quillory.chm");
    EXPECT_TRUE(Open("Quillory.chm"));
    EXPECT_EQ(opened, QStringList{shipped.path() + "/Quillory.chm"});

    Touch(current.path() + "/Quillory.chm");
    EXPECT_TRUE(Open("Quillory.chm"));
    EXPECT_EQ(opened, QStringList{QDir(current.path()).absoluteFilePath("Quillory.chm")});
}

TEST_F(HelpOpener, ADesktopWithoutAViewerIsAnAnswerNotAHang) {
    Touch(shipped.path() + "/Quillory_Help_EN.chm");
    openResult = false;
    EXPECT_FALSE(Open("Quillory_Help_EN.chm"));
    EXPECT_EQ(opened.size(), 1);
}

TEST(CompanionFolders, BuildTreeAndInstalledLayouts) {
    QTemporaryDir prefix;
    const QString bin = prefix.path() + "/bin";
    QDir().mkpath(bin);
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
    EXPECT_EQ(RootDataFolder("", "/opt/q/bin"), "/opt/q/bin");
}

}  // namespace
