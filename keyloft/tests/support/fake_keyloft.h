// A fake of the program's IKeyloft: records every call; OnLogin answers
// through a hook (refusing by default) so a test can act while it "runs".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "keyloft/keyloft.h"

class QWidget;

class FakeKeyloft final : public IKeyloft {
public:
    struct Login {
        std::u16string account;
        std::u16string password;
    };
    struct Shadow {
        QWidget* window;
        int show;
    };

    int OnLogin(const char16_t* pszAccount, const char16_t* pszPassword) override;
    const char16_t* GetSkinFile() override { return u"UISkin1.xml"; }
    const char16_t* GetClassName() override { return u"CKeyloft"; }
    int ShowShadow(QWidget* pLoginWindow, int bShow) override;
    int GetReserved() override { return 0; }

    // Runs inside OnLogin and gives its answer; refuses when unset.
    std::function<int(const Login&)> answer;
    std::vector<Login> logins;
    std::vector<Shadow> shadows;
};
