/*
 * Runs the main frameless window: it builds the header buttons, the capture panel, the search bar,
 * the shadow and a snapshot window, and it composes all of them into one back-buffer image for
 * each paint. Showing and hiding slide a snapshot of that composition while the window thread
 * waits, so commands that arrive meanwhile are held and run afterwards. A sync worker thread
 * reports the start and end of each pass through a mutex-guarded queue, drained on the window
 * thread after a single posted wake-up; the outcomes go on to the sync driver, whose status feeds
 * the sync button's badge and tip. Exec runs a local event loop until EndDialog, and Shutdown
 * stops the timers and the worker before teardown.
 */
#include "quillory_dlg.h"

#include <iterator>
#include <utility>

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include <shell/network_watch.h>
#include <shell/user_settings.h>
#include <skin/controls.h>
#include <skin/motion.h>
#include <skin/shadow.h>
#include <skin/window_order.h>
#include <tidewell/tidewell.h>
#include <uikit/ui_strings.h>
#include <viewers/capture_export.h>

#include "logout_dlg.h"
#include "main_layout.h"
#include "preview_dlg.h"
#include "search_bar.h"

namespace {

// Callers check the result with isNull before using it, for the icon, the badges and the strip.
QImage LoadPicture(unsigned id, const char* type) {
    QImage image;
    LoadPngResource(id, QString::fromLatin1(type), &image);
    return image;
}

// The status badges: offline, a failure, paused.
constexpr unsigned kBadgeOffline = 310;
constexpr unsigned kBadgeFailure = 311;
constexpr unsigned kBadgePaused = 312;

// The lambdas capture the raw pointers by value. With no worker, a requested pass does nothing;
// with no data set, or unreadable progress, readProgress returns false and leaves both outputs
// untouched.
CSyncDriver::Calls DriverCalls(const QuilloryDlgServices& services) {
    CSyncDriver::Calls calls;
    CSyncWorker* worker = services.pWorker;
    ISyncDataSet* dataSet = services.pDataSet;
    calls.requestPass = [worker] {
        if (worker != nullptr) worker->RequestSync();
    };
    calls.readProgress = [dataSet](int* pnDone, int* pnTotal) {
        TidewellSyncProgress progress{};
        if (dataSet == nullptr || !GetSyncProgress(dataSet, &progress)) return false;
        *pnDone = progress.nNewDone;
        *pnTotal = progress.nNewTotal;
        return true;
    };
    return calls;
}

// Wakes the window thread for what the worker handed over. The wake-up is the only event this
// object is sent, and its type is not read: the event was made on the worker, and Qt's
// hand-over is not one ThreadSanitizer can see.
class CPassEventPump final : public QObject {
public:
    // Parented to the window, so it lives on the window's thread, and m_take runs there.
    CPassEventPump(std::function<void()> take, QObject* pParent)
        : QObject(pParent), m_take(std::move(take)) {}

protected:
    void customEvent(QEvent*) override { m_take(); }

private:
    std::function<void()> m_take;
};

}  // namespace

