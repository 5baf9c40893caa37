// The login check against a service that never answers: closing the login
// window gives the check up at once; minimising it does not.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "shell/keyloft_client.h"
#include <testing/scoped_environment.h>
#include <tidewell/tidewell.h>

namespace {

// Takes connections into its backlog and never answers them.
class SilentServer {
public:
    SilentServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_fd, 8) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
            return;
        m_nPort = ntohs(addr.sin_port);
    }
    ~SilentServer() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int Port() const { return m_nPort; }

private:
    int m_fd = -1;
    int m_nPort = 0;
};

// Tells the login callback when it is hidden, as the login window does.
class LoginWindow : public QWidget {
public:
    explicit LoginWindow(IKeyloft* pKeyloft) : m_pKeyloft(pKeyloft) {}

protected:
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        m_pKeyloft->ShowShadow(this, 0);
    }

private:
    IKeyloft* m_pKeyloft;
};

TEST(LoginCheck, MinimisingTheWindowKeepsTheCheckAndClosingEndsIt) {
    SilentServer server;
    ASSERT_NE(server.Port(), 0);
    quillory::test::ScopedEnvironment connectTo("QUILLORY_CONNECT_TO",
                                                "127.0.0.1:" + std::to_string(server.Port()));
    QTemporaryDir folder;
    ISyncDataSet* dataSet = GetSyncDataSet(folder.path().toStdU16String().c_str());
    ASSERT_NE(dataSet, nullptr);
    CKeyloft keyloft;
    bool accepted = false;
    keyloft.Bind(dataSet, [&](const std::u16string&, const std::u16string&) { accepted = true; });
    LoginWindow window(&keyloft);
    window.show();

    bool checkingWhileMinimised = false;
    QTimer::singleShot(100, &window, [&] { window.setWindowState(Qt::WindowMinimized); });
    QTimer::singleShot(700, &window, [&] {
        checkingWhileMinimised = keyloft.IsChecking();
        window.hide();  // the window closes: the check is given up
    });
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(keyloft.OnLogin(u"ann", u"pw"), 1);
    EXPECT_TRUE(checkingWhileMinimised);
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_FALSE(accepted);
    dataSet->Release();
}

}  // namespace
