// CLoginFrm: the login window. A borderless 536 × 510 layered window drawn
// from the skin (background 300), with the account and password fields, the
// sign-in and close buttons and a status line. CreateLoginFrm runs it modally.
#pragma once

#include <QPoint>
#include <QRect>

#include "keyloft/keyloft.h"
#include <skin/controls.h>
#include <skin/render.h>
#include <skin/window_drag.h>

#include "login_edit.h"
#include "login_flow.h"
#include "login_static.h"
#include "login_texts.h"

class QEventLoop;

class CLoginFrm : public LayeredWindow, public _GDIplusWindow {
    Q_OBJECT

public:
    // Pictures.
    static constexpr unsigned IDB_BACKGROUND = 300;
    static constexpr unsigned IDB_FIELD_FOCUS = 301;
    static constexpr unsigned IDB_SIGN_IN_NORMAL = 302;
    static constexpr unsigned IDB_SIGN_IN_HOVER = 303;
    static constexpr unsigned IDB_SIGN_IN_PRESSED = 304;
    static constexpr unsigned IDB_SIGN_IN_FOCUS = 305;
    static constexpr unsigned IDB_CLOSE_NORMAL = 165;
    static constexpr unsigned IDB_CLOSE_PRESSED = 166;
    static constexpr unsigned IDB_CLOSE_HOVER = 167;
    static constexpr unsigned IDI_WINDOW = 128;

    // Controls.
    static constexpr int IDC_SIGN_IN = 1001;
    static constexpr int IDC_ACCOUNT = 1002;
    static constexpr int IDC_PASSWORD = 1003;
    static constexpr int IDC_STATUS = 1004;
    static constexpr int IDC_ACCOUNT_LABEL = 1005;
    static constexpr int IDC_PASSWORD_LABEL = 1006;
    static constexpr int IDC_CLOSE = 1009;

    // Layout on the background: the field frames are drawn into it.
    static constexpr int kWidth = 536;
    static constexpr int kHeight = 510;
    static constexpr int kDragHeight = 60;
    static constexpr QRect kAccountField{98, 256, 340, 40};
    static constexpr QRect kPasswordField{98, 334, 340, 40};
    static constexpr QRect kAccountLabel{100, 232, 336, 20};
    static constexpr QRect kPasswordLabel{100, 310, 336, 20};
    static constexpr QRect kStatusLine{78, 382, 380, 22};
    static constexpr QPoint kSignIn{98, 414};
    static constexpr QPoint kClose{501, 10};
    // Where the text runs inside a field frame (right of its icon).
    static constexpr int kFieldTextLeft = 40;
    static constexpr int kFieldTextRight = 12;
    static constexpr int kFieldFocusOut = 3;
    static constexpr int kButtonFocusOut = 4;

    static constexpr QRgb kLabelColor = 0xFF6B7889;
    static constexpr QRgb kCheckingColor = 0xFF6B7889;
    static constexpr QRgb kAlertColor = 0xFFBB3638;

    CLoginFrm(IKeyloft* pKeyloft, const CLoginTexts& texts, QWidget* parent = nullptr);
    ~CLoginFrm() override;

    // Shows the window centred on the primary screen's work area and runs it
    // until it closes; returns what CreateLoginFrm returns.
    int DoModal();

    // The sign-in command (Enter, the sign-in button).
    void OnSignIn();
    // One account only: its id is shown and cannot be changed.
    void LockAccount(const QString& strAccount);
    // The status line for a refusal of CLoginFlow::Refusal().
    QString RefusalText(int nRefusal) const;
    // Giving up (Escape, the close button, the window manager's close).
    void OnClose();

    const CLoginTexts& Texts() const { return m_texts; }
    const CLoginFlow& Flow() const { return m_flow; }
    QString StatusText() const { return m_status.text(); }
    QRgb StatusColor() const { return m_status.Color(); }
    CLoginEdit& AccountEdit() { return m_account; }
    CLoginEdit& PasswordEdit() { return m_password; }
    CTransButton& SignInButton() { return m_signIn; }
    CTransButton& CloseButton() { return m_close; }
    GdiPlug& Painter() { return m_painter; }

    void DrawControls(QPainter& dc, int cx, int cy) override;
    QWidget* GetHwnd() override { return this; }

protected:
    void OnInvalidate() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCommand(int nId);
    void SetStatus(const QString& text, QRgb color);
    void SetInputEnabled(bool enabled);
    void Render();
    void Finish();

    IKeyloft* m_pKeyloft;
    CLoginTexts m_texts;
    CLoginFlow m_flow;
    bool m_bAccountLocked = false;
    GdiPlug m_painter;
    CLoginStatic m_accountLabel;
    CLoginStatic m_passwordLabel;
    CLoginEdit m_account;
    CLoginEdit m_password;
    CLoginStatic m_status;
    CTransButton m_signIn;
    CTransButton m_close;
    QImage m_imgFieldFocus;
    QImage m_imgButtonFocus;
    QEventLoop* m_pLoop = nullptr;
    CWindowDrag m_drag;
};