// The pump calls back into TakePassEvents and is deleted by Qt together with the window.
CQuilloryDlg::CQuilloryDlg(QuilloryDlgServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint),
      m_services(std::move(services)),
      m_syncDriver(DriverCalls(m_services)),
      m_pPassEventPump(new CPassEventPump([this] { TakePassEvents(); }, this)) {
    // Painting covers every pixel from the back buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Together with the opaque-paint attribute, no background is erased before paintEvent copies
    // the buffer.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);

    m_pShadow = new CShadowDlg(this);
    setWindowTitle(QStringLiteral("Quillory"));

    // The logout card gets its own copies of the account callbacks and of the language id.
    CLogoutDlg::Services card;
    card.nLanguageId = m_services.nLanguageId;
    card.logout = m_services.logout;
    card.openHelp = m_services.openHelp;
    card.signInAgain = m_services.signInAgain;
    m_pLogoutDlg = new CLogoutDlg(this, std::move(card));

    m_pClose = MakeButton(IDC_CLOSE, IDS_CLOSE, 165, 167, 166);
    m_pMinimise = MakeButton(IDC_MINIMISE, IDS_MINIMISE, 159, 161, 160);
    m_pDisplayMode = MakeButton(IDC_DISPLAY_MODE, IDS_DISPLAY_MODE, 162, 164, 163);
    m_pDisplayMode->LoadImages(244, 243, 242, true);
    // The sync button uses one picture for all three states; it is turned by an angle while
    // syncing instead.
    m_pSync = MakeButton(IDC_SYNC, IDS_SYNC, 292, 292, 292);
    m_pAccount = MakeButton(IDC_ACCOUNT, IDS_LOGOUT, 252, 251, 250);

    m_imgNarrowStrip = LoadPicture(kNarrowStrip, kResPng);
    m_imgWideStrip = LoadPicture(kWideStrip, kResPng);
    // The narrow size is set before the panel exists, so the first LayoutControls below places
    // everything for the narrow layout.
    resize(CMainLayout::kNarrowWidth, 742);
    m_imgBackground = LoadPicture(kNarrowBackground, kResBmp);

    // Each removal in the panel asks the sync driver for a pass, so that the remote copies follow.
    m_pPreview = new CPreviewDlg(this, m_services.pDataSet, [this] { m_syncDriver.OnRequest(); });
    m_pSnapshotWnd = new CShadowDlg(this);
    m_pPreview->show();
    m_pSearch = new CSearchBar(this);
    // PanelRect depends on whether the search bar is open, so opening it lays the window out
    // again.
    connect(m_pSearch, &CSearchBar::opened, this, [this] { LayoutControls(width(), height()); });
    connect(m_pSearch, &CSearchBar::closed, this, &CQuilloryDlg::OnSearchClosed);
    connect(m_pSearch, &CSearchBar::queryChanged, m_pPreview, &CPreviewDlg::SetSearch);
    connect(m_pSearch, &CSearchBar::kindChanged, m_pPreview, &CPreviewDlg::SetKindFilter);
    // Tab goes from the captures to the search field (while it is open) and
    // on to the header's buttons as they read, the lower row first.
    QWidget* const order[] = {m_pPreview, &m_pSearch->Field(), m_pDisplayMode, m_pAccount,
                              m_pSync,    m_pMinimise,         m_pClose};
    // Links each widget to the next in the array, giving one chain from the panel to the close
    // button.
    for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

    const QImage icon = LoadPicture(kIcon, kResIco);
    if (!icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    LayoutControls(width(), height());

    m_timerSync.setInterval(kSyncPeriodMs);
    connect(&m_timerSync, &QTimer::timeout, this, &CQuilloryDlg::OnSyncTimer);
    m_timerSpinner.setInterval(kSpinnerPeriodMs);
    connect(&m_timerSpinner, &QTimer::timeout, this, &CQuilloryDlg::OnSpinnerTimer);
    // Single-shot: it ends one slide-in, which is handled in OnShownTimer.
    m_timerShown.setInterval(kShownDelayMs);
    m_timerShown.setSingleShot(true);
    connect(&m_timerShown, &QTimer::timeout, this, &CQuilloryDlg::OnShownTimer);

    m_imgBadge[0] = LoadPicture(kBadgeOffline, kResPng);
    m_imgBadge[1] = LoadPicture(kBadgeFailure, kResPng);
    m_imgBadge[2] = LoadPicture(kBadgePaused, kResPng);
    // The explicit call at the end of the constructor sets the tip and badge for the starting
    // state before any change arrives.
    m_syncDriver.Status().SetOnChanged([this] { OnStatusChanged(); });
    // Paused in an earlier run: no pass starts, the first one neither.
    if (m_services.pSettings != nullptr && m_services.pSettings->Paused())
        m_syncDriver.SetPaused(true);
    // Both signals go straight to the driver. Without a network watch, reachability and wake-ups
    // are never reported.
    if (CNetworkWatch* watch = m_services.pNetworkWatch) {
        connect(watch, &CNetworkWatch::reachabilityChanged, this,
                [this](bool bReachable) { m_syncDriver.OnReachability(bReachable); });
        connect(watch, &CNetworkWatch::woke, this, [this] { m_syncDriver.OnWake(); });
    }
    OnStatusChanged();
}

// Shutdown guards itself, so an earlier explicit call leaves nothing for the destructor to repeat.
CQuilloryDlg::~CQuilloryDlg() { Shutdown(); }

// The tooltip and the accessible name are the same string. Every button reports its id to
// OnCommand, which dispatches on it.
CTransButton* CQuilloryDlg::MakeButton(int nId, int nTipId, unsigned normal, unsigned hover,
                                       unsigned pressed) {
    auto* button = new CTransButton(nId, this);
    button->LoadImages(normal, hover, pressed);
    button->SetTipText(UiString(nTipId));
    button->setAccessibleName(UiString(nTipId));
    button->SetKeyboardFocusable(true);
    connect(button, &CTransButton::command, this, &CQuilloryDlg::OnCommand);
    return button;
}

// Null for an id that is not one of the five header buttons.
CTransButton* CQuilloryDlg::Button(int nId) const {
    switch (nId) {
        case IDC_CLOSE:
            return m_pClose;
        case IDC_MINIMISE:
            return m_pMinimise;
        case IDC_DISPLAY_MODE:
            return m_pDisplayMode;
        case IDC_SYNC:
            return m_pSync;
        case IDC_ACCOUNT:
            return m_pAccount;
        default:
            return nullptr;
    }
}

// Any id other than the spinner's or the shown timer's yields the sync timer.
QTimer& CQuilloryDlg::Timer(int nId) {
    switch (nId) {
        case kTimerSpinner:
            return m_timerSpinner;
        case kTimerShown:
            return m_timerShown;
        default:
            return m_timerSync;
    }
}

// ---- run ------------------------------------------------------------------

void CQuilloryDlg::OnInitDialog() {
    // Exec calls this, and so may the caller beforehand; only the first call does anything.
    if (m_bInitialised) return;
    m_bInitialised = true;
    m_pShadow->show();

    LoadItems();
    PlaceWindow();

    if (CSyncWorker* worker = m_services.pWorker) {
        m_bWorkerStarted = true;
        // A first pass is requested only when the worker reports a successful start; the periodic
        // sync timer starts either way.
        if (worker->Start(this)) m_syncDriver.OnRequest();
    }
    m_timerSync.start();

    AnimateShow(true);
}

// If EndDialog already ran during OnInitDialog, no loop starts. m_pLoop lets EndDialog exit the
// loop with its result.
int CQuilloryDlg::Exec() {
    OnInitDialog();
    if (!m_bEnded) {
        QEventLoop loop;
        m_pLoop = &loop;
        loop.exec();
        m_pLoop = nullptr;
    }
    return m_nResult;
}

void CQuilloryDlg::EndDialog(int nResult) {
    m_nResult = nResult;
    m_bEnded = true;
    m_pShadow->hide();
    m_pLogoutDlg->hide();
    hide();
    if (m_pLoop != nullptr) m_pLoop->exit(nResult);
}

// Timers stop first so that no tick starts new work, then the worker stops, then marked removals
// are applied.
void CQuilloryDlg::Shutdown() {
    if (m_bShutdown) return;
    m_bShutdown = true;
    m_timerSync.stop();
    m_timerSpinner.stop();
    m_timerShown.stop();
    m_syncDriver.RetryTimer().stop();
    // The worker posts to this window: it must be gone before the window is.
    if (m_bWorkerStarted) m_services.pWorker->Stop();
    // A deletion not yet applied reaches the data set before the program
    // ends; the next start's pass removes the remote copy.
    m_pPreview->RemoveMarkedItems();
}

// ---- placement --------------------------------------------------------------

QRect CQuilloryDlg::WorkArea() const {
    // An injected geometry wins; without one, the primary screen is used, and 1024x768 when there
    // is no screen.
    if (m_services.availableGeometry) return m_services.availableGeometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void CQuilloryDlg::PlaceWindow() {
    setGeometry(CMainLayout::WindowRect(WorkArea().size(), m_bWide));
    show();
}

// The background is reloaded before placing, so the next paint uses the picture matching the new
// width.
void CQuilloryDlg::SetDisplayMode(bool bWide) {
    m_bWide = bWide;
    m_imgBackground = LoadPicture(bWide ? kWideBackground : kNarrowBackground, kResBmp);
    PlaceWindow();
}

// With bResize the shadow picture is resized and rendered again before it moves; a plain move
// keeps the old picture.
void CQuilloryDlg::PlaceShadow(const QRect& rc, bool bResize) {
    if (m_pShadow == nullptr) return;
    const QRect shadow = CMainLayout::ShadowRect(rc, m_bWide);
    if (bResize) {
        m_pShadow->Painter().SetSize(shadow.width(), shadow.height());
        m_pShadow->Painter().Render(false, 100);
    }
    m_pShadow->setGeometry(shadow);
}

void CQuilloryDlg::ShowShadow() {
    PlaceShadow(geometry(), false);
    m_pShadow->show();
}

// A button's width comes from the skin size of its normal picture when it has one, else from the
// widget. The whole window is updated because the buttons are drawn in the composed frame.
void CQuilloryDlg::LayoutControls(int cx, int cy) {
    m_pPreview->setGeometry(CMainLayout::PanelRect(cx, cy, m_pSearch->IsOpen()));
    m_pSearch->SetGeometry(CMainLayout::SearchBarRect(cx));
    auto widthOf = [](const CTransButton* button) {
        const QImage* first = button->Image(false, CTransButton::kNormal);
        return first != nullptr ? SkinSize(*first).width() : button->width();
    };
    HeaderButtonWidths widths;
    widths.nClose = widthOf(m_pClose);
    widths.nMinimise = widthOf(m_pMinimise);
    widths.nDisplayMode = widthOf(m_pDisplayMode);
    widths.nSync = widthOf(m_pSync);
    widths.nAccount = widthOf(m_pAccount);
    const HeaderButtonPositions at = CMainLayout::ButtonPositions(cx, m_bWide, widths);
    m_pClose->move(at.ptClose);
    m_pMinimise->move(at.ptMinimise);
    m_pDisplayMode->move(at.ptDisplayMode);
    m_pSync->move(at.ptSync);
    m_pAccount->move(at.ptAccount);
    update();
}

// ---- animation --------------------------------------------------------------

void CQuilloryDlg::WaitPainting(int ms) {
    // The slide blocks the window thread, but what it shows must reach the
    // screen: paint events run meanwhile, user input waits.
    QElapsedTimer elapsed;
    // For example, with ms 15 the loop handles pending events for at most the remaining time, then
    // sleeps 1 ms so that it does not spin, until 15 ms have passed.
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                        static_cast<int>(ms - elapsed.elapsed()));
        QThread::msleep(1);
    }
}

