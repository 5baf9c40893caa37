/*
 * Drives the recording player. The constructor lays the skinned buttons, the title field and the
 * time labels on the panel picture and wires their commands. Open clears what was shown, asks the
 * lazily made engine to open and play, centres the window and fades it in. A progress timer polls
 * the engine for position, duration and play state, moves the knob and repaints; it stops itself
 * once nothing changes, and play, pause, stop and knob drags restart it through WakeProgress. A
 * second timer, gated by a condition, keeps the host's pad up while the pointer is near; FadeOut
 * stores an edited title through the host, and Close also stops and closes the engine.
 */
#include "rec_player.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <skin/motion.h>
#include <uikit/ui_strings.h>

#include "pad_fade.h"
#include "rec_player_layout.h"
#include "viewer_window.h"

namespace {

// The default notifier is a modal information box with no owner and a single OK button; exec
// blocks until the user dismisses it.
void ShowInformation(const QString& strText, const QString& strCaption) {
    QMessageBox box(QMessageBox::Information, strCaption, strText, QMessageBox::Ok);
    box.exec();
}

}  // namespace

// Empty screen or notify functions fall back to the primary screen's geometry and ShowInformation,
// so m_screen and m_fnNotify are later called without checks. The pad timer's wrapper is handed a
// condition that holds only while the pointer was last near and this program is in front.
CRecPlayer::CRecPlayer(IViewerHost* pHost, MediaEngineFactory engineFactory, RectSource screen,
                       Notifier notify)
    : LayeredWindow(nullptr),
      m_plug(this),
      m_fnEngineFactory(std::move(engineFactory)),
      m_btnPlayPause(IDC_PLAY_PAUSE, this),
      m_btnStop(IDC_STOP, this),
      m_btnClose(IDC_CLOSE, this),
      m_btnKnob(IDC_KNOB, this),
      m_editTitle(IDC_TITLE, this),
      m_lblElapsed(IDC_ELAPSED, this, CRecPlayerLayout::TimeText(0)),
      m_lblTotal(IDC_TOTAL, this),
      m_pHost(pHost),
      m_screen(screen ? std::move(screen) : RectSource(PrimaryScreenGeometry)),
      m_fnNotify(notify ? std::move(notify) : Notifier(ShowInformation)),
      m_timerPadWhenShown(*this, m_timerPad,
                          [this] { return m_bPointerNear && ProgramInFront(); }) {
    setWindowTitle(QStringLiteral("Quillory"));
    setMouseTracking(true);
    // Sized to its panel picture and kept above every window.
    m_plug.Attach(this, kBackground);
    // If the panel picture gives no width, 525 (the width noted for the background) is used, so
    // the width-based positions below still land on the panel.
    const int width = m_plug.Width() > 0 ? m_plug.Width() : 525;

    m_btnPlayPause.LoadImages(170, 172, 171);
    // The call flagged true fills the alternate set, which SetImageSet(true) later switches the
    // button to.
    m_btnPlayPause.LoadImages(173, 175, 174, true);
    m_btnPlayPause.SetTipText(UiString(IDS_PLAY_PAUSE));
    // Set B shows while playing.
    m_btnPlayPause.SetAccessibleKind(CTransButton::kAccessibleToggle);
    m_btnStop.LoadImages(176, 178, 177);
    m_btnStop.SetTipText(UiString(IDS_STOP));
    m_btnClose.LoadImages(291, 290, 289);
    m_btnClose.SetTipText(UiString(IDS_CLOSE));
    m_btnKnob.LoadImages(182, 184, 183);
    m_btnKnob.SetTipText(UiString(IDS_PLAY_PROGRESS));
    m_btnKnob.SetAccessibleKind(CTransButton::kAccessibleSlider);
    m_editTitle.setAccessibleName(UiString(IDS_ACC_TITLE));
    // If the fill image fails to load, m_imgFill stays null and DrawControls skips the fill.
    LoadPngResource(kProgressFill, QString::fromLatin1(kResPng), &m_imgFill);

    m_btnPlayPause.move(CRecPlayerLayout::PlayPausePos(width));
    m_btnStop.move(CRecPlayerLayout::StopPos(width));
    m_btnClose.move(CRecPlayerLayout::ClosePos(width));
    // Progress 0 puts the knob at (36, 60), the start of its groove.
    m_btnKnob.move(CRecPlayerLayout::KnobPos(0));
    m_editTitle.setGeometry(CRecPlayerLayout::TitleRect());
    // Only the point size changes; the field keeps its own font family.
    QFont font = m_editTitle.font();
    font.setPointSize(kTitlePoints);
    m_editTitle.setFont(font);
    m_lblElapsed.setGeometry(CRecPlayerLayout::ElapsedRect());
    m_lblTotal.setGeometry(CRecPlayerLayout::TotalRect(width));

    connect(&m_btnPlayPause, &CTransButton::command, this, &CRecPlayer::OnPlayPause);
    connect(&m_btnStop, &CTransButton::command, this, &CRecPlayer::OnStop);
    // The close button runs Close, not just FadeOut, so the engine is stopped and its media
    // dropped.
    connect(&m_btnClose, &CTransButton::command, this, &CRecPlayer::Close);

    // Presses and moves over the player and its controls, but for the close
    // button, keep the pad up; each is seen once, where it is addressed. The
    // labels let the pointer through to the player, which drags from there.
    installEventFilter(this);
    for (QWidget* child :
         {static_cast<QWidget*>(&m_btnPlayPause), static_cast<QWidget*>(&m_btnStop),
          static_cast<QWidget*>(&m_btnKnob), static_cast<QWidget*>(&m_editTitle)}) {
        // Without this, a press a control does not handle would reach the player's mousePressEvent
        // and start a window drag.
        child->setAttribute(Qt::WA_NoMousePropagation);
        child->installEventFilter(this);
    }
    // The close button gets no filter, so pressing it does not call ShowPad, yet its presses still
    // cannot start a drag.
    m_btnClose.setAttribute(Qt::WA_NoMousePropagation);
    m_lblElapsed.setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lblTotal.setAttribute(Qt::WA_TransparentForMouseEvents);

    // Both timers are only configured here: Open starts the progress timer, and the pad timer runs
    // through m_timerPadWhenShown.
    m_timerProgress.setInterval(kProgressTimerMs);
    connect(&m_timerProgress, &QTimer::timeout, this, &CRecPlayer::OnProgressTimer);
    m_timerPad.setInterval(kPadTimerMs);
    connect(&m_timerPad, &QTimer::timeout, this, &CRecPlayer::OnPadTimer);
}

