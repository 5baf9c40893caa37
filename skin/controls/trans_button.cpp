/*
 * A skinned button that never paints itself; the owner window calls DrawInto. It holds two image
 * sets, A and B, each with a normal, hover and pressed picture. Mouse and focus events set the
 * hover and press flags, and SetState then picks the picture and asks the owner to redraw. A
 * release inside the button, or Return, Enter or Space, emits command with its id. The window text
 * before the first newline is the caption, and the rest is the tip shown after a delay.
 */
#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "skin/accessibility.h"
#include "skin/controls.h"

CTransButton::CTransButton(int nId, QWidget* parent, const QString& windowText)
    : QWidget(parent), m_nId(nId), m_tooltip(this) {
    // Installed here as well, so a button gets its interface even before any window registers
    // parts.
    InstallSkinAccessibility();
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setCursor(ButtonCursor());
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(kTipDelayMs);
    connect(&m_tipTimer, &QTimer::timeout, this, &CTransButton::ShowTip);
    SetWindowText(windowText);
}

void CTransButton::SetWindowText(const QString& text) {
    // "Play\nStart" gives the caption Play and the tip Start. Text without a newline clears the
    // tip.
    const qsizetype br = text.indexOf(QLatin1Char('\n'));
    m_strCaption = br < 0 ? text : text.left(br);
    SetTipText(br < 0 ? QString() : text.mid(br + 1));
}

void CTransButton::SetTipText(const QString& tip) {
    m_strTip = tip;
    m_tooltip.SetText(tip);
    // Hides a tip already on screen once it has been cleared.
    if (tip.isEmpty()) m_tooltip.hide();
}

// A state outside kNormal to kPressed gives null.
const QImage* CTransButton::Image(bool setB, int state) const {
    if (state < kNormal || state > kPressed) return nullptr;
    return (setB ? m_setB : m_setA)[static_cast<size_t>(state)].get();
}

void CTransButton::SetImage(bool setB, int state, const QImage& image) {
    if (state < kNormal || state > kPressed) return;
    auto& slot = Set(setB)[static_cast<size_t>(state)];
    // The current picture pointer is dropped before its image is freed, so it never points at a
    // deleted image.
    if (slot.get() == m_pImage) m_pImage = nullptr;
    slot.reset();
    // A null image leaves the slot empty; others are stored in premultiplied ARGB.
    if (!image.isNull())
        slot = std::make_unique<QImage>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

bool CTransButton::LoadImages(unsigned normal, unsigned hover, unsigned pressed, bool setB) {
    const unsigned ids[3] = {normal, hover, pressed};
    bool all = true;
    for (int state = kNormal; state <= kPressed; ++state) {
        QImage image;
        // An id of 0 means no picture. The slot is still cleared, and the result turns false if
        // any state lacks a picture.
        if (ids[state] == 0 || !LoadPngResource(ids[state], QString::fromLatin1(kResPng), &image))
            all = false;
        SetImage(setB, state, image);
    }
    // Only the A set's normal picture sets the button's size.
    if (!setB && m_setA[kNormal]) resize(SkinSize(*m_setA[kNormal]));
    SetState(false);
    return all;
}

// Pressed beats hover. A state without a picture keeps the previous picture and m_nState, and
// DrawInto then shows the look by a shift. With no pictures at all, the owner still redraws so a
// caption-only button shows its new state.
void CTransButton::SetState(bool hover) {
    const ImageSet& set = CurrentSet();
    int state = kNormal;
    if (m_bPressed)
        state = kPressed;
    else if (hover)
        state = kHover;
    const QImage* candidate = set[static_cast<size_t>(state)].get();
    if (candidate != nullptr && candidate != m_pImage) {
        m_pImage = candidate;
        m_nState = state;
        InvalidateOwner(this);
    } else if (m_pImage == nullptr && !set[kNormal] && !set[kHover] && !set[kPressed]) {
        InvalidateOwner(this);
    }
}

void CTransButton::SetImageSet(bool useB) {
    // Choosing the set already in use does nothing and raises no event.
    if (m_bSetB == useB) return;
    m_bSetB = useB;
    SetState(m_bHover);
    // Tells screen readers that the checked state changed, since the B set reads as checked.
    if (m_nAccessibleKind == kAccessibleToggle || m_nAccessibleKind == kAccessibleRadio) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        RaiseAccessibleEvent(&event);
    }
}

void CTransButton::SetAccessibleValue(double dValue, double dMaximum) {
    // A repeat call with the same values raises no event.
    if (dValue == m_dAccessibleValue && dMaximum == m_dAccessibleMaximum) return;
    m_dAccessibleValue = dValue;
    m_dAccessibleMaximum = dMaximum;
    QAccessibleValueChangeEvent event(this, dValue);
    RaiseAccessibleEvent(&event);
}

void CTransButton::SetCaptionColor(QRgb argb) { m_clrCaption.fill(argb); }

void CTransButton::SetCaptionColor(int state, QRgb argb) {
    if (state >= kNormal && state <= kPressed) m_clrCaption[static_cast<size_t>(state)] = argb;
}

// Centre of the turn: x 10 with w 20 gives 10 + 18.3 / 2 = 19.15.
QPointF CTransButton::TurnCentre(float x, float y, int w, int h) {
    const float cx = x + (static_cast<float>(w) - 1.7f) / 2.0f;
    const float cy = y + (static_cast<float>(h) - 0.5f) / 2.0f;
    return QPointF(cx, cy);
}

// Moving to the centre, rotating and moving back makes the picture turn about that point rather
// than the surface origin.
QTransform CTransButton::TurnTransform(int degrees, float x, float y, int w, int h) {
    const QPointF c = TurnCentre(x, y, w, h);
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(degrees);
    turn.translate(-c.x(), -c.y());
    return turn;
}

