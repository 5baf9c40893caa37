// The remembered account: "Userprofile.cfg" in the root data folder holds the
// account id and the password as UTF-16LE code units, two zero bytes
// between them, nothing else.
#pragma once

#include <optional>
#include <string>

#include <QString>

inline constexpr const char* kProfileFileName = "Userprofile.cfg";

struct AccountCredentials {
    std::u16string strAccount;
    std::u16string strPassword;
    bool operator==(const AccountCredentials&) const = default;
};

// The file's bytes for an account.
std::string EncodeProfile(const AccountCredentials& account);
// What a file's bytes read as: the id up to the first zero unit, the
// password up to the next; an odd last byte or a missing separator still reads.
AccountCredentials DecodeProfile(const std::string& bytes);

class CAccountProfile {
public:
    explicit CAccountProfile(QString strRootFolder) : m_strRootFolder(std::move(strRootFolder)) {}

    QString Path() const;
    // Nothing when the file cannot be opened.
    std::optional<AccountCredentials> Read() const;
    // Replaces the file whole (a temporary beside it renamed over it), readable
    // by its owner only. False when it could not be written; the old file then
    // stays as it was and pstrError, when given, says why.
    bool Write(const AccountCredentials& account, QString* pstrError = nullptr) const;
    // A missing file is no failure; pstrError, when given, says why it failed.
    bool Delete(QString* pstrError = nullptr) const;

private:
    QString m_strRootFolder;
};
