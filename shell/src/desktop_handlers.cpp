/*
 * Decides whether the desktop has a usable application registered for a file's MIME type. It reads
 * the mimeapps.list and mimeinfo.cache key files in order of precedence and honours the ids that
 * earlier lists remove. An id counts only when its desktop entry exists, is not hidden, and its
 * TryExec resolves.
 */
#include "shell/desktop_handlers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace {

using KeyFileGroup = QHash<QString, QStringList>;

// The groups of a desktop-style key file; values are ';'-separated lists.
QHash<QString, KeyFileGroup> ReadKeyFile(const QString& path) {
    QHash<QString, KeyFileGroup> groups;
    QFile file(path);
    // An unreadable or missing file yields no groups, so that list simply contributes nothing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
    QTextStream in(&file);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Each later key is filed under this group. Lines before any header are dropped by the
            // check below.
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines that have no '=' or have an empty key. A repeated key in a group replaces
        // the earlier value.
        if (equals <= 0 || group.isEmpty()) continue;
        // For example "a.desktop; b.desktop;" gives ["a.desktop", "b.desktop"].
        QStringList values = line.mid(equals + 1).trimmed().split(u';', Qt::SkipEmptyParts);
        for (QString& value : values) value = value.trimmed();
        groups[group][line.left(equals).trimmed()] = values;
    }
    return groups;
}

// A desktop id names applications/<id>, where a '-' may stand for a subfolder.
QString FindDesktopEntry(const QString& desktopId, const QStringList& applicationFolders) {
    // Folders are tried in the given order, and the first file found wins.
    for (const QString& folder : applicationFolders) {
        QString relative = desktopId;
        // Dashes become slashes one at a time from the left, and each one stays replaced. So
        // "a-b-c.desktop" tries a-b-c.desktop, then a/b-c.desktop, then a/b/c.desktop, but never
        // a-b/c.desktop.
        for (qsizetype dash = -1;;) {
            const QString path = QDir(folder).filePath(relative);
            if (QFileInfo(path).isFile()) return path;
            dash = desktopId.indexOf(u'-', dash + 1);
            if (dash < 0) break;
            relative[dash] = u'/';
        }
    }
    return {};
}

// Installed and usable: the first entry of that id is not hidden and its TryExec is there.
bool IsUsableEntry(const QString& desktopId, const QStringList& applicationFolders) {
    const QString path = FindDesktopEntry(desktopId, applicationFolders);
    if (path.isEmpty()) return false;
    const KeyFileGroup entry = ReadKeyFile(path).value(QStringLiteral("Desktop Entry"));
    // Only the first listed value is compared.
    if (entry.value(QStringLiteral("Hidden")).value(0) == u"true") return false;
    const QString tryExec = entry.value(QStringLiteral("TryExec")).value(0);
    if (tryExec.isEmpty()) return true;
    // An absolute TryExec must be executable; a bare name is searched for on PATH.
    return QFileInfo(tryExec).isAbsolute() ? QFileInfo(tryExec).isExecutable()
                                           : !QStandardPaths::findExecutable(tryExec).isEmpty();
}

}  // namespace

bool HasRegisteredApplication(const QStringList& mimeTypes) {
    const QStringList applicationFolders =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // Most important first: the user's and the system's configuration, then each
    // applications folder's own list followed by its cache.
    QStringList lists;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    for (const QString& folder : applicationFolders)
        lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"))
              << QDir(folder).filePath(QStringLiteral("mimeinfo.cache"));

    // The set holds ids alone, not pairs of type and id. An id removed for any type is therefore
    // skipped for every type and list checked after it.
    QSet<QString> removed;
    for (const QString& list : lists) {
        const auto groups = ReadKeyFile(list);
        for (const QString& type : mimeTypes) {
            // Within one list, defaults come before added associations and then the cache. The
            // first usable id ends the search.
            for (const char* name : {"Default Applications", "Added Associations", "MIME Cache"}) {
                for (const QString& id : groups.value(QLatin1String(name)).value(type)) {
                    if (!removed.contains(id) && IsUsableEntry(id, applicationFolders)) return true;
                }
            }
            // Removals are recorded after this list's own groups for the type have been checked.
            // They affect later lists and later types, not what was just accepted.
            for (const QString& id :
                 groups.value(QStringLiteral("Removed Associations")).value(type))
                removed.insert(id);
        }
    }
    return false;
}

bool HasRegisteredViewer(const QString& filePath) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath);
    // An unknown or default type (application/octet-stream) is treated as having no viewer.
    if (!type.isValid() || type.isDefault()) return false;
    // Aliases are included, so a list that names the type by an alias still counts.
    return HasRegisteredApplication(QStringList{type.name()} + type.aliases());
}
