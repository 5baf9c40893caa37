#include "shell/help_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

bool OpenHelpFile(const QString& fileName, const QString& helpFolder, const UrlOpener& open) {
    for (const QString& path : {QDir::current().absoluteFilePath(fileName),
                                QDir(helpFolder).absoluteFilePath(fileName)}) {
        if (QFileInfo(path).isFile()) return open(QUrl::fromLocalFile(path));
    }
    return false;
}

bool OpenHelpFile(const QString& fileName, const QString& helpFolder) {
    return OpenHelpFile(fileName, helpFolder, &QDesktopServices::openUrl);
}
