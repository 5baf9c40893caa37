/*
 * Turns starting at login on and off through a desktop entry in the user's autostart folder. It
 * counts as enabled when that file is readable and carries neither disabling key. Enabling writes
 * the whole entry afresh with a quoted Exec line, and disabling removes the file. Each change
 * leaves its failure text in m_strError.
 */
#include "shell/login_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <common/profile_file.h>

QString CLoginStart::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/quillory.desktop");
}

CLoginStart::CLoginStart(QString strProgramFile, QString strPath)
    : m_strProgramFile(std::move(strProgramFile)), m_strPath(std::move(strPath)) {}

bool CLoginStart::IsEnabled() const {
    // A missing or unreadable file reads as disabled.
    const auto bytes = quillory::common::ReadProfileFile(m_strPath.toStdString());
    if (!bytes) return false;
    for (const QString& line : QString::fromUtf8(*bytes).split(QLatin1Char('\n'))) {
        // Lines are matched exactly after trimming, so a disabling key written with spaces around
        // '=' does not match.
        const QString trimmed = line.trimmed();
        if (trimmed == QLatin1String("Hidden=true") ||
            trimmed == QLatin1String("X-GNOME-Autostart-enabled=false"))
            return false;
    }
    return true;
}

QString CLoginStart::ExecArgument(const QString& strProgramFile) {
    // Quoted only when needed; inside quotes ", `, $ and \ take a backslash. Then the
    // key's own escapes: a backslash doubled and a percent sign doubled.
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // "/opt/a b/quillory" is wrapped in double quotes because of its space. "/opt/100%/q" has no
    // reserved character and stays unquoted, becoming /opt/100%%/q.
    bool bQuote = false;
    for (const QChar c : strProgramFile)
        if (kReserved.contains(c)) bQuote = true;
    QString arg = strProgramFile;
    if (bQuote) {
        QString quoted;
        for (const QChar c : strProgramFile) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        arg = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // This runs after quoting, so the backslashes quoting added are doubled too: "$" becomes \$
    // and then \\$.
    arg.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    arg.replace(QLatin1String("%"), QLatin1String("%%"));
    return arg;
}

QString CLoginStart::DesktopEntry() const {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Quillory\n"
               "Comment=Keeps a local copy of the pictures, text clips and voice recordings in "
               "your cloud account's Quillory folder\n"
               "Exec=%1\n"
               "Icon=quillory\n"
               "Terminal=false\n"
               "NoDisplay=true\n"
               "StartupNotify=false\n")
        .arg(ExecArgument(m_strProgramFile));
}

bool CLoginStart::SetEnabled(bool bEnabled) {
    m_strError.clear();
    if (!bEnabled) {
        // isSymLink catches a link whose target is gone, which exists() reports as absent. Only
        // when there is neither does disabling succeed at once.
        if (!QFileInfo::exists(m_strPath) && !QFileInfo(m_strPath).isSymLink()) return true;
        QFile file(m_strPath);
        if (file.remove()) return true;
        m_strError = QStringLiteral("cannot remove %1: %2").arg(m_strPath, file.errorString());
        return false;
    }
    const QString folder = QFileInfo(m_strPath).absolutePath();
    // The autostart folder may not exist yet on a fresh account.
    if (!QDir().mkpath(folder)) {
        m_strError = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    std::string error;
    // The file is replaced as a whole; no earlier content is kept.
    if (!quillory::common::ReplaceProfileFile(m_strPath.toStdString(), DesktopEntry().toStdString(),
                                              &error)) {
        m_strError = QString::fromStdString(error);
        return false;
    }
    return true;
}
