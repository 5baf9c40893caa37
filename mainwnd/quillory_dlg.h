// CQuilloryDlg: the program's main window. A borderless skinned window with
// a 90-pixel header of five picture buttons and the item panel below; a
// narrow strip at the right edge of the screen or a wide centred window.
// It owns the sync timer and the sync button, the drop shadow and the
// slide-and-fade with which it is shown and hidden, and it draws the item
// panel into its own picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <shell/sync_driver.h>
#include <shell/sync_worker.h>
#include <skin/render.h>
#include <skin/window_drag.h>

#include "show_animation.h"
#include "sync_spinner.h"

class CLogoutDlg;
class CNetworkWatch;
class CPreviewDlg;
class CSearchBar;
class CShadowDlg;
class CTransButton;
class CUserSettings;
class ISyncDataSet;
class QEventLoop;

// What the main window works with, handed in by start-up (tests pass fakes).
struct QuilloryDlgServices {
    ISyncDataSet* pDataSet = nullptr;
    // Null: the window works without syncs.
    CSyncWorker* pWorker = nullptr;
    QString strAccountId;
    int nLanguageId = 1033;
    // Deletes the profile and starts a new copy of the program; the account
    // card ends this window's run itself.
    std::function<void()> logout;
    // Opens "Quillory.chm" or "Quillory_Help_EN.chm".
    std::function<void(const QString& fileName)> openHelp;
    // The work area of the primary screen; null: the real one.
    std::function<QRect()> availableGeometry;
    // The network's and the machine's news (not owned); null: none.
    CNetworkWatch* pNetworkWatch = nullptr;
    // Asks for the password again when the service refused it; null: the
    // card does not offer it.
    std::function<void()> signInAgain;
    // Where pausing is remembered across restarts (not owned); null: for this run only.
    CUserSettings* pSettings = nullptr;
    // Each pass's outcome, on the window thread once the status has taken it; null: none.
    std::function<void(const SyncPassOutcome&)> passEnded;
};

class CQuilloryDlg : public QWidget, public _GDIplusWindow, public ISyncView {
    Q_OBJECT

public:
    static constexpr int IDD = 102;
    static constexpr int IDOK = 1;
    static constexpr int IDC_MINIMISE = 1007;
    static constexpr int IDC_DISPLAY_MODE = 1008;
    static constexpr int IDC_CLOSE = 1009;
    static constexpr int IDC_SYNC = 1010;
    static constexpr int IDC_ACCOUNT = 1019;
    static constexpr int kTimerSync = 69;
    static constexpr int kTimerSpinner = 1018;
    static constexpr int kTimerShown = 1019;
    static constexpr int kSyncPeriodMs = 60000;
    static constexpr int kSpinnerPeriodMs = 30;
    static constexpr int kShownDelayMs = 70;
    static constexpr unsigned kNarrowBackground = 155;
    static constexpr unsigned kWideBackground = 239;
    static constexpr unsigned kNarrowStrip = 268;
    static constexpr unsigned kWideStrip = 269;
    static constexpr unsigned kNarrowShadow = 254;
    static constexpr unsigned kWideShadow = 255;
    static constexpr unsigned kIcon = 128;

    explicit CQuilloryDlg(QuilloryDlgServices services, QWidget* parent = nullptr);
    ~CQuilloryDlg() override;

    // Shows the window with its items, starts the worker and the sync timer,
    // and slides the window in. Exec runs it when it has not run yet.
    void OnInitDialog();
    // The modal run: returns the result given to EndDialog.
    int Exec();
    // Ends the modal run (also before it started: Exec then returns at once).
    void EndDialog(int nResult);
    bool IsEnded() const { return m_bEnded; }
    // Stops the worker and the timers and applies deletions still pending;
    // the destructor calls it. Safe twice.
    void Shutdown();

    void SetDisplayMode(bool bWide);
    void PlaceWindow();
    void PlaceShadow(const QRect& rc, bool bResize);
    void AnimateShow(bool bShow);
    void CaptureSnapshot();
    void LoadItems();

    // Button commands.
    void OnCommand(int nId);
    void OnClose();
    void OnMinimise();
    void OnDisplayMode();
    void OnSync();
    void OnAccount();
    // Pausing holds every pass back (timer, the panel's changes, the button) and is
    // remembered; resuming starts a pass at once.
    void SetPaused(bool bPaused);
    bool IsPaused() const { return m_syncDriver.Paused(); }
    // A notification's buttons: the window shown with the capture in its viewer; the capture
    // on the clipboard as its pad's Copy puts it. False when the panel has no such capture
    // (or nothing was copied).
    bool OpenCapture(std::int64_t nFileId);
    bool CopyCapture(std::int64_t nFileId);
    // Whether the window has a worker to sync with.
    bool CanSync() const { return m_services.pWorker != nullptr; }
    // Shown and not minimised.
    bool IsShown() const;
    // Slides the window out or in (the tray icon's click); the program runs on meanwhile.
    void SetShown(bool bShow);