// While m_bAnimating is set, OnCommand only stores its id, so one later command overwrites another
// and just the last one runs. The queued call runs it after the current call chain returns.
void CQuilloryDlg::AnimateShow(bool bShow) {
    m_bAnimating = true;
    Slide(bShow);
    m_bAnimating = false;
    // A command that came while the window slid runs now.
    if (const int nId = std::exchange(m_nPendingCommand, 0))
        QMetaObject::invokeMethod(
            this, [this, nId] { OnCommand(nId); }, Qt::QueuedConnection);
}

void CQuilloryDlg::Slide(bool bShow) {
    // A pending end of an earlier show must not cut into this one.
    m_timerShown.stop();
    const QRect rc = geometry();
    // The snapshot is composed without the strip.
    CaptureSnapshot();
    GdiPlug& snapshot = m_pSnapshotWnd->Painter();
    snapshot.SetBackground(m_imgSnapshot);
    m_pSnapshotWnd->move(rc.topLeft());
    RaiseWindow(*m_pSnapshotWnd);

    QPoint at = CShowAnimation::StartPoint(rc, bShow);
    // Showing starts the snapshot off its start point, rendered at 0, while the window itself is
    // not yet placed.
    if (bShow) {
        m_pShadow->hide();
        m_pSnapshotWnd->move(at);
        snapshot.Render(false, 0);
        m_pSnapshotWnd->show();
    } else {
        // Hiding shows the snapshot before the window goes, so there is no gap on the screen
        // between the two.
        m_pSnapshotWnd->show();
        m_pShadow->hide();
        snapshot.Render(false, 100);
        hide();
    }
    // Each step moves the snapshot by nDx and renders it at the step's percent; MotionReduced
    // decides which steps come.
    for (const AnimationStep& step : CShowAnimation::Steps(bShow, MotionReduced())) {
        at.rx() += step.nDx;
        m_pSnapshotWnd->move(at);
        snapshot.Render(false, step.nPercent);
        WaitPainting(CShowAnimation::kStepDelayMs);
    }
    if (!bShow) {
        m_pSnapshotWnd->hide();
        return;
    }
    // The end of the slide-in renders the snapshot fully, sizes the shadow for the shown place,
    // moves the window there and repaints it at once. The timer later removes the snapshot and
    // brings the shadow in.
    snapshot.Render(false, 100);
    const QRect shown = CShowAnimation::ShownRect(rc);
    PlaceShadow(shown, true);
    setGeometry(shown);
    repaint();
    m_timerShown.start();
}

