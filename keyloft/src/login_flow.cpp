/*
 * Turns one credential check through the program's OnLogin into an outcome for the window. The
 * busy, gave-up and finished flags stop a second check from starting, and they let a give-up
 * during a check end the window only after OnLogin returns.
 */
#include "login_flow.h"

CLoginFlow::Outcome CLoginFlow::Submit(const std::u16string& strAccount,
                                       const std::u16string& strPassword,
                                       const std::function<void()>& beforeCheck) {
    if (m_bBusy || m_bFinished || m_bGaveUp) return Outcome::Ignored;
    if (strAccount.empty()) return Outcome::NoAccount;
    if (strPassword.empty()) return Outcome::NoPassword;

    m_bBusy = true;
    if (beforeCheck) beforeCheck();
    // Copies: the window may change its fields while OnLogin keeps events flowing.
    const std::u16string account = strAccount;
    const std::u16string password = strPassword;
    const int refused =
        m_pKeyloft != nullptr ? m_pKeyloft->OnLogin(account.c_str(), password.c_str()) : 1;
    m_bBusy = false;

    if (refused == 0) {
        m_nResult = 1;
        m_bFinished = true;
        return Outcome::Accepted;
    }
    if (m_bGaveUp) {
        m_bFinished = true;
        return Outcome::Abandoned;
    }
    // Unknown codes count as refused credentials: 7 or -1 become 1, while 3 stays 3.
    m_nRefusal = refused >= 2 && refused <= 4 ? refused : 1;
    return Outcome::Refused;
}

void CLoginFlow::GiveUp() {
    m_bGaveUp = true;
    if (!m_bBusy) m_bFinished = true;
}