// The engine is stopped and closed here only while media is still open; after Close, m_bMedia is
// false and both steps are already done.
CRecPlayer::~CRecPlayer() {
    m_timerProgress.stop();
    m_timerPad.stop();
    if (m_pEngine && m_bMedia) {
        m_pEngine->Stop();
        m_pEngine->Close();
    }
}

// The flag, not the pointer, records that the factory was asked. A factory that returned null, or
// no factory at all, is never asked again, so every later Open shows the no-player message.
IMediaEngine* CRecPlayer::Engine() {
    if (!m_bEngineMade) {
        m_bEngineMade = true;
        if (m_fnEngineFactory) m_pEngine = m_fnEngineFactory();
    }
    return m_pEngine.get();
}

// Fails only when there is no engine. An engine that cannot open the file still yields true with
// m_bMedia false: the window shows zeroed times and the first progress tick stops the timer.
bool CRecPlayer::Open(const QString& strPath, int nIndex, std::int64_t nItemId,
                      const QString& strTitle) {
    if (Engine() == nullptr) {
        m_fnNotify(UiString(IDS_NO_MEDIA_PLAYER), UiString(IDS_PROMPT));
        return false;
    }
    m_nIndex = nIndex;
    m_nItemId = nItemId;
    m_strPath = strPath;

    // For example, an empty title with the path "/rec/voice 1.m4a" shows "voice 1.m4a".
    m_strTitle = !strTitle.isEmpty() ? strTitle : QFileInfo(strPath).fileName();
    m_editTitle.setText(m_strTitle);
    setAccessibleName(m_strTitle);
    // A long title shows its beginning.
    m_editTitle.setCursorPosition(0);

    // Nothing of the recording played before may show for this one.
    m_dPosition = 0;
    m_dDuration = 0;
    m_nProgressX = 0;
    m_lblElapsed.setText(CRecPlayerLayout::TimeText(0));
    m_lblTotal.setText(CRecPlayerLayout::TimeText(0));
    m_btnKnob.move(CRecPlayerLayout::KnobPos(0));
    // The knob reads 0 of 0 to assistive tools until the first tick.
    m_btnKnob.SetAccessibleValue(0, 0);
    // The state is reset to not playing with set A shown, so the first tick that finds the engine
    // playing switches the button to set B.
    m_bPlaying = false;
    m_btnPlayPause.SetImageSet(false);

    m_bMedia = m_pEngine->Open(strPath);
    // Play is asked even when opening failed; with m_bMedia false, the first tick simply stops the
    // timer.
    m_pEngine->Play();
    m_timerProgress.start();

    // Centred on the screen: a 525 × 191 window on 0,0,1920×1080 goes to (697, 444), with integer
    // division rounding down.
    const QRect screen = m_screen();
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + (screen.height() - height()) / 2);
    ShowPad();
    FadeIn();
    return true;
}

