/*
 * Builds the account card's controls once and lays them out from the band height. SetStatus
 * decides which status rows show, picks one of three backgrounds to match, and redraws. All
 * drawing goes through m_painter at an opacity percent. FadeCard(false) only fades the card to
 * transparent and leaves it on screen, so m_bShown is what stops Enter and deactivation from
 * acting on a card nobody can see.
 */
#include "logout_dlg.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include "viewers/pad_fade.h"
#include <skin/motion.h>
#include <skin/window_order.h>
#include <uikit/ui_strings.h>

#include "quillory_dlg.h"

CLogoutDlg::CLogoutDlg(QWidget* parent, Services services)
    : LayeredWindow(parent, Qt::Tool),
      m_painter(this),
      m_pAccount(new COwnStatic(IDC_ACCOUNT, this)),
      m_pHelpLabel(new COwnStatic(IDC_HELP_LABEL, this)),
      m_pLogout(new CTransButton(IDC_LOGOUT, this)),
      m_pHelp(new CTransButton(IDC_HELP, this)),
      m_services(std::move(services)),
      m_pStatus(new COwnStatic(IDC_STATUS, this)),
      m_pNotDownloaded(new COwnStatic(IDC_NOT_DOWNLOADED, this)),
      m_pSignIn(new CTransButton(IDC_SIGN_IN, this)),
      m_nBackground(kBackground) {
    setWindowTitle(QStringLiteral("Quillory"));
    m_painter.Connect(this);

    m_pLogout->SetWindowText(UiString(IDS_LOGOUT));
    m_pLogout->LoadImages(265, 264, 263);
    m_pHelp->LoadImages(285, 284, 283);
    m_pLogout->SetCaptionColor(kLogoutCaptionColor);

    // Sizes the card to its picture, 252 × 131, and keeps it above others.
    m_painter.Attach(this, kBackground);

    m_pLogout->SetTipText(UiString(IDS_LOGOUT));
    m_pHelp->SetTipText(UiString(IDS_HELP));
    connect(m_pLogout, &CTransButton::command, this, &CLogoutDlg::OnLogout);
    connect(m_pHelp, &CTransButton::command, this, &CLogoutDlg::OnHelp);

    // At 212 wide and moved to x = 20, the text keeps 20 pixels on each side of the 252-pixel
    // card. It stays hidden until SetStatus gives it text.
    m_pStatus->setWordWrap(true);
    m_pStatus->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pStatus->resize(212, 32);
    m_pStatus->hide();
    m_pNotDownloaded->setWordWrap(true);
    m_pNotDownloaded->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pNotDownloaded->resize(212, 16);
    m_pNotDownloaded->hide();
    m_pSignIn->SetWindowText(UiString(IDS_SIGN_IN_AGAIN));
    m_pSignIn->LoadImages(314, 315, 316);
    m_pSignIn->SetCaptionColor(kLogoutCaptionColor);
    m_pSignIn->SetTipText(UiString(IDS_SIGN_IN_AGAIN));
    m_pSignIn->setAccessibleName(UiString(IDS_SIGN_IN_AGAIN));
    // Shown only when SetStatus offers it.
    m_pSignIn->hide();
    connect(m_pSignIn, &CTransButton::command, this, &CLogoutDlg::OnSignInAgain);

    // The status texts are still empty, so the band is 0 here.
    Layout();
}

std::vector<int> CLogoutDlg::FadeSequence(bool bShow) { return CPadFade::Steps(bShow); }

QString CLogoutDlg::HelpFileFor(int nLanguageId) {
    if (nLanguageId == kLangSimplified || nLanguageId == kLangTraditional)
        return QStringLiteral("Quillory.chm");
    return QStringLiteral("Quillory_Help_EN.chm");
}

void CLogoutDlg::Layout() {
    // A long id is centred all the same and may run past the card's edges.
    const int textWidth =
        QFontMetrics(m_pAccount->DrawFont()).horizontalAdvance(m_pAccount->text());
    // The painter's width falls back to the widget's while it reports none. On a 252-wide card, a
    // 100-pixel id starts at x = 76.
    const int cardWidth = m_painter.Width() > 0 ? m_painter.Width() : width();
    m_pAccount->move((cardWidth - textWidth) / 2, 15);
    // The status rows stay at fixed places inside the band, while the logout and help controls
    // move down by it: with a one-row band the logout button sits at y = 76.
    const int band = BandHeight();
    m_pStatus->move(20, 36);
    m_pNotDownloaded->move(20, 70);
    m_pSignIn->move((cardWidth - m_pSignIn->width()) / 2, 66);
    m_pLogout->move(50, 42 + band);
    m_pHelpLabel->move(170, 95 + band);
    m_pHelp->move(210, 90 + band);
}

int CLogoutDlg::BandHeight() const {
    if (m_pStatus->text().isEmpty()) return 0;
    // isVisibleTo(this) reads the button's own visibility, so the answer holds even while the card
    // itself is hidden.
    return m_pSignIn->isVisibleTo(this) || !m_pNotDownloaded->text().isEmpty() ? kBandTwoRows
                                                                               : kBandOneRow;
}

