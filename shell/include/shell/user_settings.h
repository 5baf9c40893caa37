// CUserSettings: the user's choices about the program itself, not about the
// account (whether syncing is paused), in a small file under the desktop's
// config folder. The designed data folder files stay as they are.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QString>

class CUserSettings {
public:
    // "$XDG_CONFIG_HOME/quillory/settings.conf" (~/.config when the variable is unset).
    static QString DefaultPath();

    // Reads the file; a missing or unreadable one means every choice at its default.
    explicit CUserSettings(QString strPath = DefaultPath());

    const QString& Path() const { return m_strPath; }
    bool Paused() const;
    // Replaces the file as a whole. False, with Error() saying why, when it could not be
    // written; the choice still holds for this run.
    bool SetPaused(bool bPaused);
    const QString& Error() const { return m_strError; }

private:
    std::string Value(const std::string& key) const;
    bool SetValue(const std::string& key, const std::string& value);

    QString m_strPath;
    // "key=value" lines in the file's order; keys this version does not know are kept.
    std::vector<std::pair<std::string, std::string>> m_vecEntries;
    QString m_strError;
};
