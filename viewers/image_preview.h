// CImagePreview: one picture over a dimmed work area, fitted or at natural
// size, with a close button at its corner. The item panel makes one and
// reuses it; while the pointer is over the picture the item's action pad
// stays beside it.
#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

#include <skin/controls.h>
#include <skin/render.h>
#include <skin/window_timers.h>

#include "viewer_host.h"

class CImagePreview : public LayeredWindow, public _GDIplusWindow {
    Q_OBJECT

public:
    static constexpr int IDD = 186;
    static constexpr int IDC_CLOSE = 1009;
    static constexpr unsigned kCloseNormal = 179;
    static constexpr unsigned kCloseHover = 181;
    static constexpr unsigned kClosePressed = 180;
    static constexpr int kPadTimerId = 1532;
    static constexpr int kPadTimerMs = 200;
    static constexpr QRgb kFrameColor = 0xFDFFFFFF;
    // The backdrop's outer band is left out when it is stretched, so its
    // edges never reach the screen.
    static constexpr int kBackdropInset = 10;

    using RectSource = std::function<QRect()>;

    // workArea and screen default to the primary screen's available and full
    // geometry.
    explicit CImagePreview(IViewerHost* pHost, RectSource workArea = {}, RectSource screen = {},
                           QWidget* parent = nullptr);
    ~CImagePreview() override;

    // Shows the picture at `strPath` fitted over the work area and asks for
    // the item's pad. False, with the window hidden, when the file cannot be
    // read or decoded (LastError() says why).
    bool Open(const QString& strPath, int nIndex, std::int64_t nItemId);
    // Hides the pads, drops the picture and hides the window.
    void Close();

    int Index() const { return m_nIndex; }
    std::int64_t ItemId() const { return m_nItemId; }
    const QString& Path() const { return m_strPath; }
    const QString& LastError() const { return m_strError; }
    bool IsFitMode() const { return m_bFitMode; }
    QPoint Offset() const { return m_ptOffset; }
    QRect ImageRect() const { return m_rcImage; }
    const QImage& Picture() const { return m_image; }
    // The picture the window shows, as last composed.
    const QImage& ComposedImage() const { return LayeredImage(); }
    CTransButton& CloseButton() { return m_btnClose; }

    // One tick of timer 1532: keeps the pad up while the pointer is over the
    // picture or the pad itself.
    void OnPadTimer();
    // Timer 1532 runs only while the window shows, this program is in front,
    // and the pointer was over the window or its pad when last looked at.
    bool IsPadTimerRunning() const { return m_timerPad.isActive(); }

    void DrawControls(QPainter& dc, int cx, int cy) override;
    QWidget* GetHwnd() override { return this; }

protected:
    void OnInvalidate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QRect WorkArea() const;
    void Compose();
    void ShowPad();
    const QImage& ScaledPicture(const QSize& size, qreal ratio);

    QString m_strPath;
    int m_nIndex = -1;
    std::int64_t m_nItemId = 0;
    QImage m_image;
    bool m_bFitMode = true;
    QPoint m_ptOffset;
    QPoint m_ptLast;
    QRect m_rcImage;
    BlendFunction m_blend;
    CTransButton m_btnClose;
    IViewerHost* m_pHost;
    RectSource m_workArea;
    RectSource m_screen;
    // The pointer was over the window or its pad when last looked at.
    bool m_bPointerNear = true;
    QTimer m_timerPad;
    CShownTimer m_timerPadWhenShown;
    QString m_strError;
    // The fitted picture, scaled once per size rather than on every compose.
    QImage m_imgScaled;
};
