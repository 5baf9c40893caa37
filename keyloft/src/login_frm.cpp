/*
 * Builds the login window from compiled-in pictures, places its labels, fields and buttons at
 * fixed spots on the background, and runs it in a nested event loop until a check is accepted or
 * the user gives up. CLoginFlow holds the check state. OnSignIn feeds it the field texts and turns
 * each outcome into status text, focus and field changes. OnClose and Finish end the loop. No
 * control paints itself: changes call Invalidate or Render, and DrawControls draws the focus ring
 * and every child into the painter's picture. Show, hide and move events tell the program to place
 * or drop its shadow.
 */
#include "login_frm.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <skin/accessibility.h>
#include <skin/window_order.h>

CLoginFrm::CLoginFrm(IKeyloft* pKeyloft, const CLoginTexts& texts, QWidget* parent)
    : LayeredWindow(parent),
      m_pKeyloft(pKeyloft),
      m_texts(texts),
      m_flow(pKeyloft),
      m_painter(this),
      m_accountLabel(IDC_ACCOUNT_LABEL, this, kLabelColor),
      m_passwordLabel(IDC_PASSWORD_LABEL, this, kLabelColor),
      m_account(IDC_ACCOUNT, this, false),
      m_password(IDC_PASSWORD, this, true),
      m_status(IDC_STATUS, this, kCheckingColor, Qt::AlignHCenter),
      m_signIn(IDC_SIGN_IN, this, texts.m_strSignIn + QLatin1Char('\n') + texts.m_strSignInTip),
      m_close(IDC_CLOSE, this, QStringLiteral("\n") + texts.m_strCloseTip) {
    setWindowTitle(m_texts.m_strTitle);
    QImage icon;
    // The icon is set only when its picture loads.
    if (LoadPngResource(IDI_WINDOW, QString::fromLatin1(kResIco), &icon))
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));

    // The login window is an ordinary window, not a top-most one: the shadow
    // the program keeps right behind it must be able to follow it in z-order.
    m_painter.Attach(this, IDB_BACKGROUND, false);
    // With no background width to go by, the window falls back to kWidth × kHeight.
    if (m_painter.Width() == 0) resize(kWidth, kHeight);
    // A focus picture that fails to load stays a null image, and DrawControls then draws no ring
    // for it.
    LoadPngResource(IDB_FIELD_FOCUS, QString::fromLatin1(kResPng), &m_imgFieldFocus);
    LoadPngResource(IDB_SIGN_IN_FOCUS, QString::fromLatin1(kResPng), &m_imgButtonFocus);

    m_accountLabel.setText(m_texts.m_strAccount);
    m_accountLabel.setGeometry(kAccountLabel);
    m_passwordLabel.setText(m_texts.m_strPassword);
    m_passwordLabel.setGeometry(kPasswordLabel);
    // The labels name their fields for screen readers.
    m_accountLabel.setBuddy(&m_account);
    m_passwordLabel.setBuddy(&m_password);
    m_status.setGeometry(kStatusLine);

    auto textArea = [](const QRect& field) {
        // Keeps the text right of the field's icon: the 340 × 40 frame at 98,256 becomes a 288 ×
        // 38 edit at 138,257.
        return field.adjusted(kFieldTextLeft, 1, -kFieldTextRight, -1);
    };
    m_account.setGeometry(textArea(kAccountField));
    m_password.setGeometry(textArea(kPasswordField));

    m_signIn.LoadImages(IDB_SIGN_IN_NORMAL, IDB_SIGN_IN_HOVER, IDB_SIGN_IN_PRESSED);
    m_signIn.move(kSignIn);
    // Sign-in takes focus only through Tab, so a click on it leaves the focus where it was; close
    // never takes focus.
    m_signIn.setFocusPolicy(Qt::TabFocus);
    m_close.LoadImages(IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED);
    m_close.move(kClose);
    m_close.setFocusPolicy(Qt::NoFocus);

    setFocusPolicy(Qt::NoFocus);
    // Tab runs from account to password to sign-in.
    QWidget::setTabOrder(&m_account, &m_password);
    QWidget::setTabOrder(&m_password, &m_signIn);

    connect(&m_signIn, &CTransButton::command, this, &CLoginFrm::OnCommand);
    connect(&m_close, &CTransButton::command, this, &CLoginFrm::OnCommand);
    // A hint or a refusal stays until the user types again.
    auto edited = [this] {
        // The checking text stays while a check runs.
        if (!m_flow.IsBusy()) SetStatus(QString(), kCheckingColor);
    };
    connect(&m_account, &QLineEdit::textEdited, this, edited);
    connect(&m_password, &QLineEdit::textEdited, this, edited);
    // The focus ring follows the keyboard focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A repaint happens only when the focus enters or leaves one of this window's children,
        // because the ring is part of the rendered picture.
        if ((old != nullptr && isAncestorOf(old)) || (now != nullptr && isAncestorOf(now)))
            Invalidate();
    });

    m_account.setFocus();
    Render();
}

