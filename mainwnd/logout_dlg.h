// CLogoutDlg: the account card the main window fades in under its top-right
// corner: the account id, a logout button and a help button.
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
    static constexpr QRgb kStatusLineColor = 0xC8FFFFFF;

    struct Services {
        int nLanguageId = 1033;
        // Deletes the remembered account and starts a new copy of the program.
        std::function<void()> logout;
        // Opens the named help file.
        std::function<void(const QString& fileName)> openHelp;
    };

    CLogoutDlg(QWidget* parent, Services services);

    void ShowCard(CQuilloryDlg* pMainWnd, const QString& strAccountId);
    void FadeCard(bool bShow);

    // The opacities of one fade: showing 0, 3, ... 99; hiding 99, 96, ... 0.
    static std::vector<int> FadeSequence(bool bShow);
    // "Quillory.chm" for the Chinese mainland and Taiwan, else the English file.
    static QString HelpFileFor(int nLanguageId);

    void DrawControls(QPainter& dc, int cx, int cy) override;
    QWidget* GetHwnd() override { return this; }

    void OnLogout();
    void OnHelp();

    // A line under the separator on where the password lives ("" for none),
    // wrapped in StatusLineRect; the detail, with the reason, is the tooltip.
    void SetStatusLine(const QString& strLine, const QString& strDetail);
    const QString& StatusLine() const { return m_strStatusLine; }
    static QRect StatusLineRect() { return {12, 92, 152, 36}; }

    bool IsShown() const { return m_bShown; }
    GdiPlug& Painter() { return m_painter; }
    // The opacities rendered by the last fade, in order.
    const std::vector<int>& LastFade() const { return m_vecLastFade; }
    CTransButton& LogoutButton() { return *m_pLogout; }
    CTransButton& HelpButton() { return *m_pHelp; }
    COwnStatic& AccountText() { return *m_pAccount; }
    COwnStatic& HelpLabel() { return *m_pHelpLabel; }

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
    QString m_strStatusLine;
};
