// CKeyloft: what the login window calls back into. It checks the typed
// account through the start-up data set and moves the login shadow.
#pragma once

#include <functional>
#include <string>

#include <keyloft/keyloft.h>

class CShadowDlg;
class ISyncDataSet;

class CKeyloft final : public IKeyloft {
public:
    // Stores an accepted account (set account with the write flag on).
    using AcceptFn = std::function<void(const std::u16string&, const std::u16string&)>;

    CKeyloft();
    ~CKeyloft();

    // The data set the check signs in through, and what keeps an accepted
    // account; both set before the login window runs.
    void Bind(ISyncDataSet* pDataSet, AcceptFn accept);
    // The login shadow window (not owned).
    void SetShadow(CShadowDlg* pShadow) { m_pShadow = pShadow; }

    int OnLogin(const char16_t* pszAccount, const char16_t* pszPassword) override;
    const char16_t* GetSkinFile() override { return u"UISkin1.xml"; }
    const char16_t* GetClassName() override { return u"CKeyloft"; }
    int ShowShadow(QWidget* pLoginWindow, int bShow) override;
    int GetReserved() override { return 0; }

    bool IsChecking() const { return m_bChecking; }
    // OnLogin's answer for a failed sign-in of a TidewellFailureKind.
    static int RefusalFor(int nFailureKind);

private:
    ISyncDataSet* m_pDataSet = nullptr;
    AcceptFn m_accept;
    CShadowDlg* m_pShadow = nullptr;
    bool m_bChecking = false;
};