void CQuilloryDlg::CaptureSnapshot() {
    EnsureCanvas(m_imgSnapshot, size(), devicePixelRatioF());
    ComposeInto(m_imgSnapshot, false);
}

// ---- painting ---------------------------------------------------------------

void CQuilloryDlg::DrawControls(QPainter&, int, int) {}

// Tiles the background. For example, a picture 300 wide with left 120 and a 40-pixel header, in a
// 500-wide window: the fixed left part is drawn at 0, the remaining 180 header pixels at x 120,
// 300 and 480, and the body rows below y 40 repeat across and down.
void CQuilloryDlg::DrawBackground(QPainter& dc, int cx, int cy) {
    const QImage& bg = m_imgBackground;
    const QSize size = SkinSize(bg);
    const int header = CMainLayout::kHeaderHeight;
    // A picture with no rows below the header has nothing to tile, so nothing is drawn.
    if (size.width() <= 0 || size.height() <= header) return;
    const int left = qMin(CMainLayout::HeaderLeft(m_bWide), size.width());
    const auto piece = [&](QPoint at, const QRect& source) {
        DrawSkinPiece(dc, QRect(at, source.size()), bg, source);
    };
    piece(QPoint(0, 0), QRect(0, 0, left, header));
    const QRect headerRest(left, 0, size.width() - left, header);
    if (headerRest.width() > 0)
        for (int x = left; x < cx; x += headerRest.width()) piece(QPoint(x, 0), headerRest);
    const QRect body(0, header, size.width(), size.height() - header);
    for (int y = header; y < cy; y += body.height())
        for (int x = 0; x < cx; x += body.width()) piece(QPoint(x, y), body);
}