// The progress timer stops first, then FadeOut stores a changed title and hides, and the host
// hides its pads. The engine object is kept for the next Open and only its media is dropped. With
// m_bMedia false, WakeProgress and knob drags do nothing, and clearing the drag flag stops a knob
// held during closing from seeking after a reopen.
void CRecPlayer::Close() {
    m_timerProgress.stop();
    FadeOut();
    if (m_pHost != nullptr) m_pHost->HideActionPads();
    if (m_pEngine) {
        m_pEngine->Stop();
        m_pEngine->Close();
    }
    m_bMedia = false;
    m_bDraggingKnob = false;
}

// An unchanged title writes nothing; the host gets the index and the item id together.
void CRecPlayer::SaveTitle() {
    const QString title = m_editTitle.text();
    if (title == m_strTitle) return;
    if (m_pHost != nullptr) m_pHost->SetItemTag(m_nIndex, m_nItemId, title);
    // Stored: a second fade-out (Escape, then close) has nothing more to store.
    m_strTitle = title;
}

// Renders every step of CPadFade's sequence in a row without returning to the event loop and
// records each one. Steps(true) is 0, 3, … 99 in 34 steps; with reduced motion it is the end value
// alone. m_nPercent tracks the current step, so a repaint during the fade uses that alpha.
void CRecPlayer::Fade(bool bShow) {
    m_vecLastFade.clear();
    for (int percent : CPadFade::Steps(bShow, MotionReduced())) {
        m_nPercent = percent;
        m_plug.Render(true, percent);
        m_vecLastFade.push_back(percent);
    }
}

// Rendering at 0 before show() makes the first visible frame transparent. m_bShown stays false
// through the fade so OnInvalidate renders at m_nPercent, not at 100. Focus then goes to the title
// so typing edits it.
void CRecPlayer::FadeIn() {
    m_bShown = false;
    m_nPercent = 0;
    m_plug.Render(true, 0);
    show();
    Fade(true);
    m_bShown = true;
    m_editTitle.setFocus();
}

// The title is saved first, even when the window is already hidden, so an edit is never lost. The
// position taken before the fade is put back after hide.
void CRecPlayer::FadeOut() {
    SaveTitle();
    m_bShown = false;
    if (!isVisible()) return;
    const QPoint at = pos();
    Fade(false);
    hide();
    move(at);
}

