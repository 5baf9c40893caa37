// Where the program keeps its data and finds its companions.
#pragma once

#include <QString>

// The program file's folder, without a trailing separator.
QString ProgramFolder();

// documents + "/Quillory", created with its parents when missing; the
// program's folder when there is no documents folder (then nothing is made).
QString RootDataFolder(const QString& documentsFolder, const QString& programFolder);
// The same for this user and this program.
QString RootDataFolder();
// The user's documents folder, "" when the desktop names none.
QString DocumentsFolder();

// The login window's UI folder: <prefix>/share/quillory/UI when installed,
// else the program's folder + "/UI".
QString UiFolder(const QString& programFolder);
// Where the shipped help files are: <prefix>/share/quillory/help when
// installed, else the build tree's "help" folder.
QString HelpFolder(const QString& programFolder);
