/*
 * Opens a help document. It prefers the compiled file, looked for in the current folder and then
 * in the help folder, when the desktop has a viewer for it. Otherwise it opens the bundled HTML
 * index, and as a last resort the compiled file anyway.
 */
#include "shell/help_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "shell/desktop_handlers.h"

QString HelpPagesIndex(const QString& fileName, const QString& helpFolder) {
    // "Quillory.chm" maps to helpFolder/zh/index.html; any other name maps to the en pages.
    const QString language =
        fileName == u"Quillory.chm" ? QStringLiteral("zh") : QStringLiteral("en");
    return QDir(helpFolder).filePath(language + QStringLiteral("/index.html"));
}

bool OpenHelpFile(const QString& fileName, const QString& helpFolder, const UrlOpener& open,
                  const ViewerLookup& hasViewer) {
    QString compiled;
    for (const QString& path : {QDir::current().absoluteFilePath(fileName),
                                QDir(helpFolder).absoluteFilePath(fileName)}) {
        if (QFileInfo(path).isFile()) {
            compiled = path;
            break;
        }
    }
    if (!compiled.isEmpty() && hasViewer(compiled)) return open(QUrl::fromLocalFile(compiled));
    // Without a viewer the desktop would hand the archive to whatever takes any file.
    const QString pages = HelpPagesIndex(fileName, helpFolder);
    if (QFileInfo(pages).isFile()) return open(QUrl::fromLocalFile(pages));
    // False when neither the compiled file nor the pages exist, or when the open call fails.
    return !compiled.isEmpty() && open(QUrl::fromLocalFile(compiled));
}

bool OpenHelpFile(const QString& fileName, const QString& helpFolder) {
    // Binds the real desktop opener and viewer lookup; the other overload takes both as
    // parameters.
    return OpenHelpFile(fileName, helpFolder, &QDesktopServices::openUrl, &HasRegisteredViewer);
}
