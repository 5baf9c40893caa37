#include "shell/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Installed as <prefix>/bin/quillory: its shared files sit in <prefix>/share/quillory.
QString InstalledShareFolder(const QString& programFolder) {
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/quillory"));
}

QString CompanionFolder(const QString& programFolder, const QString& name,
                        const QString& buildTreeFolder) {
    const QString installed = InstalledShareFolder(programFolder) + u'/' + name;
    if (QFileInfo(installed).isDir()) return installed;
    return buildTreeFolder;
}

}  // namespace

QString ProgramFolder() {
    const QString path = QCoreApplication::applicationDirPath();
    return path.isEmpty() ? QDir::currentPath() : path;
}

QString DocumentsFolder() {
    // Qt answers $HOME/Documents even where the desktop names no such folder;
    // without a home there is nowhere to put it.
    if (QDir::homePath() == QDir::rootPath()) return {};
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString RootDataFolder(const QString& documentsFolder, const QString& programFolder) {
    if (documentsFolder.isEmpty()) return programFolder;
    const QString root = QDir::cleanPath(documentsFolder + QStringLiteral("/Quillory"));
    QDir().mkpath(root);
    return root;
}

QString RootDataFolder() { return RootDataFolder(DocumentsFolder(), ProgramFolder()); }

QString UiFolder(const QString& programFolder) {
    return CompanionFolder(programFolder, QStringLiteral("UI"),
                           programFolder + QStringLiteral("/UI"));
}

QString HelpFolder(const QString& programFolder) {
    // A build tree keeps the program in <build>/shell and the help in <build>/help.
    return CompanionFolder(programFolder, QStringLiteral("help"),
                           QDir::cleanPath(programFolder + QStringLiteral("/../help")));
}
