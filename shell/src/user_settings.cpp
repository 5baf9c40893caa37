/*
 * Keeps a flat key=value settings file in memory. The constructor reads the file once into an
 * ordered list of pairs, Value and Paused read from that list, and SetValue changes the list and
 * then rewrites the whole file from it. Lines with no '=' or with an empty key are dropped at
 * load, so they are gone after the next write. A key that appears twice stays as two entries: the
 * last one wins on read, and every one is updated on write. The reason the last write failed is
 * kept in m_strError.
 */
#include "shell/user_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <common/profile_file.h>

namespace {

constexpr const char* kPaused = "paused";

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF line ends parse too;
// for example " a b\r" gives "a b", and a string made only of these characters gives an empty
// string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

QString CUserSettings::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quillory/settings.conf");
}

CUserSettings::CUserSettings(QString strPath) : m_strPath(std::move(strPath)) {
    const auto bytes = quillory::common::ReadProfileFile(m_strPath.toStdString());
    if (!bytes) return;
    std::size_t start = 0;
    // A last line with no newline still counts: end falls back to the size, and start = end + 1
    // then passes the size, which ends the loop.
    while (start < bytes->size()) {
        std::size_t end = bytes->find('\n', start);
        if (end == std::string::npos) end = bytes->size();
        const std::string line = bytes->substr(start, end - start);
        start = end + 1;
        // Only the first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, equals));
        if (!key.empty()) m_vecEntries.emplace_back(key, Trimmed(line.substr(equals + 1)));
    }
}

std::string CUserSettings::Value(const std::string& key) const {
    // The last line of a key wins, as a person editing the file would expect.
    std::string value;
    for (const auto& [k, v] : m_vecEntries)
        if (k == key) value = v;
    return value;
}

// Only the exact text "true" means paused; a missing key reads as empty and so as not paused.
bool CUserSettings::Paused() const { return Value(kPaused) == "true"; }

bool CUserSettings::SetPaused(bool bPaused) {
    return SetValue(kPaused, bPaused ? "true" : "false");
}

bool CUserSettings::SetValue(const std::string& key, const std::string& value) {
    bool bFound = false;
    // Every line holding the key is overwritten, not just the last one; a new key is appended at
    // the end.
    for (auto& [k, v] : m_vecEntries) {
        if (k != key) continue;
        v = value;
        bFound = true;
    }
    if (!bFound) m_vecEntries.emplace_back(key, value);

    std::string bytes;
    for (const auto& [k, v] : m_vecEntries) bytes += k + "=" + v + "\n";
    // Cleared first, so a successful write leaves no error behind. The list already holds the new
    // value, so Value returns it even when one of the steps below fails.
    m_strError.clear();
    const QString folder = QFileInfo(m_strPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_strError = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    std::string error;
    if (!quillory::common::ReplaceProfileFile(m_strPath.toStdString(), bytes, &error)) {
        m_strError = QString::fromStdString(error);
        return false;
    }
    return true;
}
