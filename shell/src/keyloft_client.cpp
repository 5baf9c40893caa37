#include "shell/keyloft_client.h"

#include <atomic>
#include <thread>

#include <QEventLoop>
#include <QMetaObject>
#include <QWidget>

#include "skin/shadow.h"
#include "skin/window_order.h"
#include <tidewell/tidewell.h>

int CKeyloft::RefusalFor(int nFailureKind) {
    switch (nFailureKind) {
        case kTidewellUnreachable:
            return 2;
        case kTidewellCertificateUntrusted:
            return 3;
        case kTidewellServiceError:
        case kTidewellLocalError:
            return 4;
        default:
            return 1;
    }
}

CKeyloft::CKeyloft() = default;
CKeyloft::~CKeyloft() = default;

void CKeyloft::Bind(ISyncDataSet* pDataSet, AcceptFn accept) {
    m_pDataSet = pDataSet;
    m_accept = std::move(accept);
}

// The sign-in may wait for the network's time-outs; it runs on a helper
// thread while this one keeps the login window painted and answering.
int CKeyloft::OnLogin(const char16_t* pszAccount, const char16_t* pszPassword) {
    if (m_pDataSet == nullptr || m_bChecking) return 1;
    const std::u16string account = pszAccount ? pszAccount : u"";
    const std::u16string password = pszPassword ? pszPassword : u"";
    m_bChecking = true;
    std::atomic<int> signedIn{0};
    QEventLoop loop;
    std::thread check([&] {
        signedIn.store(m_pDataSet->SignIn(account.c_str(), password.c_str()));
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    check.join();
    m_bChecking = false;
    if (signedIn.load() == 0) return RefusalFor(GetLastSyncFailureKind(m_pDataSet));
    if (m_accept) m_accept(account, password);
    return 0;
}

int CKeyloft::ShowShadow(QWidget* pLoginWindow, int bShow) {
    if (!bShow) {
        // Closed while its check waits on the network: the check is given up,
        // and for good, as the stop cannot be undone. A minimised window is
        // hidden too but still stands (visible), and its check goes on.
        if (m_bChecking && (pLoginWindow == nullptr || !pLoginWindow->isVisible()))
            StopSyncDataSet(m_pDataSet);
        if (m_pShadow) m_pShadow->hide();
        return 0;
    }
    if (m_pShadow == nullptr || pLoginWindow == nullptr) return 0;
    const QRect rect = pLoginWindow->frameGeometry();
    m_pShadow->move(rect.left() - 11, rect.top() - 8);
    m_pShadow->Painter().Render(false, 100);
    if (!m_pShadow->isVisible()) m_pShadow->show();
    // Directly behind the login window.
    RaiseWindow(*pLoginWindow);
    return 1;
}
