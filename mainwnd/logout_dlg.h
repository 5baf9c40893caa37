// CLogoutDlg: the account card the main window fades in under its top-right
// corner: the account id, a logout button and a help button. With a sync
// status to tell, a band under the id holds its line and, below it, the
// captures left out or a "Sign in again" button; the card grows by the band.
#pragma once

#include <functional>
#include <vector>

#include <QRect>
#include <QString>

#include <skin/controls.h>
#include <skin/render.h>

class CQuilloryDlg;

class CLogoutDlg : public LayeredWindow, public _GDIplusWindow {
    Q_OBJECT

public:
    static constexpr int IDD = 261;
    static constexpr unsigned kBackground = 266;
    static constexpr int IDC_LOGOUT = 1006;
    static constexpr int IDC_HELP = 1018;
    static constexpr int IDC_ACCOUNT = 1021;
    static constexpr int IDC_HELP_LABEL = 1024;
    static constexpr QRgb kLogoutCaptionColor = 0xFE000000;
    static constexpr int IDC_STATUS = 1025;
    static constexpr int IDC_NOT_DOWNLOADED = 1026;
    static constexpr int IDC_SIGN_IN = 1027;
    // The backgrounds with a status band of one row and of two.
    static constexpr unsigned kBackgroundOneRow = 317;
    static constexpr unsigned kBackgroundTwoRows = 313;
    static constexpr int kBandOneRow = 34;
    static constexpr int kBandTwoRows = 58;
    static constexpr QRgb kStatusLineColor = 0xC8FFFFFF;

    struct Services {
        int nLanguageId = 1033;
        // Deletes the remembered account and starts a new copy of the program.
        std::function<void()> logout;
        // Opens the named help file.
        std::function<void(const QString& fileName)> openHelp;
        // Opens the login window for this account; null: not offered.
        std::function<void()> signInAgain;
    };

    CLogoutDlg(QWidget* parent, Services services);

    void ShowCard(CQuilloryDlg* pMainWnd, const QString& strAccountId);
    void FadeCard(bool bShow);
    // The sync status's line ("" for none: the designed card), the captures
    // left out ("" for none), and whether to offer "Sign in again".
    void SetStatus(const QString& strStatus, const QString& strNotDownloaded, bool bSignIn);
    // The height of the band under the id (0: none).
    int BandHeight() const;

    // The opacities of one fade: showing 0, 3, ... 99; hiding 99, 96, ... 0.
    static std::vector<int> FadeSequence(bool bShow);
    // "Quillory.chm" for the Chinese mainland and Taiwan, else the English file.
    static QString HelpFileFor(int nLanguageId);

    void DrawControls(QPainter& dc, int cx, int cy) override;
    QWidget* GetHwnd() override { return this; }

    void OnLogout();
    void OnHelp();
    void OnSignInAgain();

    // A line under the separator on where the password lives ("" for none),
    // wrapped in StatusLineRect; the detail, with the reason, is the tooltip.
    void SetStatusLine(const QString& strLine, const QString& strDetail);
    const QString& StatusLine() const { return m_strStatusLine; }
    // Under the separator, which the sync status band moves down.
    QRect StatusLineRect() const { return {12, 92 + BandHeight(), 152, 36}; }

    bool IsShown() const { return m_bShown; }
    GdiPlug& Painter() { return m_painter; }
    // The opacities rendered by the last fade, in order.
    const std::vector<int>& LastFade() const { return m_vecLastFade; }
    CTransButton& LogoutButton() { return *m_pLogout; }
    CTransButton& HelpButton() { return *m_pHelp; }
    COwnStatic& AccountText() { return *m_pAccount; }
    COwnStatic& HelpLabel() { return *m_pHelpLabel; }
    COwnStatic& StatusText() { return *m_pStatus; }
    COwnStatic& NotDownloadedText() { return *m_pNotDownloaded; }
    CTransButton& SignInButton() { return *m_pSignIn; }

protected:
    void OnInvalidate() override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void Fade(bool bShow);

    GdiPlug m_painter;
    COwnStatic* m_pAccount;
    COwnStatic* m_pHelpLabel;
    CTransButton* m_pLogout;
    CQuilloryDlg* m_pMainWnd = nullptr;
    QString m_strAccountId;
    bool m_bShown = false;
    CTransButton* m_pHelp;
    Services m_services;
    int m_nPercent = 0;
    std::vector<int> m_vecLastFade;
    COwnStatic* m_pStatus;
    COwnStatic* m_pNotDownloaded;
    CTransButton* m_pSignIn;
    unsigned m_nBackground;
    QString m_strStatusLine;
};
