#include "image_preview.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <skin/accessibility.h>
#include <skin/render.h>
#include <skin/window_order.h>
#include <uikit/drawing_resources.h>
#include <uikit/ui_strings.h>

#include "capture_file.h"
#include "image_placement.h"
#include "viewer_window.h"

CImagePreview::CImagePreview(IViewerHost* pHost, RectSource workArea, RectSource screen,
                             QWidget* parent)
    : LayeredWindow(parent, Qt::WindowStaysOnTopHint),
      m_btnClose(IDC_CLOSE, this),
      m_pHost(pHost),
      m_workArea(workArea ? std::move(workArea) : RectSource(PrimaryWorkArea)),
      m_screen(screen ? std::move(screen) : RectSource(PrimaryScreenGeometry)),
      m_timerPadWhenShown(*this, m_timerPad,
                          [this] { return m_bPointerNear && ProgramInFront(); }) {
    setWindowTitle(QStringLiteral("Quillory"));
    setMouseTracking(true);
    PrepareDrawingResources();

    m_btnClose.LoadImages(kCloseNormal, kCloseHover, kClosePressed);
    m_btnClose.SetTipText(UiString(IDS_CLOSE));
    connect(&m_btnClose, &CTransButton::command, this, &CImagePreview::Close);

    // Presses and moves over the picture, also through the close button,
    // keep the item's pad up.
    // Each is seen once, where it is addressed: moves the button leaves
    // unhandled do not travel on to the window.
    installEventFilter(this);
    m_btnClose.installEventFilter(this);
    m_btnClose.setAttribute(Qt::WA_NoMousePropagation);

    // The picture is drawn, not a widget: read by its file name.
    SetAccessibleParts(this, QAccessible::Window, [this] {
        std::vector<AccessiblePart> parts;
        if (m_image.isNull()) return parts;
        AccessiblePart picture;
        picture.role = QAccessible::Graphic;
        picture.strName = QFileInfo(m_strPath).fileName();
        picture.rect = m_rcImage;
        parts.push_back(std::move(picture));
        return parts;
    });

    resize(WorkArea().size());
    m_timerPad.setInterval(kPadTimerMs);
    connect(&m_timerPad, &QTimer::timeout, this, &CImagePreview::OnPadTimer);
}

CImagePreview::~CImagePreview() = default;

QRect CImagePreview::WorkArea() const {
    QRect area = m_workArea();
    if (area.isEmpty()) area = m_screen();
    return area;
}

bool CImagePreview::Open(const QString& strPath, int nIndex, std::int64_t nItemId) {
    m_nIndex = nIndex;
    m_nItemId = nItemId;
    m_strPath = strPath;
    setAccessibleName(QFileInfo(strPath).fileName());
    m_bFitMode = true;
    m_image = QImage();
    m_imgScaled = QImage();
    m_strError.clear();

    QImage picture = LoadCapturePicture(strPath, &m_strError);
    if (picture.isNull()) {
        // Nothing of an earlier picture may stay on screen.
        Compose();
        hide();
        return false;
    }
    m_image = std::move(picture);

    // The window covers the work area; read again at every opening, as the
    // screen may have changed since the last one.
    const QRect area = WorkArea();
    m_ptOffset = CImagePlacement::CentredOffset(m_image.size(), area.size());
    setGeometry(area);
    Compose();
    show();
    RaiseWindow(*this);
    ActivateWindow(*this);
    ShowPad();
    return true;
}

void CImagePreview::Close() {
    if (m_pHost != nullptr) m_pHost->HideActionPads();
    m_image = QImage();
    m_imgScaled = QImage();
    // Composed once more without the picture, so that the next opening never
    // flashes this one.
    Compose();
    hide();
}

void CImagePreview::ShowPad() {
    m_bPointerNear = true;
    m_timerPadWhenShown.Update();
    if (m_pHost != nullptr) m_pHost->ShowViewerPad(m_nIndex, m_nItemId);
}

