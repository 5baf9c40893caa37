/*
 * Implements the shared action pad, a tool-window strip whose buttons, added through AddButton,
 * send Delete and Export to the subclass's OnDelete and OnExport. ShowPad drives visibility: it
 * sets focus behaviour by where the pad is shown, renders every fade step from CPadFade, and
 * updates the shown-timer guard whose condition is !m_bFromPanel. OnIdleTick counts 200 ms ticks
 * spent with the pointer outside the frame and hides a viewer-side pad once the count passes
 * kIdleTicks. Export hides the pad, asks once for a folder, then hands each item back to the panel
 * before copying it.
 */
#include "action_pad.h"

#include <cstdio>

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <skin/motion.h>
#include <uikit/ui_strings.h>

#include "capture_export.h"
#include "pad_fade.h"

CActionPad::CActionPad(QWidget* parent, IPadHost* pPanel, unsigned nBackground,
                       FolderChooser chooseFolder)
    : LayeredWindow(parent, Qt::Tool),
      m_plug(this),
      m_pPanel(pPanel),
      m_fnChooseFolder(std::move(chooseFolder)),
      // Shown for the panel the tick has nothing to count.
      m_timerWhenShown(*this, m_timer, [this] { return !m_bFromPanel; }) {
    setWindowTitle(QStringLiteral("Quillory"));
    // An empty chooser is replaced by the desktop's directory dialog, which opens in the home
    // folder.
    if (!m_fnChooseFolder) {
        m_fnChooseFolder = [](QWidget* pOwner, const QString& strTitle) {
            return QFileDialog::getExistingDirectory(pOwner, strTitle, QDir::homePath());
        };
    }
    // Sized to its picture and kept above every window.
    m_plug.Attach(this, nBackground);
    m_timer.setInterval(kTickMs);
    // The tick passes the current global pointer position, so OnIdleTick works only from its
    // argument and can be driven with any point.
    connect(&m_timer, &QTimer::timeout, this, [this] { OnIdleTick(QCursor::pos()); });
}

CTransButton* CActionPad::AddButton(int nId, unsigned normal, unsigned hover, unsigned pressed,
                                    int nTip, const QPoint& at) {
    auto* button = new CTransButton(nId, this);
    button->LoadImages(normal, hover, pressed);
    button->SetTipText(UiString(nTip));
    button->move(at);
    m_buttons.push_back(button);
    // Every button shares this handler; ids other than IDC_DELETE and IDC_EXPORT, such as
    // IDC_COPY, do nothing here.
    connect(button, &CTransButton::command, this, [this](int id) {
        if (id == IDC_DELETE)
            OnDelete();
        else if (id == IDC_EXPORT)
            OnExport();
    });
    return button;
}

// Linear search that returns the first button with that id, or nullptr when no button has it.
CTransButton* CActionPad::Button(int nId) const {
    for (CTransButton* button : m_buttons)
        if (button->GetDlgCtrlID() == nId) return button;
    return nullptr;
}

void CActionPad::DrawControls(QPainter& dc, int, int) {
    for (CTransButton* button : m_buttons) DrawIfVisible(*button, dc);
}

// Every step is rendered within this one call. m_nPercent keeps the last rendered step for
// OnInvalidate, and m_vecLastFade records all of them in order.
void CActionPad::Fade(bool bShow) {
    m_vecLastFade.clear();
    for (int percent : CPadFade::Steps(bShow, MotionReduced())) {
        m_nPercent = percent;
        m_plug.Render(m_bFromPanel, percent);
        m_vecLastFade.push_back(percent);
    }
}