void CLogoutDlg::SetStatus(const QString& strStatus, const QString& strNotDownloaded,
                           bool bSignIn) {
    // The sign-in button is offered only when it is asked for, the service exists, and there is a
    // status line above it.
    const bool bShowSignIn = bSignIn && m_services.signInAgain && !strStatus.isEmpty();
    // An unchanged status returns early, without reloading the background or redrawing.
    if (strStatus == m_pStatus->text() && strNotDownloaded == m_pNotDownloaded->text() &&
        bShowSignIn == m_pSignIn->isVisibleTo(this))
        return;
    m_pStatus->setText(strStatus);
    m_pStatus->setVisible(!strStatus.isEmpty());
    m_pSignIn->setVisible(bShowSignIn);
    // The sign-in button takes the second row, so the left-out text is dropped while it shows.
    m_pNotDownloaded->setText(bShowSignIn ? QString() : strNotDownloaded);
    m_pNotDownloaded->setVisible(!m_pNotDownloaded->text().isEmpty());
    setAccessibleDescription(strStatus);
    const int band = BandHeight();
    // Band 0, 34 or 58 selects the plain, one-row or two-row background.
    const unsigned background = band == 0             ? kBackground
                                : band == kBandOneRow ? kBackgroundOneRow
                                                      : kBackgroundTwoRows;
    if (background != m_nBackground) {
        m_nBackground = background;
        m_painter.LoadBackground(background);
    }
    Layout();
    // A card that is not fully shown keeps its current opacity, which is 0 after a fade-out.
    if (isVisible()) m_painter.Render(false, m_bShown ? 100 : m_nPercent);
}

void CLogoutDlg::OnSignInAgain() {
    // Fades out before calling the service, which may open another window.
    FadeCard(false);
    if (m_services.signInAgain) m_services.signInAgain();
}

void CLogoutDlg::DrawControls(QPainter& dc, int, int) {
    DrawIfVisible(*m_pLogout, dc);
    DrawIfVisible(*m_pAccount, dc);
    DrawIfVisible(*m_pHelpLabel, dc);
    DrawIfVisible(*m_pHelp, dc);
    DrawIfVisible(*m_pStatus, dc);
    DrawIfVisible(*m_pNotDownloaded, dc);
    DrawIfVisible(*m_pSignIn, dc);
    // The status line is drawn last, over the controls, at 7 points in translucent white.
    if (m_strStatusLine.isEmpty()) return;
    QFont font = m_pHelpLabel->DrawFont();
    font.setPointSize(7);
    dc.save();
    dc.setFont(font);
    dc.setPen(QColor::fromRgba(kStatusLineColor));
    dc.drawText(StatusLineRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                m_strStatusLine);
    dc.restore();
}

void CLogoutDlg::SetStatusLine(const QString& strLine, const QString& strDetail) {
    m_strStatusLine = strLine;
    setToolTip(strDetail);
    // Only a visible card is redrawn; a hidden one picks up the line when it next renders.
    if (isVisible()) OnInvalidate();
}

void CLogoutDlg::ShowCard(CQuilloryDlg* pMainWnd, const QString& strAccountId) {
    m_strAccountId = strAccountId;
    m_pMainWnd = pMainWnd;
    m_pAccount->setText(strAccountId);
    m_pHelpLabel->setText(UiString(IDS_HELP));
    // The id's width changes, so it is centred again before the card is placed.
    Layout();
    if (pMainWnd != nullptr) {
        const QRect main = pMainWnd->geometry();
        // Placed 235 pixels left of the main window's right edge and 75 below its top.
        move(main.x() + main.width() - 235, main.y() + 75);
    }
    FadeCard(true);
}

void CLogoutDlg::Fade(bool bShow) {
    m_vecLastFade.clear();
    // Every step is rendered in turn before returning, and m_nPercent ends at the last step.
    for (int percent : MotionReduced() ? CPadFade::Steps(bShow, true) : FadeSequence(bShow)) {
        m_nPercent = percent;
        m_painter.Render(false, percent);
        m_vecLastFade.push_back(percent);
    }
}

void CLogoutDlg::FadeCard(bool bShow) {
    // Cleared before either fade, so a key press or deactivation arriving during it does nothing.
    m_bShown = false;
    if (!bShow) {
        // The card stays on screen, fully transparent and letting clicks through.
        Fade(false);
        return;
    }
    m_nPercent = 0;
    // Rendered transparent before show() so the card does not flash its last content.
    m_painter.Render(false, 0);
    show();
    Fade(true);
    // Activated so that losing activation later fades it out again.
    ActivateWindow(*this);
    m_pLogout->setFocus();
    setFocus();
    m_bShown = true;
}

void CLogoutDlg::OnLogout() {
    FadeCard(false);
    if (m_services.logout) m_services.logout();
    // Logs out through the service first, then ends the main dialog with IDOK.
    if (m_pMainWnd != nullptr) m_pMainWnd->EndDialog(CQuilloryDlg::IDOK);
}

void CLogoutDlg::OnHelp() {
    FadeCard(false);
    // Unlike the other paths, help also hides the card.
    hide();
    // A help file that cannot be opened is not reported.
    if (m_services.openHelp) m_services.openHelp(HelpFileFor(m_services.nLanguageId));
}

void CLogoutDlg::OnInvalidate() { m_painter.Render(false, m_bShown ? 100 : m_nPercent); }

bool CLogoutDlg::event(QEvent* event) {
    const bool handled = LayeredWindow::event(event);
    // The base class handles the event first; when a shown card loses activation, it fades out.
    if (event->type() == QEvent::WindowDeactivate && m_bShown) FadeCard(false);
    return handled;
}

void CLogoutDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            FadeCard(false);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A faded-out card keeps the keys but shows nothing: Enter there, or
            // again after a logout, must not log out.
            if (m_bShown) OnLogout();
            break;
        default:
            LayeredWindow::keyPressEvent(event);
            return;
    }
    // Escape and Enter are accepted here so they do not reach the parent.
    event->accept();
}
