// CRecPlayer: plays one voice recording in a small dark layered panel: its
// title in an editable field, a progress groove with a draggable knob,
// elapsed and total time, play/pause, stop and close. A changed title is
// stored as the recording's tag when the player fades out. The item panel
// makes one and reuses it; while the pointer is over the player the
// recording's list pad stays beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <skin/controls.h>
#include <skin/render.h>
#include <skin/window_drag.h>
#include <skin/window_timers.h>

#include "media_engine.h"
#include "viewer_host.h"

class CRecPlayer : public LayeredWindow, public _GDIplusWindow {
    Q_OBJECT

public:
    static constexpr int IDD = 168;
    static constexpr unsigned kBackground = 262;    // 525 × 191
    static constexpr unsigned kProgressFill = 185;  // 434 × 12
    static constexpr int IDC_TITLE = 1005;
    static constexpr int IDC_STOP = 1007;
    static constexpr int IDC_PLAY_PAUSE = 1008;
    static constexpr int IDC_CLOSE = 1009;
    static constexpr int IDC_ELAPSED = 1010;
    static constexpr int IDC_TOTAL = 1011;
    static constexpr int IDC_KNOB = 1012;
    static constexpr int kProgressTimerId = 158;
    static constexpr int kProgressTimerMs = 100;
    static constexpr int kPadTimerId = 1532;
    static constexpr int kPadTimerMs = 200;
    static constexpr int kTitlePoints = 10;

    using RectSource = std::function<QRect()>;
    // Tells the user something, owned by nobody: (text, caption).
    using Notifier = std::function<void(const QString& strText, const QString& strCaption)>;

    // engineFactory makes the engine once, at the first opening (a panel
    // that never plays never starts a back end); when it gives none, every
    // opening says so. screen defaults to the primary screen's geometry;
    // notify to an information message box without owner.
    CRecPlayer(IViewerHost* pHost, MediaEngineFactory engineFactory, RectSource screen = {},
               Notifier notify = {});
    ~CRecPlayer() override;

    // Plays the recording at strPath, titled strTitle (the file name when it
    // is empty), centred on the screen with its pad beside it. Without an
    // engine: the message, and false with the player hidden.
    bool Open(const QString& strPath, int nIndex, std::int64_t nItemId,
              const QString& strTitle = {});
    // Stops the progress, fades out (storing a changed title), hides the
    // pads and drops the media.
    void Close();
    // Escape's part of closing: the player fades out; playback goes on.
    void FadeOut();

    // Asks the factory the first time only.
    IMediaEngine* Engine();
    // Open, with a media, until closed (also while faded out by Escape).
    bool HasMedia() const { return m_bMedia; }
    bool IsShown() const { return m_bShown; }
    int Index() const { return m_nIndex; }
    std::int64_t ItemId() const { return m_nItemId; }
    const QString& Path() const { return m_strPath; }
    const QString& Title() const { return m_strTitle; }
    double Position() const { return m_dPosition; }
    double Duration() const { return m_dDuration; }
    int ProgressX() const { return m_nProgressX; }
    bool IsDraggingKnob() const { return m_bDraggingKnob; }
    bool IsProgressRunning() const { return m_timerProgress.isActive(); }
    // The percentages the last fade rendered, in order.
    const std::vector<int>& LastFade() const { return m_vecLastFade; }
    GdiPlug& Painter() { return m_plug; }
    const QImage& ComposedImage() const { return m_plug.Composed(); }

    COwnEdit& TitleEdit() { return m_editTitle; }
    COwnStatic& ElapsedLabel() { return m_lblElapsed; }
    COwnStatic& TotalLabel() { return m_lblTotal; }
    CTransButton& PlayPauseButton() { return m_btnPlayPause; }
    CTransButton& StopButton() { return m_btnStop; }
    CTransButton& CloseButton() { return m_btnClose; }
    CTransButton& KnobButton() { return m_btnKnob; }

    // One tick of timer 158: position, duration, labels, knob, play state.
    // The timer runs from the opening while the engine plays, and rests once
    // a tick finds it neither playing nor moving.
    void OnProgressTimer();
    // One tick of timer 1532: keeps the pad up while the pointer is over the
    // player or the pad itself.
    void OnPadTimer();
    // Timer 1532 runs only while the window shows, this program is in front,
    // and the pointer was over the window or its pad when last looked at.
    bool IsPadTimerRunning() const { return m_timerPad.isActive(); }
    void OnPlayPause();
    void OnStop();

    void DrawControls(QPainter& dc, int cx, int cy) override;
    QWidget* GetHwnd() override { return this; }

protected:
    void OnInvalidate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Fade(bool bShow);
    void FadeIn();
    void ShowPad();
    void SaveTitle();
    void DragKnobTo(const QPoint& ptPlayer);
    // Timer 158 runs again after the player asked the engine for a change.
    void WakeProgress();

    GdiPlug m_plug;
    MediaEngineFactory m_fnEngineFactory;
    bool m_bEngineMade = false;
    std::unique_ptr<IMediaEngine> m_pEngine;
    bool m_bMedia = false;  // the current media, once opened
    double m_dDuration = 0;
    double m_dPosition = 0;
    int m_nProgressX = 0;
    QString m_strPath;
    QString m_strTitle;
    int m_nIndex = -1;
    std::int64_t m_nItemId = 0;
    bool m_bDraggingKnob = false;
    bool m_bShown = false;
    bool m_bPlaying = false;  // the play state the button last showed
    int m_nPercent = 0;
    std::vector<int> m_vecLastFade;
    QImage m_imgFill;

    CTransButton m_btnPlayPause;
    CTransButton m_btnStop;
    CTransButton m_btnClose;
    CTransButton m_btnKnob;
    COwnEdit m_editTitle;
    COwnStatic m_lblElapsed;
    COwnStatic m_lblTotal;

    IViewerHost* m_pHost;
    RectSource m_screen;
    Notifier m_fnNotify;
    QTimer m_timerProgress;
    // The pointer was over the window or its pad when last looked at.
    bool m_bPointerNear = true;
    QTimer m_timerPad;
    CShownTimer m_timerPadWhenShown;
    CWindowDrag m_drag;
};
