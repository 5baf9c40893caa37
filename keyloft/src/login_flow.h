// The login window's state, without the window: whether a check may start,
// the busy flag that keeps a second one from starting while the program's
// OnLogin runs (it keeps the event loop turning), giving up, and the result
// CreateLoginFrm returns.
#pragma once

#include <functional>
#include <string>

#include "keyloft/keyloft.h"

class CLoginFlow {
public:
    enum class Outcome {
        NoAccount,   // nothing checked: the account is empty
        NoPassword,  // nothing checked: the password is empty
        Ignored,     // a check is running already, or the window is done
        Refused,     // OnLogin refused; the window stays (Refusal() says why)
        Accepted,    // OnLogin accepted; the window closes
        Abandoned,   // the user gave up while OnLogin ran; the window closes
    };

    explicit CLoginFlow(IKeyloft* pKeyloft) : m_pKeyloft(pKeyloft) {}

    // Checks the credentials through OnLogin. `beforeCheck` runs right before
    // OnLogin is called (the window shows that it is checking).
    Outcome Submit(const std::u16string& strAccount, const std::u16string& strPassword,
                   const std::function<void()>& beforeCheck = {});
    // The user gave up. The window is done at once unless a check runs; then it
    // is done when OnLogin returns.
    void GiveUp();

    bool IsBusy() const { return m_bBusy; }
    bool HasGivenUp() const { return m_bGaveUp; }
    bool IsFinished() const { return m_bFinished; }
    // Non-zero once OnLogin accepted the credentials, zero otherwise.
    int Result() const { return m_nResult; }
    // Why the last check was refused: 1 the credentials, 2 unreachable,
    // 3 certificate, 4 service error.
    int Refusal() const { return m_nRefusal; }

private:
    IKeyloft* m_pKeyloft;
    bool m_bBusy = false;
    bool m_bGaveUp = false;
    bool m_bFinished = false;
    int m_nResult = 0;
    int m_nRefusal = 0;
};