// Angle 360 turns into 0 here, so a finished turn is drawn unturned.
void CQuilloryDlg::DrawButtons(QPainter& dc) {
    // A full turn is upright: drawn unturned rather than resampled.
    m_pSync->SetAngle(m_spinner.Angle() % 360);
    DrawIfVisible(*m_pClose, dc);
    DrawIfVisible(*m_pMinimise, dc);
    DrawIfVisible(*m_pDisplayMode, dc);
    DrawIfVisible(*m_pSync, dc);
    DrawIfVisible(*m_pAccount, dc);
    // The badge stays upright in the button's lower right corner while the icon turns.
    const unsigned badge = SyncBadgePicture();
    // With badge 0, the third picture is chosen but never drawn, because of the badge != 0 check
    // below.
    const QImage& picture = badge == kBadgeOffline   ? m_imgBadge[0]
                            : badge == kBadgeFailure ? m_imgBadge[1]
                                                     : m_imgBadge[2];
    if (badge != 0 && !picture.isNull() && m_pSync->isVisibleTo(this)) {
        const QRect button = m_pSync->geometry();
        const QSize size = SkinSize(picture);
        dc.drawImage(button.right() - size.width() + 2, button.bottom() - size.height() + 1,
                     picture);
    }
}

// 0 means no badge; DrawButtons draws nothing then.
unsigned CQuilloryDlg::SyncBadgePicture() const {
    switch (m_syncDriver.Status().Badge()) {
        case SyncBadge::Grey:
            return kBadgeOffline;
        case SyncBadge::Red:
            return kBadgeFailure;
        case SyncBadge::Paused:
            return kBadgePaused;
        case SyncBadge::None:
            break;
    }
    return 0;
}

