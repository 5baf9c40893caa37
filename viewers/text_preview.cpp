#include "text_preview.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <skin/accessibility.h>
#include <skin/window_order.h>
#include <uikit/ui_strings.h>

#include "capture_file.h"
#include "text_sheet_layout.h"
#include "viewer_window.h"

CTextPreview::CTextPreview(IViewerHost* pHost, QWidget* pMainWnd, RectSource screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint),
      m_editText(IDC_TEXT, this),
      m_btnClose(IDC_CLOSE, this),
      m_scrollBar(&m_editText),
      m_frame(new CShadowDlg(pMainWnd)),
      m_pHost(pHost),
      m_screen(screen ? std::move(screen) : RectSource(PrimaryScreenGeometry)),
      m_timerPadWhenShown(*this, m_timerPad,
                          [this] { return m_bPointerNear && ProgramInFront(); }) {
    setWindowTitle(QStringLiteral("Quillory"));
    setMouseTracking(true);

    m_btnClose.LoadImages(kCloseNormal, kCloseHover, kClosePressed);
    m_btnClose.SetTipText(UiString(IDS_CLOSE));
    connect(&m_btnClose, &CTransButton::command, this, &CTextPreview::Close);

    m_scrollBar.LoadViewerImages();
    SetAccessibleParts(this, QAccessible::Window,
                       [this] { return std::vector<AccessiblePart>{ScrollBarPart(m_scrollBar)}; });
    m_frame->Painter().LoadBackground(kFramePicture);

    // The sheet takes the paper's size; without the paper, the size it has.
    QSize sheet(CTextSheetLayout::kPaperWidth, CTextSheetLayout::kPaperHeight);
    if (LoadPngResource(kPaper, QString::fromLatin1(kResBmp), &m_bmpPaper)) {
        sheet = SkinSize(m_bmpPaper);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    m_editText.SetBackground(&m_bmpPaper);

    QFont font = m_editText.font();
    font.setPointSize(kFontPoints);
    m_editText.setFont(font);
    QPalette palette = m_editText.palette();
    palette.setColor(QPalette::Text, QColor::fromRgb(kTextColor));
    m_editText.setPalette(palette);
    m_editText.SetMenuTexts(UiString(IDS_MENU_COPY), UiString(IDS_MENU_SELECT_ALL));
    m_editText.viewport()->setMouseTracking(true);
    connect(&m_editText, &CTransEdit::scrollBarDirty, this, &CTextPreview::RepaintBar);

    resize(sheet);
    m_editText.setGeometry(CTextSheetLayout::EditRect(sheet));
    m_btnClose.move(CTextSheetLayout::CloseButtonPos(sheet));
    m_scrollBar.SetArea(CTextSheetLayout::ScrollArea(sheet));

    // Presses and moves anywhere on the sheet but its close button keep the
    // item's pad up. Each is seen once, where it is addressed: nothing a
    // child leaves unhandled travels on to the sheet.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_NoMousePropagation);
        if (child != &m_btnClose && !m_btnClose.isAncestorOf(child))
            child->installEventFilter(this);
    }

    m_timerPad.setInterval(kPadTimerMs);
    connect(&m_timerPad, &QTimer::timeout, this, &CTextPreview::OnPadTimer);
}

CTextPreview::~CTextPreview() {
    // The frame belongs to the main window when there is one; otherwise here.
    delete m_frame.data();
}

void CTextPreview::Open(const QString& strPath, int nIndex, std::int64_t nItemId) {
    m_nIndex = nIndex;
    m_nItemId = nItemId;
    m_strPath = strPath;
    m_strError.clear();
    // Read by its file, as the window's title is the program's.
    setAccessibleName(QFileInfo(strPath).fileName());
    m_editText.setAccessibleName(accessibleName());
    // An unreadable file shows an empty sheet: the earlier capture's text
    // must not pass for this one's.
    const CaptureText text =
        ReadCaptureText(strPath, kMaxCaptureTextBytes, &m_strError).value_or(CaptureText());
    m_strText = text.strText;

    m_editText.SetMenuTexts(UiString(IDS_MENU_COPY), UiString(IDS_MENU_SELECT_ALL));
    m_editText.setPlainText(ShownCaptureText(text));
    update();

    const QRect screen = m_screen();
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + (screen.height() - height()) / 2);
    ShowPad();
    showNormal();
    PlaceFrame();
    RaiseWindow(*this);
    ActivateWindow(*this);
}

