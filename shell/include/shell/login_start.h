// CLoginStart: whether the desktop starts the program when the user logs in,
// through the desktop entry "quillory.desktop" in the user's autostart folder.
#pragma once

#include <QString>

class CLoginStart {
public:
    // "$XDG_CONFIG_HOME/autostart/quillory.desktop" (~/.config when the variable is unset).
    static QString DefaultPath();

    // strProgramFile: the installed program the entry starts.
    explicit CLoginStart(QString strProgramFile, QString strPath = DefaultPath());

    const QString& Path() const { return m_strPath; }
    // The entry is there and not hidden (a desktop's settings may hide it instead of removing it).
    bool IsEnabled() const;
    // Writes or removes the entry. False, with Error() saying why, when that failed.
    bool SetEnabled(bool bEnabled);
    const QString& Error() const { return m_strError; }
    // The entry's text.
    QString DesktopEntry() const;
    // The program file as one argument of an Exec line.
    static QString ExecArgument(const QString& strProgramFile);

private:
    QString m_strProgramFile;
    QString m_strPath;
    QString m_strError;
};