CLoginFrm::~CLoginFrm() = default;

int CLoginFrm::DoModal() {
    // Centred on the available area: a 1920 × 1040 area at 0,0 puts the 536 × 510 window at
    // 692,265.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
    RaiseWindow(*this);
    ActivateWindow(*this);
    // A fixed account leaves only the password to type.
    if (m_bAccountLocked)
        m_password.setFocus();
    else
        m_account.setFocus();
    Render();
    // A flow that finished while the window was being shown gets no loop, since nothing would be
    // left to quit it.
    if (!m_flow.IsFinished()) {
        QEventLoop loop;
        // m_pLoop is how Finish reaches this loop; it is cleared after exec, so a later Finish
        // quits nothing.
        m_pLoop = &loop;
        loop.exec();
        m_pLoop = nullptr;
    }
    hide();
    // 1 only after OnLogin returned 0; 0 otherwise.
    return m_flow.Result();
}

void CLoginFrm::OnCommand(int nId) {
    if (nId == IDC_SIGN_IN)
        OnSignIn();
    else if (nId == IDC_CLOSE)
        OnClose();
}

QString CLoginFrm::RefusalText(int nRefusal) const {
    switch (nRefusal) {
        case 2:
            return m_texts.m_strUnreachable;
        case 3:
            return m_texts.m_strCertificate;
        case 4:
            return m_texts.m_strServiceError;
        default:
            return m_texts.m_strRefused;
    }
}

void CLoginFrm::LockAccount(const QString& strAccount) {
    m_account.setText(strAccount);
    m_bAccountLocked = true;
    m_account.setReadOnly(true);
    m_password.setFocus();
}

void CLoginFrm::OnSignIn() {
    // Enter pressed during a check reaches this method through the loop OnLogin keeps turning;
    // this guard makes it start nothing.
    if (m_flow.IsBusy() || m_flow.IsFinished()) return;
    const QString account = m_account.text();
    const QString password = m_password.text();
    // The texts are read before the callback makes the fields read-only, and Submit copies them
    // again before calling OnLogin.
    const auto outcome = m_flow.Submit(account.toStdU16String(), password.toStdU16String(), [this] {
        SetInputEnabled(false);
        SetStatus(m_texts.m_strChecking, kCheckingColor);
        // Painted now: OnLogin may take a while before the loop paints again.
        Render();
    });

    switch (outcome) {
        case CLoginFlow::Outcome::NoAccount:
            SetStatus(m_texts.m_strNoAccount, kAlertColor);
            m_account.setFocus();
            break;
        case CLoginFlow::Outcome::NoPassword:
            SetStatus(m_texts.m_strNoPassword, kAlertColor);
            m_password.setFocus();
            break;
        case CLoginFlow::Outcome::Refused:
            SetInputEnabled(true);
            SetStatus(RefusalText(m_flow.Refusal()), kAlertColor);
            // Only a refused password is worth typing again.
            if (m_flow.Refusal() == 1) m_password.clear();
            m_password.setFocus();
            break;
        case CLoginFlow::Outcome::Accepted:
        // For Abandoned, OnClose has already hidden the window; Finish ends the loop.
        case CLoginFlow::Outcome::Abandoned:
            Finish();
            return;
        case CLoginFlow::Outcome::Ignored:
            // Nothing changed, so nothing is redrawn.
            return;
    }
    // One render covers the status and focus changes of the three outcomes where the window stays.
    Render();
}

void CLoginFrm::OnClose() {
    // During a check this only marks the flow: Submit then returns Abandoned, and OnSignIn calls
    // Finish.
    m_flow.GiveUp();
    // Gone from the screen at once, even while OnLogin still runs.
    hide();
    if (m_flow.IsFinished()) Finish();
}