// The signal is emitted for every change, even without a worker. The card is updated every time,
// but the tip and the screen reader event only when the combined text differs: for example, a
// short text with a not-downloaded note becomes "short; note".
void CQuilloryDlg::OnStatusChanged() {
    emit syncStatusChanged();
    // A window without syncs has no sync status to tell: the button keeps its designed tip.
    if (m_services.pWorker == nullptr) return;
    CSyncStatus& status = m_syncDriver.Status();
    QString text = status.ShortText();
    const QString notDownloaded = status.NotDownloadedText();
    if (!notDownloaded.isEmpty()) text += QStringLiteral("; ") + notDownloaded;
    m_pLogoutDlg->SetStatus(status.DetailText(), notDownloaded, status.NeedsSignIn());
    if (text == m_strStatusShown) return;
    m_strStatusShown = text;
    m_pSync->SetTipText(text);
    m_pSync->setAccessibleDescription(text);
    // Screen readers say the new words without the focus moving.
    QAccessibleEvent changed(m_pSync, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    // The badge reaches 2 pixels past the button's right edge and 1 past its bottom, so the update
    // region is widened to cover it.
    update(m_pSync->geometry().adjusted(-2, -2, 4, 4));
}

// The painting order sets the stacking: background, buttons, search bar, then the panel (whose
// RenderInto first applies pending removals), then, with bStrip, the strip over the panel's top
// edge. The sizes are taken from SkinSize, in logical pixels.
void CQuilloryDlg::ComposeInto(QImage& target, bool bStrip) {
    const int cx = SkinSize(target).width();
    const int cy = SkinSize(target).height();
    target.fill(Qt::transparent);
    QPainter dc(&target);
    // Above ratio 1 the 2x pictures are reduced (1.5) or drawn as they are
    // (2); at ratio 1 nothing is scaled, so the pixels stay exactly as before.
    if (target.devicePixelRatio() != 1.0) dc.setRenderHint(QPainter::SmoothPixmapTransform);
    DrawBackground(dc, cx, cy);
    DrawButtons(dc);
    m_pSearch->DrawInto(dc);
    const QRect panel = m_pPreview->geometry();
    m_pPreview->RenderInto(dc, panel.x(), panel.y());
    if (bStrip) {
        const QImage& strip = m_bWide ? m_imgWideStrip : m_imgNarrowStrip;
        if (!strip.isNull())
            DrawSkinPiece(dc, QRect(0, panel.y(), cx, SkinSize(strip).height()), strip,
                          QRect(QPoint(), SkinSize(strip)));
    }
}

// The buffer is grown or rescaled as needed for the current size and device pixel ratio, then
// fully recomposed.
const QImage& CQuilloryDlg::ComposeFrame() {
    EnsureCanvas(m_imgBuffer, size(), devicePixelRatioF());
    ComposeInto(m_imgBuffer, true);
    return m_imgBuffer;
}

// The whole frame is recomposed even for a partial update. Source mode copies the buffer's pixels,
// alpha included, rather than blending them over what is there.
void CQuilloryDlg::paintEvent(QPaintEvent* event) {
    ComposeFrame();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The frame holds device pixels: drawn whole, clipped to what needs painting.
    painter.setClipRect(event->rect());
    painter.drawImage(QPoint(0, 0), m_imgBuffer);
}

// ---- commands ---------------------------------------------------------------

void CQuilloryDlg::OnCommand(int nId) {
    // The slide lets queued calls run while it waits; a command among them
    // (a close from the window system) waits for the slide's end.
    if (m_bAnimating) {
        m_nPendingCommand = nId;
        return;
    }
    // Once the dialog has ended, buttons and queued closes do nothing.
    if (m_bEnded) return;
    switch (nId) {
        case IDC_CLOSE:
            OnClose();
            break;
        case IDC_MINIMISE:
            OnMinimise();
            break;
        case IDC_DISPLAY_MODE:
            OnDisplayMode();
            break;
        case IDC_SYNC:
            OnSync();
            break;
        case IDC_ACCOUNT:
            OnAccount();
            break;
        default:
            break;
    }
}

// Slides out first, then ends, so that EndDialog's hide follows the animation.
void CQuilloryDlg::OnClose() {
    AnimateShow(false);
    EndDialog(IDOK);
}

void CQuilloryDlg::OnMinimise() {
    m_pShadow->hide();
    showMinimized();
}

// The pads are hidden, the window slides out, and it is resized for the new mode. The button
// picture, the panel layout and the shadow picture change while it is hidden, then it slides back
// in with the shadow and the focus.
void CQuilloryDlg::OnDisplayMode() {
    // A pad stands beside a card of the old mode's layout.
    m_pPreview->HideActionPads();
    AnimateShow(false);
    const bool wide = !m_pPreview->IsWide();
    SetDisplayMode(wide);
    m_pDisplayMode->SetImageSet(wide);
    update(m_pDisplayMode->geometry());
    m_pPreview->SetMode(wide);
    m_pShadow->Painter().LoadBackground(wide ? kWideShadow : kNarrowShadow);
    m_pShadow->Painter().Render(false, 0);
    AnimateShow(true);
    ShowShadow();
    ActivateWindow(*this);
    setFocus();
}

void CQuilloryDlg::OnSync() {
    CSyncWorker* worker = m_services.pWorker;
    if (worker == nullptr) return;
    // While a pass runs, the click cancels it and clears the flag at once, so a second click
    // before the pass ends goes to OnButton.
    if (m_bSyncing.exchange(false))
        worker->CancelSync();
    else
        m_syncDriver.OnButton();
}

// A repeated choice changes nothing and writes no setting.
void CQuilloryDlg::SetPaused(bool bPaused) {
    if (bPaused == m_syncDriver.Paused()) return;
    m_syncDriver.SetPaused(bPaused);
    CUserSettings* settings = m_services.pSettings;
    // Not remembered, the choice still holds until the program ends.
    if (settings != nullptr && !settings->SetPaused(bPaused))
        qWarning("Quillory: the pause is not remembered: %s", qPrintable(settings->Error()));
}

bool CQuilloryDlg::IsShown() const { return isVisible() && !isMinimized(); }

// The window is shown even when the id is not in the panel.
bool CQuilloryDlg::OpenCapture(std::int64_t nFileId) {
    SetShown(true);
    const int index = m_pPreview->FindItem(nFileId);
    if (index < 0) return false;
    m_pPreview->Coordinator().OpenItem(index);
    return true;
}

bool CQuilloryDlg::CopyCapture(std::int64_t nFileId) {
    const int index = m_pPreview->FindItem(nFileId);
    if (index < 0) return false;
    // The copied mark is set before the clipboard copy and stays even if the copy fails.
    m_pPreview->MarkItemCopied(index);
    return CopyCaptureToClipboard(m_pPreview->Items().ItemPath(index),
                                  QGuiApplication::clipboard());
}

// Showing an already shown window only activates it. A minimized window is restored without the
// slide, because the slide starts from a normal geometry.
void CQuilloryDlg::SetShown(bool bShow) {
    if (bShow == IsShown()) {
        if (bShow) ActivateWindow(*this);
        return;
    }
    if (bShow) {
        if (isMinimized()) {
            showNormal();
            ShowShadow();
        } else {
            AnimateShow(true);
            show();
        }
        ActivateWindow(*this);
        setFocus();
        return;
    }
    // Nothing of the window stays behind on the screen.
    m_pLogoutDlg->hide();
    m_pPreview->HideActionPads();
    // A minimized window is hidden directly together with its shadow; only a normal one slides
    // out.
    if (isMinimized()) {
        hide();
        m_pShadow->hide();
    } else {
        AnimateShow(false);
    }
}

void CQuilloryDlg::OnAccount() { m_pLogoutDlg->ShowCard(this, m_services.strAccountId); }

void CQuilloryDlg::LoadItems() { m_pPreview->LoadItems(m_services.pDataSet); }

// ---- timers and the worker ----------------------------------------------------

void CQuilloryDlg::OnSyncTimer() { m_syncDriver.OnTick(); }

// When Tick returns true, the spin has ended: the timer stops and the whole window is repainted.
// The angle and the progress poll still run on that last tick.
void CQuilloryDlg::OnSpinnerTimer() {
    if (m_spinner.Tick(m_bSyncing.load())) {
        m_timerSpinner.stop();
        update();
    }
    m_pSync->SetAngle(m_spinner.Angle() % 360);
    update(m_pSync->geometry());
    m_syncDriver.PollProgress();
}

// Nothing to do if a slide-out or another path already hid the snapshot.
void CQuilloryDlg::OnShownTimer() {
    m_timerShown.stop();
    if (!m_pSnapshotWnd->isVisible()) return;
    m_pSnapshotWnd->hide();
    m_pSnapshotWnd->Painter().Render(false, 0);
    ShowShadow();
    m_pShadow->Painter().Render(false, 100);
}

// A plain posted event rather than a queued call: the worker hands over
// nothing but the wake-up, and no Qt-internal object crosses the threads.
void CQuilloryDlg::BeginSyncPass() {
    // Runs on the worker thread; the atomic store makes the flag readable by OnSync and the
    // spinner.
    m_bSyncing.store(true);
    HandOverPassEvent(std::nullopt);
}

void CQuilloryDlg::EndSyncPass(const SyncPassOutcome& outcome) {
    m_bSyncing.store(false);
    HandOverPassEvent(outcome);
}

// One wake-up for all that is queued until the window thread takes it.
void CQuilloryDlg::HandOverPassEvent(std::optional<SyncPassOutcome> event) {
    // No value means a pass started; a value means a pass ended with that outcome. Only the push
    // onto an empty queue posts: for example, three events queued before the window thread runs
    // cause one post, and TakePassEvents handles all three in order.
    bool bWake = false;
    {
        std::lock_guard lock(m_mutexPassEvents);
        bWake = m_passEvents.empty();
        m_passEvents.push_back(std::move(event));
    }
    if (bWake) QCoreApplication::postEvent(m_pPassEventPump, new QEvent(QEvent::User));
}

void CQuilloryDlg::TakePassEvents() {
    std::deque<std::optional<SyncPassOutcome>> events;
    {
        std::lock_guard lock(m_mutexPassEvents);
        // The queue is swapped out under the lock so that the handlers run unlocked. A push made
        // meanwhile finds the queue empty again and posts a new wake-up.
        events.swap(m_passEvents);
    }
    for (const std::optional<SyncPassOutcome>& event : events) {
        if (!event) {
            m_timerSpinner.start();
            update();
            m_spinner.Start();
            m_syncDriver.OnPassStarted();
        } else {
            m_syncDriver.OnPassEnded(*event);
            if (m_services.passEnded) m_services.passEnded(*event);
        }
    }
}

// Reports from the sync side reach the panel through its IPreviewItems interface.
IPreviewItems* CQuilloryDlg::ReportTarget() { return m_pPreview; }

// ---- window events ------------------------------------------------------------

void CQuilloryDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls(width(), height());
}