// Marks the pointer as near so the pad timer's condition can hold, lets the wrapper re-check it,
// and asks the host for this item's pad.
void CRecPlayer::ShowPad() {
    m_bPointerNear = true;
    m_timerPadWhenShown.Update();
    if (m_pHost != nullptr) m_pHost->ShowViewerPad(m_nIndex, m_nItemId);
}

// The choice comes from the button's shown set, not from the engine: set B pauses, otherwise it
// plays. The button follows the engine only on ticks and in Open, so a press acts on the last
// ticked state.
void CRecPlayer::OnPlayPause() {
    if (!m_pEngine) return;
    if (m_btnPlayPause.IsSetB())
        m_pEngine->Pause();
    else
        m_pEngine->Play();
    WakeProgress();
}

void CRecPlayer::OnStop() {
    if (!m_pEngine) return;
    m_pEngine->Stop();
    // The next tick shows whatever position the engine reports after Stop; waking the timer makes
    // sure that tick comes.
    WakeProgress();
}

void CRecPlayer::WakeProgress() {
    // Without media the timer stays off.
    if (m_bMedia) KeepRunning(m_timerProgress);
}

void CRecPlayer::OnProgressTimer() {
    if (!m_pEngine || !m_bMedia) {
        m_timerProgress.stop();
        return;
    }
    // The old values are kept so the stop test below can tell whether this tick changed anything.
    const double dWasPosition = m_dPosition;
    const double dWasDuration = m_dDuration;
    m_dPosition = m_pEngine->Position();
    m_lblElapsed.setText(CRecPlayerLayout::TimeText(CRecPlayerLayout::WholeSeconds(m_dPosition)));
    m_dDuration = m_pEngine->Duration();
    m_lblTotal.setText(CRecPlayerLayout::TimeText(CRecPlayerLayout::WholeSeconds(m_dDuration)));
    // For example, 12.7 s of 95.4 s shows "00:12" and "01:35"; 13 % gives 13·430/100 = 55 px, and
    // the knob moves to (91, 60).
    m_nProgressX = CRecPlayerLayout::ProgressX(m_dPosition, m_dDuration);
    m_btnKnob.move(CRecPlayerLayout::KnobPos(m_nProgressX));
    m_btnKnob.SetAccessibleValue(CRecPlayerLayout::WholeSeconds(m_dPosition),
                                 CRecPlayerLayout::WholeSeconds(m_dDuration));
    const bool playing = m_pEngine->IsPlaying();
    // The button's images swap only when the engine's state differs from what the button last
    // showed.
    if (playing != m_bPlaying) {
        m_bPlaying = playing;
        m_btnPlayPause.SetImageSet(playing);
    }
    Invalidate();
    // Not playing and nothing new since the last tick: the labels and the knob
    // show the engine's final state, and the timer rests until the player is
    // asked to play, pause, stop or seek.
    if (!playing && m_dPosition == dWasPosition && m_dDuration == dWasDuration)
        m_timerProgress.stop();
}

// The pad rect comes from the host and is empty without one; the client rect is in global
// coordinates like the cursor. While the pointer is away and the pad still stands, nothing changes
// and the timer keeps ticking.
void CRecPlayer::OnPadTimer() {
    if (!PadTimerMayAct(*this)) return;
    const QPoint cursor = QCursor::pos();
    const QRect pad = m_pHost != nullptr ? m_pHost->ListPadRect() : QRect();
    const QRect client(mapToGlobal(QPoint(0, 0)), size());
    if (pad.contains(cursor) || client.contains(cursor)) {
        ShowPad();
    } else if (pad.isEmpty()) {
        // The pointer is away and the pad gone: nothing to keep up until the
        // pointer comes back, which its own events tell.
        m_bPointerNear = false;
        m_timerPadWhenShown.Update();
    }
}

