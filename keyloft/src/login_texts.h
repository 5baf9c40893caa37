// The login window's texts in the language its skin archive names.
#pragma once

#include <QString>

class CLoginTexts {
public:
    // "1028.zip": Traditional Chinese; "2052.zip": Simplified Chinese;
    // anything else (also none): English.
    static CLoginTexts ForArchive(const char16_t* pszArchiveName);
    static CLoginTexts ForLanguage(int nLanguage);

    int m_nLanguage = 1033;
    QString m_strTitle;
    QString m_strAccount;
    QString m_strPassword;
    QString m_strSignIn;
    QString m_strSignInTip;
    QString m_strCloseTip;
    QString m_strChecking;
    QString m_strRefused;
    QString m_strUnreachable;
    QString m_strCertificate;
    QString m_strServiceError;
    QString m_strNoAccount;
    QString m_strNoPassword;
};