void CQuilloryDlg::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    PlaceShadow(geometry(), false);
}

void CQuilloryDlg::mousePressEvent(QMouseEvent* event) {
    // A left press in the top band starts a window move instead of going to the children.
    if (event->button() == Qt::LeftButton && event->position().y() < CMainLayout::kDragBandHeight) {
        m_drag.Start(*this, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CQuilloryDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag.Follow(*this, event->globalPosition().toPoint(),
                      event->buttons().testFlag(Qt::LeftButton))) {
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CQuilloryDlg::mouseReleaseEvent(QMouseEvent* event) {
    // Any left release ends a window move, whether one was running or not.
    if (event->button() == Qt::LeftButton) m_drag.Stop();
    QWidget::mouseReleaseEvent(event);
}

void CQuilloryDlg::wheelEvent(QWheelEvent* event) {
    // The panel scrolls wherever the wheel turns over the window. An event it
    // does not take comes back here and stops.
    if (m_bForwardingWheel) {
        event->ignore();
        return;
    }
    // The flag breaks the loop when the panel ignores the event and it propagates back to this
    // window.
    m_bForwardingWheel = true;
    QCoreApplication::sendEvent(m_pPreview, event);
    m_bForwardingWheel = false;
}

// Escape and Enter are swallowed, so they never reach a default close.
void CQuilloryDlg::keyPressEvent(QKeyEvent* event) {
    // Only the close button closes the window.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            if (OpenSearchFor(*event)) {
                event->accept();
                return;
            }
            QWidget::keyPressEvent(event);
    }
}

// Ctrl+F opens an empty search. Otherwise a key with printable, non-blank text and no Ctrl, Alt or
// Meta opens the search with that text: Shift+A opens it with "A", while Space, which trims to
// empty, does not. The keypad modifier is dropped so that keypad digits count.
bool CQuilloryDlg::OpenSearchFor(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_F && modifiers == Qt::ControlModifier) {
        m_pSearch->Open();
        return true;
    }
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint() || text.trimmed().isEmpty()) return false;
    m_pSearch->Open(text);
    return true;
}