void CRecPlayer::DrawControls(QPainter& dc, int, int) {
    // The fill is drawn before the controls so they lie over it. Its width is m_nProgressX, cut to
    // the image's width, and it is placed at kFillAt (46, 64).
    if (!m_imgFill.isNull() && m_nProgressX > 0) {
        const QSize size = SkinSize(m_imgFill);
        const QRect shown(0, 0, std::min(m_nProgressX, size.width()), size.height());
        dc.drawImage(QRect(CRecPlayerLayout::kFillAt, shown.size()), m_imgFill,
                     SkinSourceRect(m_imgFill, shown));
    }
    DrawIfVisible(m_btnPlayPause, dc);
    DrawIfVisible(m_btnStop, dc);
    DrawIfVisible(m_btnClose, dc);
    DrawIfVisible(m_btnKnob, dc);
    DrawIfVisible(m_editTitle, dc);
    DrawIfVisible(m_lblElapsed, dc);
    DrawIfVisible(m_lblTotal, dc);
}

void CRecPlayer::OnInvalidate() {
    // Faded out (Escape while playing), the player keeps counting unseen.
    if (!isVisible()) return;
    // Full opacity once shown; during a fade, the step being rendered.
    m_plug.Render(false, m_bShown ? 100 : m_nPercent);
}

void CRecPlayer::DragKnobTo(const QPoint& ptPlayer) {
    if (!m_pEngine || !m_bMedia) return;
    // Not clamped: with a duration of 120 s, x 42 seeks to 0 s and x 257 to (257−42)·120/430 = 60
    // s. The player's own position is updated at once, before the next tick.
    m_dPosition = CRecPlayerLayout::DragSeconds(ptPlayer.x(), m_dDuration);
    m_pEngine->SetPosition(m_dPosition);
    // Seeking also plays, so a knob dragged while paused resumes playback.
    m_pEngine->Play();
    WakeProgress();
}

// Watches the player and four of its children. For the knob, a left press starts a drag, a left
// release ends it, and moves during a drag seek to the pointer mapped into player coordinates. Any
// move, and any left or right press, on a watched object keeps the pad up. Every event then goes
// on to the base filter; none is consumed here.
bool CRecPlayer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
        type == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == &m_btnKnob) {
            // The knob keeps the pointer while its button is down, also off it.
            const QPoint at = m_btnKnob.mapTo(this, mouse->position().toPoint());
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
                m_bDraggingKnob = true;
            else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
                m_bDraggingKnob = false;
            else if (type == QEvent::MouseMove && m_bDraggingKnob)
                DragKnobTo(at);
        }
        if (type == QEvent::MouseMove ||
            (type == QEvent::MouseButtonPress &&
             (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)))
            ShowPad();
    }
    return LayeredWindow::eventFilter(watched, event);
}

void CRecPlayer::mousePressEvent(QMouseEvent* event) {
    // Only the left button drags the window; other buttons go to the base class.
    if (event->button() != Qt::LeftButton) return LayeredWindow::mousePressEvent(event);
    m_drag.Start(*this, event->globalPosition().toPoint());
    event->accept();
}

void CRecPlayer::mouseMoveEvent(QMouseEvent* event) {
    // Follow is told whether the left button is still held, so a move after a release that was
    // missed does not keep dragging.
    m_drag.Follow(*this, event->globalPosition().toPoint(), event->buttons() & Qt::LeftButton);
    event->accept();
}

void CRecPlayer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_drag.Stop();
    event->accept();
}

void CRecPlayer::keyPressEvent(QKeyEvent* event) {
    // Keys the viewer takes run FadeOut, not Close, so playback and the progress timer go on;
    // other keys go to the base class.
    if (!TakeViewerKey(event, [this] { FadeOut(); })) LayeredWindow::keyPressEvent(event);
}

void CRecPlayer::closeEvent(QCloseEvent* event) {
    // The window system's close is the dialog's cancel: the player fades out
    // and the window stays for the next recording.
    FadeOut();
    // Ignoring the event keeps Qt from closing the window itself; FadeOut has already hidden it
    // after its fade.
    event->ignore();
}
