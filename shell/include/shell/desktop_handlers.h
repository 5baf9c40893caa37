// Whether the desktop has a program for a kind of file, as the freedesktop MIME
// database and the applications' associations say. Nothing is started.
#pragma once

#include <QString>
#include <QStringList>

// True when an installed, visible desktop entry is associated with one of the
// MIME types (user and system mimeapps.list, then each mimeinfo.cache), and no
// more important list removes it.
bool HasRegisteredApplication(const QStringList& mimeTypes);

// The same for the type of the file at this path (its name and contents decide).
bool HasRegisteredViewer(const QString& filePath);
