/*
 * Records each OnLogin and ShowShadow call, with null strings kept as empty; OnLogin answers
 * through the test's hook or refuses with 1.
 */
#include "fake_keyloft.h"

int FakeKeyloft::OnLogin(const char16_t* pszAccount, const char16_t* pszPassword) {
    logins.push_back(
        {pszAccount != nullptr ? pszAccount : u"", pszPassword != nullptr ? pszPassword : u""});
    return answer ? answer(logins.back()) : 1;
}

int FakeKeyloft::ShowShadow(QWidget* pLoginWindow, int bShow) {
    shadows.push_back({pLoginWindow, bShow});
    return bShow;
}
