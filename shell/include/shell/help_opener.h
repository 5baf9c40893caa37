// Opens a help file by its name: the copy in the current folder first, then
// the one shipped with the program.
#pragma once

#include <functional>

#include <QString>
#include <QUrl>

using UrlOpener = std::function<bool(const QUrl&)>;

// False when neither copy exists or the desktop has nothing to open it with;
// never waits for the viewer.
bool OpenHelpFile(const QString& fileName, const QString& helpFolder, const UrlOpener& open);
bool OpenHelpFile(const QString& fileName, const QString& helpFolder);
