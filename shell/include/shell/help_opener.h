// Opens a help file by its name: the copy in the current folder first, then
// the one shipped with the program. A desktop without a viewer for compiled
// help gets the same pages as HTML in its browser instead.
#pragma once

#include <functional>

#include <QString>
#include <QUrl>

using UrlOpener = std::function<bool(const QUrl&)>;
// Whether the desktop has a program registered for the file at this path.
using ViewerLookup = std::function<bool(const QString& filePath)>;

// The first page of the HTML copy of a compiled help file ("Quillory.chm" is
// Chinese, every other one English): <helpFolder>/<zh|en>/index.html.
QString HelpPagesIndex(const QString& fileName, const QString& helpFolder);

// The compiled file where a viewer for it is registered, else its HTML pages
// when they are installed, else the compiled file all the same. False when
// nothing is there or the desktop has nothing to open it with; never waits
// for the viewer.
bool OpenHelpFile(const QString& fileName, const QString& helpFolder, const UrlOpener& open,
                  const ViewerLookup& hasViewer);
bool OpenHelpFile(const QString& fileName, const QString& helpFolder);