// The position is read on entry and restored after hiding, so hiding does not move the pad.
// m_bShown stays false through the fade-in, which makes OnInvalidate redraw at m_nPercent rather
// than 100.
void CActionPad::ShowPad(bool bShow, bool bFromPanel) {
    const QPoint at = pos();
    m_bFromPanel = bFromPanel;
    m_nIdleTicks = 0;
    m_bShown = false;
    if (bShow) {
        // Beside a viewer the keyboard stays with the viewer (its Escape closes
        // it); for the panel the pad takes it, as its wheel and Escape need.
        setAttribute(Qt::WA_ShowWithoutActivating, !bFromPanel);
        // The flag is changed only when it differs, because setting window flags on a widget
        // recreates its native window and hides it.
        if (windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) == bFromPanel)
            setWindowFlag(Qt::WindowDoesNotAcceptFocus, !bFromPanel);
        m_nPercent = 0;
        // The pad is drawn at 0 before show(), so its first visible frame is transparent.
        m_plug.Render(bFromPanel, 0);
        show();
        Fade(true);
        m_bShown = true;
        m_timerWhenShown.Update();
        return;
    }
    Fade(false);
    hide();
    move(at);
    m_timerWhenShown.Update();
}

// The limit is checked before counting. With kIdleTicks 24, the 25th tick outside brings the count
// to 25, and the 26th tick hides the pad, about 5 s at 200 ms. A tick inside the frame does not
// reset the count; only ShowPad and ResetIdleCount do.
void CActionPad::OnIdleTick(const QPoint& ptCursor) {
    if (!isVisible() || m_bFromPanel) return;
    if (m_nIdleTicks > kIdleTicks) ShowPad(false, false);
    if (!frameGeometry().contains(ptCursor)) ++m_nIdleTicks;
}

void CActionPad::ExportItems(std::vector<std::pair<int, std::int64_t>> items) {
    // The pad stays above every window, the chooser would open under it.
    ShowPad(false, true);
    const QString folder = m_fnChooseFolder(this, kChooserTitle);
    // When the chooser is cancelled, the pad stays hidden and nothing is exported.
    if (folder.isEmpty()) return;
    for (const auto& [nIndex, nItemId] : items) {
        // Each position and id go back through the panel's ResolveItem; a negative result skips
        // that item, and every item is skipped when there is no panel.
        const int index = m_pPanel != nullptr ? m_pPanel->ResolveItem(nIndex, nItemId) : -1;
        if (index < 0) continue;
        QString error;
        // Not shown to the user, as before; kept where a user can find it.
        if (!ExportCaptureFile(m_pPanel->ItemPath(index), folder, &error))
            std::fprintf(stderr, "quillory: export failed: %s\n", qPrintable(error));
    }
}

// Redraws fully opaque once a fade-in has finished, and otherwise at the last rendered fade step.
void CActionPad::OnInvalidate() { m_plug.Render(false, m_bShown ? 100 : m_nPercent); }

bool CActionPad::event(QEvent* event) {
    const bool handled = LayeredWindow::event(event);
    // The base class handles the event first. A pad shown for the panel then hides when its window
    // loses activation, which is why ShowPad lets it take focus in that case.
    if (event->type() == QEvent::WindowDeactivate && m_bShown && m_bFromPanel) ShowPad(false, true);
    return handled;
}

void CActionPad::wheelEvent(QWheelEvent* event) {
    // A wheel turn over a pad shown for the panel hides it before the base class sees the event.
    if (m_bFromPanel) ShowPad(false, true);
    LayeredWindow::wheelEvent(event);
}

void CActionPad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return LayeredWindow::mousePressEvent(event);
    // A press between the buttons drags the pad.
    m_drag.Start(*this, event->globalPosition().toPoint());
}

void CActionPad::mouseMoveEvent(QMouseEvent* event) {
    // Follow is told on every move whether the left button is still held.
    m_drag.Follow(*this, event->globalPosition().toPoint(), event->buttons() & Qt::LeftButton);
}

void CActionPad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_drag.Stop();
    LayeredWindow::mouseReleaseEvent(event);
}

void CActionPad::keyPressEvent(QKeyEvent* event) {
    // Escape hides the pad but keeps its panel or viewer mode. The event is accepted so it does
    // not travel on to the parent.
    if (event->key() == Qt::Key_Escape) {
        ShowPad(false, m_bFromPanel);
        event->accept();
        return;
    }
    LayeredWindow::keyPressEvent(event);
}