    // Timers.
    void OnSyncTimer();
    void OnSpinnerTimer();
    void OnShownTimer();

    // ISyncView, called on the worker thread.
    void BeginSyncPass() override;
    void EndSyncPass(const SyncPassOutcome& outcome) override;
    // The pass's reports change the panel, on this window's thread.
    IPreviewItems* ReportTarget() override;
    QObject* ReportContext() override { return this; }

    // _GDIplusWindow: the window draws its buttons itself when painting.
    void DrawControls(QPainter& dc, int cx, int cy) override;
    QWidget* GetHwnd() override { return this; }

    // Composes the whole window into its back buffer.
    const QImage& ComposeFrame();
    // The back buffer as the last painting left it.
    const QImage& Composed() const { return m_imgBuffer; }
    const QImage& Snapshot() const { return m_imgSnapshot; }

    bool IsWide() const { return m_bWide; }
    bool IsSyncing() const { return m_bSyncing.load(); }
    bool IsSpinning() const { return m_spinner.IsSpinning(); }
    int SpinnerAngle() const { return m_spinner.Angle(); }
    CPreviewDlg* Panel() const { return m_pPreview; }
    // The search field and kind filters under the header (shown while a search is open).
    CSearchBar* SearchBar() const { return m_pSearch; }
    CShadowDlg* DropShadow() const { return m_pShadow; }
    CShadowDlg* SnapshotWindow() const { return m_pSnapshotWnd; }
    CLogoutDlg* AccountCard() const { return m_pLogoutDlg; }
    CSyncDriver& SyncDriver() { return m_syncDriver; }
    // The badge the sync button wears for the status (0: none).
    unsigned SyncBadgePicture() const;
    CTransButton* Button(int nId) const;
    QTimer& Timer(int nId);

signals:
    // The sync status changed what it says (also while a pass counts up).
    void syncStatusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    CTransButton* MakeButton(int nId, int nTipId, unsigned normal, unsigned hover,
                             unsigned pressed);
    void LayoutControls(int cx, int cy);
    // Printable text or Ctrl+F opens the search with what was typed.
    bool OpenSearchFor(const QKeyEvent& event);
    void OnSearchClosed();
    void ComposeInto(QImage& target, bool bStrip);
    void DrawBackground(QPainter& dc, int cx, int cy);
    void DrawButtons(QPainter& dc);
    // Places the drop shadow around the window where it stands and shows it.
    void ShowShadow();
    // The status's words reach the button, the card and assistive tools.
    void OnStatusChanged();
    void Slide(bool bShow);
    // Queues, on the worker, a pass's beginning (empty) or its end's outcome.
    void HandOverPassEvent(std::optional<SyncPassOutcome> event);
    // Runs, on the window thread, the pass beginnings and ends the worker handed over.
    void TakePassEvents();
    void WaitPainting(int ms);
    QRect WorkArea() const;

    QuilloryDlgServices m_services;
    std::atomic<bool> m_bSyncing{false};
    CSyncDriver m_syncDriver;
    // What the worker hands over, in order: a pass's beginning (empty) or its end's outcome.
    std::mutex m_mutexPassEvents;
    std::deque<std::optional<SyncPassOutcome>> m_passEvents;
    QObject* m_pPassEventPump = nullptr;
    QString m_strStatusShown;
    QImage m_imgBadge[3];
    bool m_bWorkerStarted = false;
    QImage m_imgBackground;
    CPreviewDlg* m_pPreview = nullptr;
    CSearchBar* m_pSearch = nullptr;
    QImage m_imgSnapshot;
    CShadowDlg* m_pSnapshotWnd = nullptr;
    CShadowDlg* m_pShadow = nullptr;
    CTransButton* m_pMinimise = nullptr;
    CTransButton* m_pDisplayMode = nullptr;
    CTransButton* m_pClose = nullptr;
    bool m_bWide = false;
    CSyncSpinner m_spinner;
    CLogoutDlg* m_pLogoutDlg = nullptr;
    QImage m_imgNarrowStrip;
    QImage m_imgWideStrip;
    CTransButton* m_pSync = nullptr;
    CTransButton* m_pAccount = nullptr;

    QImage m_imgBuffer;
    QTimer m_timerSync;
    QTimer m_timerSpinner;
    QTimer m_timerShown;
    QEventLoop* m_pLoop = nullptr;
    int m_nResult = 0;
    bool m_bInitialised = false;
    bool m_bEnded = false;
    bool m_bShutdown = false;
    bool m_bAnimating = false;
    int m_nPendingCommand = 0;
    bool m_bForwardingWheel = false;
    // The manual drag where the window system cannot move the window itself.
    CWindowDrag m_drag;
};