void CQuilloryDlg::OnSearchClosed() {
    // The panel gets its height back first, so its old scroll position fits again.
    LayoutControls(width(), height());
    m_pPreview->ClearFilter();
    m_pPreview->setFocus(Qt::OtherFocusReason);
    update();
}

void CQuilloryDlg::closeEvent(QCloseEvent* event) {
    // The close is always refused. A programmatic close() does nothing, and only a spontaneous one
    // becomes a queued close command.
    event->ignore();
    // The window system's close (taskbar, keyboard shortcut) is the close
    // button's; the slide runs after this handler.
    if (event->spontaneous())
        QMetaObject::invokeMethod(
            this, [this] { OnCommand(IDC_CLOSE); }, Qt::QueuedConnection);
}

void CQuilloryDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // The shadow is a separate window, so it has to follow minimizing and restoring by hand; the
    // restore repaints before the shadow shows.
    if (windowState().testFlag(Qt::WindowMinimized)) {
        m_pShadow->hide();
    } else if (change->oldState().testFlag(Qt::WindowMinimized)) {
        repaint();
        ShowShadow();
    }
}

bool CQuilloryDlg::event(QEvent* event) {
    // The base handling runs first, and its result is returned unchanged.
    const bool handled = QWidget::event(event);
    // Coming back from another program: the shadow returns with the focus.
    // Not while the window slides in; the end of the slide shows it.
    if (event->type() == QEvent::WindowActivate && isVisible() &&
        !windowState().testFlag(Qt::WindowMinimized) && !m_pSnapshotWnd->isVisible() &&
        !m_timerShown.isActive() && !m_bEnded) {
        ShowShadow();
        setFocus();
    }
    return handled;
}
