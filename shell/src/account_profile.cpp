#include "shell/account_profile.h"

#include <QFile>

#include <common/profile_file.h>

namespace {

void AppendUnits(std::string& bytes, const std::u16string& text) {
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
}

// Units from `index` up to the next zero unit or the end.
std::u16string ReadUnits(const std::string& bytes, std::size_t& index) {
    std::u16string text;
    while (index + 1 < bytes.size()) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[index]) |
                                                static_cast<unsigned char>(bytes[index + 1]) << 8);
        index += 2;
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

}  // namespace

std::string EncodeProfile(const AccountCredentials& account) {
    std::string bytes;
    bytes.reserve(2 * (account.strAccount.size() + 1 + account.strPassword.size()));
    AppendUnits(bytes, account.strAccount);
    bytes.append(2, '\0');
    AppendUnits(bytes, account.strPassword);
    return bytes;
}

AccountCredentials DecodeProfile(const std::string& fileBytes) {
    // As read into n + 3 zeroed bytes: a lone last byte still makes a unit.
    std::string bytes = fileBytes;
    bytes.append(3, '\0');
    std::size_t index = 0;
    AccountCredentials account;
    account.strAccount = ReadUnits(bytes, index);
    account.strPassword = ReadUnits(bytes, index);
    return account;
}

QString CAccountProfile::Path() const {
    return m_strRootFolder + u'/' + QLatin1String(kProfileFileName);
}

std::optional<AccountCredentials> CAccountProfile::Read() const {
    // A write killed before its rename leaves a copy of the password beside
    // the file; it is no one's and goes.
    quillory::common::RemoveReplacementLeftovers(Path().toStdString());
    const std::optional<std::string> bytes =
        quillory::common::ReadProfileFile(Path().toStdString());
    if (!bytes) return std::nullopt;
    return DecodeProfile(*bytes);
}

bool CAccountProfile::Write(const AccountCredentials& account, QString* pstrError) const {
    // The temporary is made with mode 0600, so the renamed file is the owner's alone.
    std::string error;
    const bool written =
        quillory::common::ReplaceProfileFile(Path().toStdString(), EncodeProfile(account), &error);
    if (!written && pstrError != nullptr) *pstrError = QString::fromStdString(error);
    return written;
}

bool CAccountProfile::Delete(QString* pstrError) const {
    quillory::common::RemoveReplacementLeftovers(Path().toStdString());
    QFile file(Path());
    if (!file.exists() || file.remove()) return true;
    if (pstrError != nullptr) *pstrError = Path() + QStringLiteral(": ") + file.errorString();
    return false;
}