const QImage& CImagePreview::ScaledPicture(const QSize& size, qreal ratio) {
    const QSize pixels(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
    if (m_imgScaled.size() != pixels || m_imgScaled.devicePixelRatio() != ratio) {
        m_imgScaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_imgScaled.setDevicePixelRatio(ratio);
    }
    return m_imgScaled;
}

void CImagePreview::Compose() {
    const QSize window = size();
    if (window.isEmpty()) {
        m_rcImage = QRect();
        SetLayeredImage(QImage(), m_blend.SourceConstantAlpha);
        return;
    }
    // Composed at the screen's resolution, so the picture keeps its own detail.
    const qreal ratio = devicePixelRatioF();
    QImage surface;
    EnsureCanvas(surface, window, ratio);
    surface.fill(Qt::transparent);
    QPainter dc(&surface);

    const QImage& backdrop = ViewerBackdrop();
    const QSize backdropSize = SkinSize(backdrop);
    if (backdropSize.width() > kBackdropInset && backdropSize.height() > kBackdropInset) {
        dc.drawImage(QRect(QPoint(0, 0), window), backdrop,
                     SkinSourceRect(backdrop, QRect(0, 0, backdropSize.width() - kBackdropInset,
                                                    backdropSize.height() - kBackdropInset)));
    }

    if (!m_image.isNull()) {
        m_rcImage = CImagePlacement::DisplayRect(m_image.size(), window, m_bFitMode, m_ptOffset);
        m_btnClose.move(CImagePlacement::CloseButtonPos(m_rcImage, window, m_bFitMode));
        dc.fillRect(CImagePlacement::FrameRect(m_rcImage), QColor::fromRgba(kFrameColor));
        const QSize pixels(qCeil(m_rcImage.width() * ratio), qCeil(m_rcImage.height() * ratio));
        if (pixels == m_image.size()) {
            dc.drawImage(m_rcImage, m_image);
        } else if (ratio > 1 &&
                   (pixels.width() > m_image.width() || pixels.height() > m_image.height())) {
            // A picture with fewer pixels than its place on screen: enlarged as it is drawn.
            dc.setRenderHint(QPainter::SmoothPixmapTransform);
            dc.drawImage(m_rcImage, m_image);
            dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
        } else {
            dc.drawImage(m_rcImage.topLeft(), ScaledPicture(m_rcImage.size(), ratio));
        }
    } else {
        m_rcImage = QRect();
    }

    DrawControls(dc, window.width(), window.height());
    dc.end();
    SetLayeredImage(surface, m_blend.SourceConstantAlpha);
}

void CImagePreview::DrawControls(QPainter& dc, int, int) { DrawIfVisible(m_btnClose, dc); }

void CImagePreview::OnInvalidate() { Compose(); }

void CImagePreview::OnPadTimer() {
    if (!PadTimerMayAct(*this)) return;
    const QPoint cursor = QCursor::pos();
    const QRect pad = m_pHost != nullptr ? m_pHost->SinglePadRect() : QRect();
    if (pad.contains(cursor) || m_rcImage.contains(mapFromGlobal(cursor))) {
        ShowPad();
    } else if (pad.isEmpty()) {
        // The pointer is away and the pad gone: nothing to keep up until the
        // pointer comes back, which its own events tell.
        m_bPointerNear = false;
        m_timerPadWhenShown.Update();
    }
}

bool CImagePreview::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool wanted = type == QEvent::MouseMove || mouse->button() == Qt::LeftButton ||
                            mouse->button() == Qt::RightButton;
        QPoint at = mouse->position().toPoint();
        if (watched == &m_btnClose) at = m_btnClose.mapTo(this, at);
        if (wanted && m_rcImage.contains(at)) ShowPad();
    }
    return LayeredWindow::eventFilter(watched, event);
}

void CImagePreview::resizeEvent(QResizeEvent* event) {
    LayeredWindow::resizeEvent(event);
    Compose();
}

void CImagePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_ptLast = event->position().toPoint();
    event->accept();
}

void CImagePreview::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_ptLast = event->position().toPoint();
    m_bFitMode = !m_bFitMode;
    Compose();
    event->accept();
}

void CImagePreview::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bFitMode && (event->buttons() & Qt::LeftButton)) {
        // The picture follows the pointer anywhere, off the screen too.
        const QPoint at = event->position().toPoint();
        m_ptOffset += at - m_ptLast;
        m_ptLast = at;
        Compose();
    }
    event->accept();
}

void CImagePreview::keyPressEvent(QKeyEvent* event) {
    if (!TakeViewerKey(event, [this] { Close(); })) LayeredWindow::keyPressEvent(event);
}

void CImagePreview::closeEvent(QCloseEvent* event) {
    // The window system's close is this viewer's own close; the window stays
    // for the next picture.
    Close();
    event->ignore();
}
