// CTextPreview: one text capture, read-only, on a sheet of paper with a
// soft shadow frame behind it. The item panel makes one and reuses it;
// while the pointer is over the sheet the item's action pad stays beside it.
#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <skin/controls.h>
#include <skin/scrollbar.h>
#include <skin/shadow.h>
#include <skin/window_drag.h>
#include <skin/window_timers.h>

#include "viewer_host.h"

class CTextPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int IDD = 201;
    static constexpr int IDC_CLOSE = 1006;
    static constexpr int IDC_TEXT = 1017;
    static constexpr unsigned kCloseNormal = 288;
    static constexpr unsigned kCloseHover = 287;
    static constexpr unsigned kClosePressed = 286;
    static constexpr unsigned kPaper = 281;
    static constexpr unsigned kFramePicture = 282;
    static constexpr int kPadTimerId = 1532;
    static constexpr int kPadTimerMs = 200;
    static constexpr int kFontPoints = 12;
    static constexpr QRgb kTextColor = 0xFF572005;  // RGB(87, 32, 5)

    using RectSource = std::function<QRect()>;

    // pMainWnd owns the shadow frame (may be null); screen defaults to the
    // primary screen's geometry.
    CTextPreview(IViewerHost* pHost, QWidget* pMainWnd = nullptr, RectSource screen = {});
    ~CTextPreview() override;

    // Shows the text of `strPath` centred on the screen and asks for the
    // item's pad. A file that cannot be read shows an empty sheet (LastError()
    // says why), never the text of an earlier one.
    void Open(const QString& strPath, int nIndex, std::int64_t nItemId);
    // Hides the pads, the frame and the sheet.
    void Close();

    int Index() const { return m_nIndex; }
    std::int64_t ItemId() const { return m_nItemId; }
    const QString& Path() const { return m_strPath; }
    const QString& Text() const { return m_strText; }
    const QString& LastError() const { return m_strError; }
    CTransEdit& TextEdit() { return m_editText; }
    CTransButton& CloseButton() { return m_btnClose; }
    CSkinScrollBar& ScrollBar() { return m_scrollBar; }
    CShadowDlg* Frame() const { return m_frame; }
    // The sheet as it is painted, with its text, button and bar.
    QImage SheetImage();

    // One tick of timer 1532: keeps the pad up while the pointer is over the
    // sheet or the pad itself.
    void OnPadTimer();
    // Timer 1532 runs only while the window shows, this program is in front,
    // and the pointer was over the window or its pad when last looked at.
    bool IsPadTimerRunning() const { return m_timerPad.isActive(); }
    // Puts the shadow frame around the sheet where it stands now.
    void PlaceFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowPad();
    void RepaintBar();

    QString m_strPath;
    QString m_strText;
    int m_nIndex = -1;
    std::int64_t m_nItemId = 0;
    QImage m_bmpPaper;
    CTransEdit m_editText;
    CTransButton m_btnClose;
    CSkinScrollBar m_scrollBar;
    QPointer<CShadowDlg> m_frame;
    QSize m_szFrameRendered;

    IViewerHost* m_pHost;
    RectSource m_screen;
    // The pointer was over the window or its pad when last looked at.
    bool m_bPointerNear = true;
    QTimer m_timerPad;
    CShownTimer m_timerPadWhenShown;
    QString m_strError;
    CWindowDrag m_drag;
};
