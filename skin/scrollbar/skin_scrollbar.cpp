/*
 * Draws a skinned vertical scroll bar over a target widget and turns mouse input into scroll
 * requests. The requests are sent back to the target as CVScrollEvent. The target's state arrives
 * through SetScrollInfo, which ScrollInfoOf can build from a QScrollBar, and ApplyVScroll applies
 * a request to one. Draw lays out the track and thumb from that state and stores their rectangles
 * in bar-relative x, and the mouse handlers hit-test against them. A fade state steps from shown
 * to idle to hidden on OnFadeTick and back to shown on use.
 */
#include <limits>

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>

#include "skin/scrollbar.h"

QEvent::Type CVScrollEvent::TypeId() {
    // Registered on the first call only, so every request carries the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

SkinScrollInfo ScrollInfoOf(const QScrollBar& bar) {
    SkinScrollInfo info;
    info.cbSize = sizeof(SkinScrollInfo);
    info.fMask = 0x17;  // range, page, position, track position
    info.nMin = bar.minimum();
    info.nPage = static_cast<unsigned>(qMax(0, bar.pageStep()));
    // nMax includes the page: a bar from 0 to 90 with page 10 gives nMax 99, so nMax + 1 is the
    // whole content length of 100.
    info.nMax = bar.maximum() + qMax(0, bar.pageStep() - 1);
    info.nPos = bar.value();
    info.nTrackPos = bar.sliderPosition();
    return info;
}

void ApplyVScroll(QScrollBar& bar, int code, int pos) {
    switch (code) {
        case SB_LINEUP:
            bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case SB_LINEDOWN:
            bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case SB_PAGEUP:
            bar.triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case SB_PAGEDOWN:
            bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            bar.setValue(pos);
            break;  // the bar clamps to its range
        case SB_TOP:
            bar.setValue(bar.minimum());
            break;
        case SB_BOTTOM:
            bar.setValue(bar.maximum());
            break;
        default:
            break;
    }
}

namespace {

// Truncation toward zero that saturates instead of overflowing on
// nonsensical scroll states.
int TruncToInt(float value) {
    // NaN is the only value that is unequal to itself.
    if (!(value == value)) return 0;
    // This is the largest float below 2^31; any value at or above it would overflow the cast.
    if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483520.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

CSkinScrollBar::CSkinScrollBar(QWidget* target) : m_hTarget(target) {}

CSkinScrollBar::~CSkinScrollBar() = default;

void CSkinScrollBar::SetArea(const QRect& area) {
    m_bUseArea = true;
    m_rcArea = area;
}

bool CSkinScrollBar::LoadSet(unsigned track, unsigned thumb, unsigned hover, unsigned pressed) {
    QImage images[4];
    const unsigned ids[4] = {track, thumb, hover, pressed};
    bool all = true;
    for (int i = 0; i < 4; ++i)
        all = LoadPngResource(ids[i], QString::fromLatin1(kResPng), &images[i]) && all;
    SetImages(images[0], images[1], images[2], images[3]);
    return all;
}

bool CSkinScrollBar::LoadPanelImages() {
    return LoadSet(kPanelTrack, kPanelThumb, kPanelThumbHover, kPanelThumbPressed);
}

bool CSkinScrollBar::LoadViewerImages() {
    return LoadSet(kViewerTrack, kViewerThumb, kViewerThumbHover, kViewerThumbPressed);
}

void CSkinScrollBar::SetImages(const QImage& track, const QImage& thumb, const QImage& thumbHover,
                               const QImage& thumbPressed) {
    auto own = [](const QImage& image) {
        return image.isNull() ? nullptr : std::make_unique<QImage>(image);
    };
    m_pTrack = own(track);
    m_pThumb = own(thumb);
    m_pThumbHover = own(thumbHover);
    m_pThumbPressed = own(thumbPressed);
    // Points into the owned set without owning it, so it is reset whenever the set is replaced.
    m_pThumbImage = m_pThumb.get();
}

const QImage* CSkinScrollBar::ThumbImage(int state) const {
    switch (state) {
        case 0:
            return m_pThumb.get();
        case 1:
            return m_pThumbHover.get();
        case 2:
            return m_pThumbPressed.get();
        default:
            return nullptr;
    }
}

QRect CSkinScrollBar::Area() const {
    // An area given to SetArea wins over the target's own rectangle.
    if (m_bUseArea) return m_rcArea;
    return m_hTarget != nullptr ? m_hTarget->rect() : QRect();
}

int CSkinScrollBar::TrackWidth() const { return m_pTrack ? SkinSize(*m_pTrack).width() : 0; }

// The bar measures x from its own left edge: area.right − track width.
int CSkinScrollBar::ConvertX(int x) const {
    const QRect area = Area();
    // Example: area x 0, width 200 and track 12 turn x 195 into 7; x 188 or less gives 0 or below,
    // outside the bar.
    return x - (area.x() + area.width() - TrackWidth());
}

bool CSkinScrollBar::Scrollable() const {
    // Worked: nMax 99 with page 10 scrolls, while page 100 or more does not; the subtraction is
    // widened because nPage is unsigned.
    return m_info.nMax != 0 && m_info.nPage != 0 &&
           static_cast<long long>(m_info.nMax) - static_cast<long long>(m_info.nPage) > 0;
}

void CSkinScrollBar::InvalidateTarget() {
    if (m_hTarget == nullptr) return;
    m_hTarget->update();
    // A child target also repaints the part of its parent under it.
    if (QWidget* parent = m_hTarget->parentWidget(); parent != nullptr && !m_hTarget->isWindow())
        parent->update(m_hTarget->geometry());
}

void CSkinScrollBar::SendVScroll(int code, int pos) {
    if (m_hTarget == nullptr) return;
    CVScrollEvent request(code, pos);
    // sendEvent is synchronous: the target has handled the request before this returns.
    QCoreApplication::sendEvent(m_hTarget, &request);
}

bool CSkinScrollBar::SetScrollInfo(const SkinScrollInfo& info) {
    // A repeat of the stored info returns false and changes nothing.
    if (info == m_info) return false;
    m_info = info;
    if (Scrollable()) {
        if (m_nFade != kFadeShown) {
            m_nFade = kFadeShown;
            InvalidateTarget();
        }
    } else {
        // A state that cannot scroll is stored as all zero, so Scrollable stays false until new
        // info arrives.
        m_info = SkinScrollInfo{};
        m_bVisible = false;
    }
    return true;
}

void CSkinScrollBar::Draw(QPainter& graphics) {
    if (!Scrollable()) {
        m_bVisible = false;
        return;
    }
    if (m_nFade == kFadeHidden) return;
    m_bVisible = true;

    const QRect area = Area();
    const int right = area.x() + area.width();
    const int top = area.y() + kTrackMargin;
    const int bottom = area.y() + area.height() - kTrackMargin;
    const int trackHeight = bottom - top;
    const int trackWidth = TrackWidth();
    // The track and thumb rectangles count x from 0 at the bar's left edge, the same as ConvertX.
    m_rcTrack = QRect(0, top, trackWidth, trackHeight);
    if (m_pTrack)
        graphics.drawImage(QRectF(right - trackWidth, top, trackWidth, trackHeight), *m_pTrack);

    const float range = static_cast<float>(m_info.nMax) + 1.0f;
    // Worked: a 200 px track with page 10 and nMax 99 gives 200 × 10 / 100 = 20 px.
    float length = static_cast<float>(trackHeight) * static_cast<float>(m_info.nPage) / range;
    // A thumb shorter than kMinThumb is lengthened, and the length it gains comes off the span its
    // top moves over.
    if (length < kMinThumb) {
        m_fExtra = kMinThumb - length;
        length = kMinThumb;
    } else {
        m_fExtra = 0;
    }
    m_fThumbLen = length;
    m_fThumbTop =
        (static_cast<float>(trackHeight) - m_fExtra) * static_cast<float>(m_info.nPos) / range;

    const int thumbWidth = m_pThumbImage != nullptr ? SkinSize(*m_pThumbImage).width() : trackWidth;
    if (m_pThumbImage != nullptr)
        graphics.drawImage(QRectF(right - thumbWidth, top + m_fThumbTop, thumbWidth, length),
                           *m_pThumbImage);
    // The hit rectangle comes from the float thumb, saturated through TruncToInt.
    const int thumbTop = TruncToInt(static_cast<float>(top) + m_fThumbTop);
    const int thumbBottom = TruncToInt(static_cast<float>(top) + m_fThumbTop + length);
    m_rcThumb = QRect(0, thumbTop, thumbWidth, qMax(0, thumbBottom - thumbTop));
}

bool CSkinScrollBar::OnLButtonDown(const QPoint& point) {
    const QPoint at(ConvertX(point.x()), point.y());
    // A press at or left of the bar's first column, or on a hidden bar, returns false.
    if (!m_bVisible || at.x() <= 0) return false;
    bool handled = false;
    if (m_rcThumb.contains(at)) {
        if (m_pThumbPressed) m_pThumbImage = m_pThumbPressed.get();
        m_ptDragStart = point;
        // The drag counts from the thumb's drawn top, not from the press point, so the thumb does
        // not jump.
        m_nDragStartTop = TruncToInt(m_fThumbTop);
        m_bDragging = true;
        handled = true;
    } else if (m_rcTrack.contains(at)) {
        // A track press pages toward the pointer; ApplyVScroll ignores pos for paging.
        SendVScroll(at.y() < m_rcThumb.top() ? SB_PAGEUP : SB_PAGEDOWN, 0);
        handled = true;
    }
    if (handled && m_nFade != kFadeShown) {
        m_nFade = kFadeShown;
        InvalidateTarget();
    }
    return handled;
}

bool CSkinScrollBar::OnMouseMove(Qt::MouseButtons buttons, const QPoint& point) {
    if (m_bDragging && (buttons & Qt::LeftButton)) {
        m_nFade = kFadeShown;
        // This is the same span Draw uses, so a pointer move maps back to the position Draw would
        // show.
        const float span = static_cast<float>(m_rcTrack.height()) - m_fExtra;
        // Widened so that a long drag cannot overflow; dragging above the start stops the top at
        // 0.
        const long long moved =
            static_cast<long long>(m_nDragStartTop) + point.y() - m_ptDragStart.y();
        const float newTop = static_cast<float>(qMax(0LL, moved));
        if (span > 0) {
            // This inverts Draw: top 90 over a span of 200 with range 100 gives position 45; a
            // value past the end is not limited here.
            const int newPos = TruncToInt((static_cast<float>(m_info.nMax) + 1.0f) * newTop / span);
            if (newPos != m_info.nPos) {
                // Stored before sending, so a further move to the same position sends nothing.
                m_info.nPos = newPos;
                InvalidateTarget();
                SendVScroll(SB_THUMBTRACK, newPos);
            }
        }
        return true;
    }

    const QPoint at(ConvertX(point.x()), point.y());
    const bool onBar = m_bVisible && at.x() > 0;
    const bool overThumb = onBar && m_rcThumb.contains(at);
    const bool overTrack = onBar && m_rcTrack.contains(at);
    const QImage* wanted = overThumb ? m_pThumbHover.get() : m_pThumb.get();
    bool repaint = false;
    // A missing hover or plain picture keeps the current one.
    if (wanted != nullptr && wanted != m_pThumbImage) {
        m_pThumbImage = wanted;
        repaint = true;
    }
    if ((overThumb || overTrack) && m_nFade != kFadeShown) {
        m_nFade = kFadeShown;
        repaint = true;
    }
    return repaint;
}

bool CSkinScrollBar::OnLButtonUp(const QPoint& point) {
    if (m_bDragging) {
        m_bDragging = false;
        m_pThumbImage = m_pThumb.get();
        return true;
    }
    // A release on the visible bar is reported as handled even without a drag.
    return m_bVisible && ConvertX(point.x()) > 0;
}

bool CSkinScrollBar::OnFadeTick() {
    // The bar never fades while dragging.
    if (m_bDragging) return false;
    // Two ticks without use hide the bar: the first marks it idle, and the second hides it and
    // repaints.
    if (m_nFade == kFadeShown) {
        m_nFade = kFadeIdle;
        return false;
    }
    if (m_nFade == kFadeIdle) {
        m_nFade = kFadeHidden;
        InvalidateTarget();
        return true;
    }
    return false;
}

QRect CSkinScrollBar::GetBarRect() const {
    const QRect area = Area();
    // The rectangle starts at the bar's left edge, the point ConvertX measures from.
    return area.translated(area.width() - TrackWidth(), 0);
}