void CTransButton::DrawInto(QPainter& dc, int x, int y) const {
    const ImageSet& set = CurrentSet();
    // A look that has no picture of its own shows by a one-pixel shift:
    // down-right while pressed, up-left while hovered.
    int dx = 0;
    if (m_pImage != nullptr) {
        if (m_bPressed && m_pImage != set[kPressed].get())
            dx = 1;
        else if (m_bHover && !m_bPressed && m_pImage == set[kNormal].get())
            dx = -1;
        const int px = x + dx;
        const int py = y + dx;
        if (m_nAngle != 0) {
            // The turn is added to the surface's transform and taken off again.
            dc.save();
            dc.setTransform(
                TurnTransform(m_nAngle, static_cast<float>(px), static_cast<float>(py),
                              SkinSize(*m_pImage).width(), SkinSize(*m_pImage).height()),
                true);
            dc.drawImage(px, py, *m_pImage);
            dc.restore();
        } else {
            dc.drawImage(px, py, *m_pImage);
        }
    }

    if (IsFocusRingShown()) {
        // Inside the button's own rectangle: the owner redraws only that.
        dc.save();
        dc.setRenderHint(QPainter::Antialiasing, false);
        QPen pen{QColor::fromRgba(kFocusRingColor)};
        pen.setStyle(Qt::DotLine);
        dc.setPen(pen);
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(x, y, width() - 1, height() - 1);
        dc.restore();
    }

    // From here on, only the caption remains to draw.
    if (m_strCaption.isEmpty()) return;
    // Without a picture, the shift comes from the flags alone.
    if (m_pImage == nullptr) {
        if (m_bPressed)
            dx = 1;
        else if (m_bHover)
            dx = -1;
        x += dx;
        y += dx;
    }
    QFont captionFont(font().family());
    captionFont.setPointSize(9);
    captionFont.setWeight(QFont::Normal);
    // Measured in the font it is drawn with: the window font's size is the
    // desktop's, and a caption measured in it would sit off centre.
    const QSize extent =
        QFontMetrics(captionFont, dc.device()).size(Qt::TextSingleLine, m_strCaption);
    // Centred by the measured extent. The drawing rectangle is oversized and TextDontClip is set,
    // so the caption is not cut if the drawn text comes out wider.
    const int tx = x + (width() - extent.width()) / 2;
    const int ty = y + (height() - extent.height()) / 2;
    dc.save();
    dc.setFont(captionFont);
    // m_nState changes only when a picture is chosen, so a caption-only button keeps its normal
    // caption colour.
    dc.setPen(QColor::fromRgba(m_clrCaption[static_cast<size_t>(m_nState)]));
    dc.drawText(QRectF(tx, ty, extent.width() * 2 + 40, extent.height() * 2 + 20),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, m_strCaption);
    dc.restore();
}

void CTransButton::paintEvent(QPaintEvent*) {
    // The owner draws the button into its own picture.
}

// Runs kTipDelayMs after hovering starts. It checks again because the press or hover may have
// changed meanwhile, and shows the tip 20 px below the cursor.
void CTransButton::ShowTip() {
    if (m_bHover && !m_bPressed && !m_strTip.isEmpty())
        m_tooltip.ShowAt(QCursor::pos() + QPoint(0, 20));
}

// Only the first move after entering changes the state and starts the tip timer.
void CTransButton::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bHover) {
        m_bHover = true;
        SetState(true);
        if (!m_strTip.isEmpty()) m_tipTimer.start();
    }
    QWidget::mouseMoveEvent(event);
}

void CTransButton::leaveEvent(QEvent* event) {
    m_tipTimer.stop();
    m_tooltip.hide();
    m_bHover = false;
    SetState(false);
    QWidget::leaveEvent(event);
}

void CTransButton::mousePressEvent(QMouseEvent* event) {
    m_tipTimer.stop();
    m_tooltip.hide();
    // A press only records itself; the command waits for the release.
    if (event->button() == Qt::LeftButton && !m_bPressed) {
        m_bPressed = true;
        SetState(true);
    }
    // Accepted, so the press does not pass on to the owner.
    event->accept();
}

void CTransButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is no press of its own: the click
    // before it already sent the command (play/pause would toggle twice).
    if (event->button() == Qt::LeftButton && m_bPressed) {
        m_bPressed = false;
        SetState(m_bHover);
    }
    event->accept();
}

void CTransButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_bPressed) {
        m_bPressed = false;
        // Releasing outside the button cancels, so a drag off the button sends nothing.
        if (rect().contains(event->position().toPoint())) {
            SetState(true);
            emit command(m_nId);
        } else {
            SetState(false);
        }
    }
    event->accept();
}

void CTransButton::SetKeyboardFocusable(bool bFocusable) {
    // Tab focus only, so a click never gives the button focus.
    setFocusPolicy(bFocusable ? Qt::TabFocus : Qt::NoFocus);
}

void CTransButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    // The keypad modifier is ignored so that keypad Enter counts, while any other modifier passes
    // the key on. Auto-repeat is ignored, so a held key sends one command.
    const bool plain = (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == 0;
    if (!press || !plain || event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    emit command(m_nId);
}

void CTransButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // True only when focus arrived by Tab, Backtab or a shortcut, not by a click or by the window
    // becoming active.
    m_bKeyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                       reason == Qt::ShortcutFocusReason;
    InvalidateOwner(this);
}

void CTransButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_bKeyboardFocus = false;
    InvalidateOwner(this);
}