void CLoginFrm::Finish() {
    hide();
    if (m_pLoop != nullptr) m_pLoop->quit();
}

void CLoginFrm::SetStatus(const QString& text, QRgb color) {
    // The same text and colour again means no redraw and no repeated alert.
    if (m_status.text() == text && m_status.Color() == color) return;
    m_status.setText(text);
    m_status.SetColor(color);
    // A refusal is spoken at once, wherever the focus is.
    if (color == kAlertColor && !text.isEmpty()) {
        QAccessibleEvent alert(&m_status, QAccessible::Alert);
        RaiseAccessibleEvent(&alert);
    }
    Invalidate();
}

void CLoginFrm::SetInputEnabled(bool enabled) {
    // Read-only rather than disabled: the focus stays where it was.
    m_account.setReadOnly(!enabled || m_bAccountLocked);
    m_password.setReadOnly(!enabled);
}

void CLoginFrm::Render() { m_painter.Render(false, 100); }

void CLoginFrm::OnInvalidate() { Render(); }

void CLoginFrm::DrawControls(QPainter& dc, int, int) {
    QWidget* focus = focusWidget();
    auto ring = [&dc](const QImage& image, const QRect& around, int out) {
        // Each ring is drawn `out` pixels up and left of its frame: the account ring starts at
        // 95,253.
        if (!image.isNull()) dc.drawImage(around.topLeft() - QPoint(out, out), image);
    };
    if (focus == &m_account) ring(m_imgFieldFocus, kAccountField, kFieldFocusOut);
    if (focus == &m_password) ring(m_imgFieldFocus, kPasswordField, kFieldFocusOut);
    if (focus == &m_signIn) ring(m_imgButtonFocus, m_signIn.geometry(), kButtonFocusOut);

    // The controls come after the rings, so their text lies on top.
    DrawIfVisible(m_accountLabel, dc);
    DrawIfVisible(m_passwordLabel, dc);
    DrawIfVisible(m_account, dc);
    DrawIfVisible(m_password, dc);
    DrawIfVisible(m_status, dc);
    DrawIfVisible(m_signIn, dc);
    DrawIfVisible(m_close, dc);
}

void CLoginFrm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // An Enter or Return that reaches the window signs in; Space does so only while the
        // sign-in button has the focus.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnSignIn();
            event->accept();
            return;
        case Qt::Key_Space:
            if (focusWidget() == &m_signIn) {
                OnSignIn();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Escape:
            OnClose();
            event->accept();
            return;
        default:
            break;
    }
    LayeredWindow::keyPressEvent(event);
}

void CLoginFrm::mousePressEvent(QMouseEvent* event) {
    // Only a left press in the top 60 pixels starts a drag.
    if (event->button() == Qt::LeftButton && event->position().y() < kDragHeight) {
        m_drag.Start(*this, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    LayeredWindow::mousePressEvent(event);
}

void CLoginFrm::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag.Follow(*this, event->globalPosition().toPoint(),
                      event->buttons().testFlag(Qt::LeftButton))) {
        // Moves the drag has handled are not passed on.
        event->accept();
        return;
    }
    LayeredWindow::mouseMoveEvent(event);
}

void CLoginFrm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_drag.Stop();
    LayeredWindow::mouseReleaseEvent(event);
}

void CLoginFrm::moveEvent(QMoveEvent* event) {
    LayeredWindow::moveEvent(event);
    // Only moves of the visible window are reported, so the centring move in DoModal, made before
    // show, does not reach the program.
    if (isVisible() && m_pKeyloft != nullptr) m_pKeyloft->ShowShadow(this, 1);
}

void CLoginFrm::showEvent(QShowEvent* event) {
    LayeredWindow::showEvent(event);
    if (m_pKeyloft != nullptr) m_pKeyloft->ShowShadow(this, 1);
}

void CLoginFrm::hideEvent(QHideEvent* event) {
    LayeredWindow::hideEvent(event);
    if (m_pKeyloft != nullptr) m_pKeyloft->ShowShadow(this, 0);
}

void CLoginFrm::closeEvent(QCloseEvent* event) {
    // The window manager's close is giving up; the window itself stays until
    // CreateLoginFrm returns.
    event->ignore();
    OnClose();
}
