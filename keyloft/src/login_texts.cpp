/*
 * Maps the skin archive name to a language code and fills every window text for that language. The
 * archive is only compared by its name.
 */
#include "login_texts.h"

CLoginTexts CLoginTexts::ForArchive(const char16_t* pszArchiveName) {
    // A null name matches neither archive and so picks English.
    const QString name = pszArchiveName != nullptr ? QString::fromUtf16(pszArchiveName) : QString();
    // The match is exact and case-sensitive: "1028.ZIP" or a path such as "ui/1028.zip" falls
    // through to English.
    if (name == QLatin1String("1028.zip")) return ForLanguage(1028);
    if (name == QLatin1String("2052.zip")) return ForLanguage(2052);
    return ForLanguage(1033);
}

// Any code other than 1028 or 2052 gives the English texts with m_nLanguage set to 1033, so the
// field names the language that was actually used.
CLoginTexts CLoginTexts::ForLanguage(int nLanguage) {
    CLoginTexts t;
    switch (nLanguage) {
        case 1028:
            t.m_nLanguage = 1028;
            t.m_strTitle = QStringLiteral(u"登入 Quillory");
            t.m_strAccount = QStringLiteral(u"帳號");
            t.m_strPassword = QStringLiteral(u"密碼");
            t.m_strSignIn = QStringLiteral(u"登入");
            t.m_strSignInTip = QStringLiteral(u"以這個帳號登入");
            t.m_strCloseTip = QStringLiteral(u"關閉");
            t.m_strChecking = QStringLiteral(u"正在登入…");
            // CLoginFrm::RefusalText shows this text for refusal 1, and the next three texts for
            // refusals 2, 3 and 4.
            t.m_strRefused = QStringLiteral(u"帳號或密碼不正確。");
            t.m_strUnreachable = QStringLiteral(u"無法連線到服務，請檢查網路後重試。");
            t.m_strCertificate = QStringLiteral(u"服務的憑證不受信任，未送出密碼。");
            t.m_strServiceError = QStringLiteral(u"服務傳回錯誤，請稍後重試。");
            // These two hints show when Submit returns NoAccount or NoPassword, before OnLogin is
            // called.
            t.m_strNoAccount = QStringLiteral(u"請輸入帳號。");
            t.m_strNoPassword = QStringLiteral(u"請輸入密碼。");
            break;
        case 2052:
            t.m_nLanguage = 2052;
            t.m_strTitle = QStringLiteral(u"登录 Quillory");
            t.m_strAccount = QStringLiteral(u"账号");
            t.m_strPassword = QStringLiteral(u"密码");
            t.m_strSignIn = QStringLiteral(u"登录");
            t.m_strSignInTip = QStringLiteral(u"用这个账号登录");
            t.m_strCloseTip = QStringLiteral(u"关闭");
            t.m_strChecking = QStringLiteral(u"正在登录…");
            t.m_strRefused = QStringLiteral(u"账号或密码不正确。");
            t.m_strUnreachable = QStringLiteral(u"无法连接到服务，请检查网络后重试。");
            t.m_strCertificate = QStringLiteral(u"服务的证书不受信任，未发送密码。");
            t.m_strServiceError = QStringLiteral(u"服务返回错误，请稍后重试。");
            t.m_strNoAccount = QStringLiteral(u"请输入账号。");
            t.m_strNoPassword = QStringLiteral(u"请输入密码。");
            break;
        default:
            t.m_nLanguage = 1033;
            // The English set is also the fallback, so every text field is filled whatever code
            // arrives.
            t.m_strTitle = QStringLiteral(u"Sign in to Quillory");
            t.m_strAccount = QStringLiteral(u"Account");
            t.m_strPassword = QStringLiteral(u"Password");
            t.m_strSignIn = QStringLiteral(u"Sign in");
            t.m_strSignInTip = QStringLiteral(u"Sign in with this account");
            t.m_strCloseTip = QStringLiteral(u"Close");
            t.m_strChecking = QStringLiteral(u"Signing in…");
            t.m_strRefused = QStringLiteral(u"The account or password is incorrect.");
            t.m_strUnreachable =
                QStringLiteral(u"The service cannot be reached. Check the network and try again.");
            t.m_strCertificate = QStringLiteral(
                u"The service's certificate is not trusted; the password was not sent.");
            t.m_strServiceError =
                QStringLiteral(u"The service answered with an error. Try again later.");
            t.m_strNoAccount = QStringLiteral(u"Please enter your account.");
            t.m_strNoPassword = QStringLiteral(u"Please enter your password.");
            break;
    }
    return t;
}