void CTextPreview::Close() {
    if (m_pHost != nullptr) m_pHost->HideActionPads();
    if (m_frame) m_frame->hide();
    hide();
}

QImage CTextPreview::SheetImage() { return grab().toImage(); }

void CTextPreview::ShowPad() {
    m_bPointerNear = true;
    m_timerPadWhenShown.Update();
    if (m_pHost != nullptr) m_pHost->ShowViewerPad(m_nIndex, m_nItemId);
}

void CTextPreview::RepaintBar() { update(m_scrollBar.GetBarRect()); }

void CTextPreview::PlaceFrame() {
    if (!m_frame) return;
    const QRect frame = CTextSheetLayout::FrameRect(geometry());
    if (frame.size() != m_szFrameRendered) {
        // Composed again only when the sheet changed its size; a move only moves.
        m_frame->Painter().SetSize(frame.width(), frame.height());
        m_frame->Painter().Render(false, 100);
        m_szFrameRendered = frame.size();
    }
    m_frame->setGeometry(frame);
    if (!isVisible() || isMinimized()) return;
    if (!m_frame->isVisible()) {
        m_frame->show();
        // The sheet stays above its shadow.
        RaiseWindow(*this);
    }
}

void CTextPreview::OnPadTimer() {
    if (!PadTimerMayAct(*this)) return;
    const QPoint cursor = QCursor::pos();
    const QRect pad = m_pHost != nullptr ? m_pHost->SinglePadRect() : QRect();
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

bool CTextPreview::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove) {
        ShowPad();
    } else if (type == QEvent::MouseButtonPress) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton) ShowPad();
    }
    return QWidget::eventFilter(watched, event);
}

void CTextPreview::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    if (!m_bmpPaper.isNull()) dc.drawImage(rect(), m_bmpPaper);
    DrawIfVisible(m_btnClose, dc);
    m_scrollBar.SetScrollInfo(ScrollInfoOf(*m_editText.verticalScrollBar()));
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    m_scrollBar.Draw(dc);
}

void CTextPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The press stays with this window until release (the bar's capture).
    if (m_scrollBar.OnLButtonDown(at)) {
        RepaintBar();
    } else {
        m_drag.Start(*this, event->globalPosition().toPoint());
    }
    event->accept();
}

void CTextPreview::mouseMoveEvent(QMouseEvent* event) {
    const bool moved =
        m_drag.Follow(*this, event->globalPosition().toPoint(), event->buttons() & Qt::LeftButton);
    if (!moved && m_scrollBar.OnMouseMove(event->buttons(), event->position().toPoint()))
        RepaintBar();
    event->accept();
}

void CTextPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_drag.Stop();
        if (m_scrollBar.OnLButtonUp(event->position().toPoint())) RepaintBar();
    }
    event->accept();
}

void CTextPreview::keyPressEvent(QKeyEvent* event) {
    if (!TakeViewerKey(event, [this] { Close(); })) QWidget::keyPressEvent(event);
}

void CTextPreview::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isVisible()) PlaceFrame();
}

void CTextPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    PlaceFrame();
}

void CTextPreview::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_frame) m_frame->hide();
}

void CTextPreview::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // A minimised sheet takes its shadow along; restored, it shows it again.
    if (isMinimized()) {
        if (m_frame) m_frame->hide();
    } else if (isVisible()) {
        PlaceFrame();
    }
}

void CTextPreview::closeEvent(QCloseEvent* event) {
    // The window system's close is this viewer's own close; the window stays
    // for the next capture.
    Close();
    event->ignore();
}
