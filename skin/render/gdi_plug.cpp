/*
 * Composes a layered window's picture and hands it to the window. The background is drawn at a
 * designed size, and the connected painter's controls are drawn over it. The result and an opacity
 * go to the owner when the owner is a LayeredWindow. Connect or Attach ties the plug to a painter
 * and its window, and LoadBackground or SetBackground set the picture and its size. Render then
 * resizes, raises and optionally activates the window before composing. SetBackground and SetSize
 * only store a size, so the window takes that size at the next Render or Connect.
 */
#include <QPainter>
#include <QtMath>

#include "skin/render.h"
#include "skin/window_order.h"

GdiPlug::GdiPlug(QWidget* owner) : m_pOwner(owner), m_hWnd(owner) {}

GdiPlug::~GdiPlug() = default;

void GdiPlug::Connect(_GDIplusWindow* painter) {
    m_pPainter = painter;
    // The owner becomes the painter's window, replacing the one given to the constructor; a null
    // painter leaves no owner and no window.
    m_hWnd = painter != nullptr ? painter->GetHwnd() : nullptr;
    m_pOwner = m_hWnd;
    // The window is sized here only when a background is already loaded, for example after
    // LoadBackground was called before Connect.
    if (m_pOwner != nullptr && m_pBackground && m_nWidth > 0 && m_nHeight > 0)
        m_pOwner->resize(m_nWidth, m_nHeight);
}

void GdiPlug::Attach(_GDIplusWindow* painter, unsigned backgroundId, bool topMost) {
    Connect(painter);
    LoadBackground(backgroundId);
    if (topMost && m_pOwner != nullptr &&
        !m_pOwner->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        // Changing flags hides a shown window; keep it as it was.
        const bool shown = m_pOwner->isVisible();
        m_pOwner->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (shown) m_pOwner->show();
    }
}

bool GdiPlug::LoadBackground(unsigned id) {
    // The old picture goes first, so a failed load leaves no background while the stored size
    // stays as it was.
    m_pBackground.reset();
    QImage image;
    if (!LoadPngResource(id, QString::fromLatin1(kResPng), &image)) return false;
    m_pBackground = std::make_unique<QImage>(std::move(image));
    // Size is in designed pixels: a 2x picture of 80 × 60 device pixels gives 40 × 30.
    m_nWidth = SkinSize(*m_pBackground).width();
    m_nHeight = SkinSize(*m_pBackground).height();
    if (m_pOwner != nullptr) m_pOwner->resize(m_nWidth, m_nHeight);
    return true;
}

bool GdiPlug::SetBackground(const QImage& image) {
    if (image.isNull()) return false;
    // A deep copy: the caller may change or drop its own picture afterwards.
    auto copy =
        std::make_unique<QImage>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    copy->detach();
    m_pBackground = std::move(copy);
    m_nWidth = SkinSize(*m_pBackground).width();
    m_nHeight = SkinSize(*m_pBackground).height();
    return true;
}

void GdiPlug::SetSize(int width, int height) {
    m_nWidth = qMax(0, width);
    m_nHeight = qMax(0, height);
}

int GdiPlug::ConstantAlpha(int percent) {
    // Worked: 50 % gives 127, 100 % and above give 255, and any negative percent gives 0.
    const int clamped = percent > 100 ? 100 : percent;
    const int alpha = static_cast<int>(clamped * 2.55);
    return alpha < 0 ? 0 : alpha;
}

void GdiPlug::Render(bool activate, int percent) {
    m_blend.SourceConstantAlpha = static_cast<unsigned char>(ConstantAlpha(percent));

    if (m_pOwner != nullptr) {
        if (m_nWidth > 0 && m_nHeight > 0) m_pOwner->resize(m_nWidth, m_nHeight);
        RaiseWindow(*m_pOwner);
        if (activate && m_pOwner->isVisible()) ActivateWindow(*m_pOwner);
    }
    // The controls are laid out in the window's size after the resize; with no owner, the stored
    // size is used.
    const int cx = m_pOwner != nullptr ? m_pOwner->width() : m_nWidth;
    const int cy = m_pOwner != nullptr ? m_pOwner->height() : m_nHeight;

    auto* layered = qobject_cast<LayeredWindow*>(m_hWnd);
    if (layered != nullptr) layered->MakeLayered();

    if (m_nWidth > 0 && m_nHeight > 0) {
        // Composed at the screen's resolution: the painter works in designed
        // pixels, pictures and text land on device pixels.
        const qreal ratio = m_pOwner != nullptr ? m_pOwner->devicePixelRatioF() : SkinPixelRatio();
        // Rounding up keeps a fractional ratio from cutting off a row: 101 × 1.5 = 151.5 gives 152
        // pixels.
        m_imgComposed = QImage(qCeil(m_nWidth * ratio), qCeil(m_nHeight * ratio),
                               QImage::Format_ARGB32_Premultiplied);
        m_imgComposed.setDevicePixelRatio(ratio);
        m_imgComposed.fill(Qt::transparent);
        QPainter dc(&m_imgComposed);
        dc.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                          QPainter::TextAntialiasing);
        if (m_pBackground) dc.drawImage(QRect(0, 0, m_nWidth, m_nHeight), *m_pBackground);
        if (m_pPainter != nullptr) m_pPainter->DrawControls(dc, cx, cy);
    } else {
        // With no size there is nothing to compose; the null picture makes the layered window draw
        // nothing and let clicks through.
        m_imgComposed = QImage();
    }

    // The opacity travels beside the picture instead of being multiplied into its pixels.
    if (layered != nullptr) layered->SetLayeredImage(m_imgComposed, m_blend.SourceConstantAlpha);
}
