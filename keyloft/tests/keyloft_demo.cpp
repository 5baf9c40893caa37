// keyloft-demo [archive name]: shows the login window through libkeyloft.so
// with a stand-in for the program that keeps the login shadow (267) behind
// it, takes a second and a half to check, and refuses the password "bad"
// (and any account "bad"). Prints the calls and the result.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "keyloft/keyloft.h"
#include <skin/shadow.h>

namespace {

class DemoKeyloft final : public IKeyloft {
public:
    int OnLogin(const char16_t* pszAccount, const char16_t* pszPassword) override {
        std::printf("OnLogin(%s, %zu characters)\n", qPrintable(QString::fromUtf16(pszAccount)),
                    std::u16string(pszPassword).size());
        std::fflush(stdout);
        // Like the program: the check runs elsewhere while the loop turns.
        QEventLoop loop;
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
        return std::u16string(pszPassword) == u"bad" || std::u16string(pszAccount) == u"bad" ? 1
                                                                                             : 0;
    }
    const char16_t* GetSkinFile() override { return u"UISkin1.xml"; }
    const char16_t* GetClassName() override { return u"CKeyloft"; }
    int ShowShadow(QWidget* pLoginWindow, int bShow) override {
        const QRect r = pLoginWindow->geometry();
        std::printf("ShowShadow(%d,%d %dx%d, %d)\n", r.x(), r.y(), r.width(), r.height(), bShow);
        std::fflush(stdout);
        if (!bShow) {
            m_shadow.hide();
            return 0;
        }
        m_shadow.move(r.x() - 11, r.y() - 8);
        m_shadow.Painter().Render(false, 100);
        if (!m_shadow.isVisible()) m_shadow.show();
        m_shadow.stackUnder(pLoginWindow);
        return 1;
    }
    int GetReserved() override { return 0; }

    DemoKeyloft() { m_shadow.Painter().LoadBackground(267); }

private:
    CShadowDlg m_shadow;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString archive = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1033.zip");
    DemoKeyloft keyloft;
    const std::u16string name = archive.toStdU16String();
    const int result = CreateLoginFrm(u"UI", name.c_str(), &keyloft);
    std::printf("CreateLoginFrm returned %d\n", result);
    std::fflush(stdout);
    return result != 0 ? 0 : 1;
}
