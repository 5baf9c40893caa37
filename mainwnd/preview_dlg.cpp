#include "preview_dlg.h"

#include <uikit/drawing_resources.h>
#include <uikit/item_kind.h>

#include <algorithm>
#include <ctime>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "viewers/image_preview.h"
#include "viewers/menu_pad.h"
#include "viewers/more_menu_pad.h"
#include "viewers/qt_media_engine.h"
#include "viewers/rec_player.h"
#include "viewers/text_preview.h"
#include <tidewell/tidewell.h>

#include "picture_loader.h"
#include "thumbnail_cache.h"

namespace {

constexpr unsigned kNameCapacity = 260;

QString FromU16(const char16_t* text) { return QString::fromUtf16(text); }

// A record read back from a damaged file can name "../x": the path built from
// it then leads out of the data folder. Only a path without "." or ".." parts
// stays where it was built.
bool IsPlainPath(const QString& path) { return !path.isEmpty() && QDir::cleanPath(path) == path; }

}  // namespace

CPreviewDlg::CPreviewDlg(QWidget* parent, ISyncDataSet* pDataSet,
                         std::function<void()> syncRequested, const QString& strThumbnailFolder,
                         FolderChooser chooseFolder, MediaEngineFactory engineFactory)
    : QWidget(parent),
      m_pDataSet(pDataSet),
      m_fnSyncRequested(std::move(syncRequested)),
      m_pThumbnails(std::make_unique<CThumbnailCache>(strThumbnailFolder)),
      m_pLoader(std::make_unique<CPictureLoader>(m_pThumbnails.get())),
      m_scrollBar(this),
      m_pSinglePad(new CMenuPad(this, this, chooseFolder)),
      m_pListPad(new CMoreMenuPad(this, this, chooseFolder)),
      m_pImageViewer(std::make_unique<CImagePreview>(this)),
      m_pTextViewer(std::make_unique<CTextPreview>(this, window())),
      m_pRecPlayer(std::make_unique<CRecPlayer>(
          this,
          engineFactory ? std::move(engineFactory) : MediaEngineFactory(CQtMediaEngine::Create))) {
    // The main window draws what lies under the panel and the panel over it.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_scrollBar.LoadPanelImages();
    // A decoded picture is drawn as soon as it arrives.
    connect(m_pLoader.get(), &CPictureLoader::pictureReady, this, [this] { Redraw(); });
    m_timerSpin.setInterval(20);
    connect(&m_timerSpin, &QTimer::timeout, this, [this] { OnSpinTick(); });
    m_timerSpin.start();
    m_timerFade.setInterval(800);
    connect(&m_timerFade, &QTimer::timeout, this, [this] { OnScrollBarFadeTick(); });
    m_timerFade.start();
}

CPreviewDlg::~CPreviewDlg() {
    // The viewers ask the panel to hide its pads as they go.
    m_pImageViewer.reset();
    m_pTextViewer.reset();
    m_pRecPlayer.reset();
    // The cells hand their pictures back to the loader: they go while it is there.
    m_drawnCells.clear();
    m_items.clear();
}

int CPreviewDlg::FindItem(std::int64_t nFileId) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->m_nFileId == nFileId) return static_cast<int>(i);
    return -1;
}

const PreviewItem* CPreviewDlg::Item(int nIndex) const {
    if (nIndex < 0 || nIndex >= ItemCount()) return nullptr;
    return m_items[static_cast<size_t>(nIndex)].get();
}

std::int64_t CPreviewDlg::FileIdAt(int nIndex) const {
    const PreviewItem* item = Item(nIndex);
    return item != nullptr ? item->m_nFileId : 0;
}

bool CPreviewDlg::RefreshCell(int nIndex) {
    if (nIndex < 0 || nIndex >= ItemCount()) return false;
    CMediaPlayer* cell = m_items[static_cast<size_t>(nIndex)]->m_pCell.get();
    if (cell == nullptr) return false;
    cell->Refresh();
    return true;
}

void CPreviewDlg::InsertItem(const QString& strLocalPath, int nKind, std::int64_t nFileId,
                             std::int64_t nCreatedTime, int nPosition, bool bLoaded) {
    auto item = std::make_unique<PreviewItem>();
    item->m_strLocalPath = strLocalPath;
    item->m_nKind = nKind;
    item->m_nFileId = nFileId;
    item->m_strTime = TimeLabel(nCreatedTime);
    item->m_pCell =
        std::make_unique<CMediaPlayer>(nKind, strLocalPath, bLoaded, m_bWide, m_pLoader.get());
    if (nPosition < 0 || nPosition >= ItemCount())
        m_items.push_back(std::move(item));
    else
        m_items.insert(m_items.begin() + nPosition, std::move(item));
    Redraw();
}

void CPreviewDlg::SetItemFile(int nIndex, const QString& strLocalPath, int nKind) {
    if (nIndex < 0 || nIndex >= ItemCount()) return;
    PreviewItem& item = *m_items[static_cast<size_t>(nIndex)];
    if (item.m_strLocalPath == strLocalPath && item.m_nKind == nKind) return;
    // The old name's thumbnail would never be looked at again.
    if (item.m_nKind == kKindImage) m_pThumbnails->Remove(item.m_strLocalPath);
    const bool bLoaded = item.m_pCell->m_bLoaded;
    const bool bSelected = item.m_pCell->m_bSelected;
    m_drawnCells.erase(std::remove(m_drawnCells.begin(), m_drawnCells.end(), item.m_pCell.get()),
                       m_drawnCells.end());
    item.m_strLocalPath = strLocalPath;
    item.m_nKind = nKind;
    item.m_pCell =
        std::make_unique<CMediaPlayer>(nKind, strLocalPath, bLoaded, m_bWide, m_pLoader.get());
    item.m_pCell->m_bSelected = bSelected;
    Redraw();
}

void CPreviewDlg::MarkItemForRemoval(int nIndex, bool bRedraw) {
    if (nIndex < 0 || nIndex >= ItemCount()) return;
    PreviewItem& item = *m_items[static_cast<size_t>(nIndex)];
    item.m_nRemove = 1;
    CloseViewersOf(item.m_nFileId);
    if (bRedraw) Redraw();
}

void CPreviewDlg::MarkItemLoaded(std::int64_t nFileId) {
    const int index = FindItem(nFileId);
    if (index < 0) return;
    RefreshCell(index);
    m_items[static_cast<size_t>(index)]->m_pCell->m_bLoaded = true;
}

void CPreviewDlg::InvalidateView() {
    if (QWidget* main = window(); main != nullptr && main != this) main->update();
}

void CPreviewDlg::LoadItems(ISyncDataSet* pDataSet) {
    if (pDataSet == nullptr) return;
    // The count is asked again each time: records may come and go meanwhile.
    for (int i = 0; i < pDataSet->GetFileCount(); ++i) {
        char16_t name[kNameCapacity] = {};
        unsigned capacity = kNameCapacity;
        std::int64_t created = 0;
        const std::int64_t id = pDataSet->GetFileAt(i, &created, name, &capacity);
        if (id == 0) continue;
        char16_t path[kNameCapacity] = {};
        capacity = kNameCapacity;
        pDataSet->GetLocalPath(name, path, &capacity);
        const QString strName = FromU16(name);
        InsertItem(FromU16(path), ItemKindOf(strName), id, created, -1, true);
    }
}

void CPreviewDlg::SetMode(bool bWide) {
    m_bWide = bWide;
    for (auto& item : m_items) item->m_pCell->SetMode(bWide);
    m_layout.Compute(width(), height(), ItemCount(), 0, bWide);
    m_layout.SetFirstIndex(0);
    Redraw();
}

void CPreviewDlg::LayOut() {
    m_layout.Compute(width(), height(), ItemCount(), m_layout.ScrollOffset(), m_bWide);
    // A list that shrank (removals, a larger window) may leave the offset past its end.
    const int offset = m_layout.ScrollOffset();
    if (m_layout.SetScrollOffset(offset) != offset)
        m_layout.Compute(width(), height(), ItemCount(), m_layout.ScrollOffset(), m_bWide);
}

// The panel draws straight into the main window's picture, clipped to its
// own rectangle: what the window drew there shows through, as designed,
// without copying it out and back.
void CPreviewDlg::RenderInto(QPainter& dc, int x, int y) {
    RemoveMarkedItems();
    LayOut();
    dc.save();
    dc.translate(x, y);
    dc.setClipRect(QRect(0, 0, width(), height()));
    dc.setFont(font());
    DrawCells(dc);
    SkinScrollInfo info;
    info.cbSize = sizeof(SkinScrollInfo);
    info.fMask = 0x17;
    info.nMax = m_layout.ContentHeight();
    info.nPage = static_cast<unsigned>(std::max(height(), 0));
    info.nPos = m_layout.ScrollOffset();
    m_scrollBar.SetScrollInfo(info);
    m_scrollBar.Draw(dc);
    dc.restore();
}

void CPreviewDlg::DrawCells(QPainter& dc) {
    const int first = m_layout.FirstIndex();
    const int end = m_layout.DrawnEnd();
    std::vector<CMediaPlayer*> drawn;
    drawn.reserve(static_cast<size_t>(std::max(end - first, 0)));
    for (int i = first; i < end; ++i)
        drawn.push_back(m_items[static_cast<size_t>(i)]->m_pCell.get());
    // Cells that left the view let go of their pictures (and queued decodes).
    for (CMediaPlayer* cell : m_drawnCells)
        if (std::find(drawn.begin(), drawn.end(), cell) == drawn.end()) cell->DropPicture();
    m_drawnCells = drawn;
    // Unselected first, so a selected card's border lies on top.
    for (const bool selected : {false, true}) {
        for (int i = first; i < end; ++i) {
            const PreviewItem& item = *m_items[static_cast<size_t>(i)];
            if (item.m_pCell->m_bSelected != selected) continue;
            const QPoint origin = m_layout.CellOrigin(i);
            item.m_pCell->Draw(dc, origin.x(), origin.y(), item.m_strTime);
        }
    }
}

void CPreviewDlg::SelectItem(int nIndex, bool bKeep) {
    if (nIndex < 0 || nIndex >= ItemCount()) return;
    if (!bKeep) ClearSelection();
    m_items[static_cast<size_t>(nIndex)]->m_pCell->m_bSelected = true;
}

void CPreviewDlg::ClearSelection() {
    for (auto& item : m_items) item->m_pCell->m_bSelected = false;
}

int CPreviewDlg::FirstSelected() const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->m_pCell->m_bSelected) return static_cast<int>(i);
    return -1;
}

bool CPreviewDlg::UpdateHover(const QPoint& pt) {
    bool changed = false;
    // Only drawn cells have a picture rectangle worth testing; the others
    // keep whatever look they had until they are drawn again.
    for (int i = m_layout.FirstIndex(); i < m_layout.DrawnEnd() && i < ItemCount(); ++i)
        changed = m_items[static_cast<size_t>(i)]->m_pCell->UpdateLook(pt) || changed;
    if (changed) Redraw();
    return changed;
}

void CPreviewDlg::MarkItemCopied(int nIndex) {
    if (nIndex < 0 || nIndex >= ItemCount()) return;
    m_items[static_cast<size_t>(nIndex)]->m_pCell->m_bCopied = true;
    Redraw();
}

void CPreviewDlg::OpenItem(int nIndex) {
    if (nIndex < 0 || nIndex >= ItemCount()) return;
    const PreviewItem& item = *m_items[static_cast<size_t>(nIndex)];
    if (!item.m_pCell->m_bLoaded) return;
    HideActionPads();
    if (m_pTextViewer->isVisible()) m_pTextViewer->Close();
    if (m_pImageViewer->isVisible()) m_pImageViewer->Close();
    if (m_pRecPlayer->isVisible()) m_pRecPlayer->Close();
    switch (item.m_nKind) {
        case kKindText:
            m_pTextViewer->Open(item.m_strLocalPath, nIndex, item.m_nFileId);
            m_pTextViewer->activateWindow();
            m_pTextViewer->TextEdit().setFocus();
            break;
        case kKindImage:
            if (m_pImageViewer->Open(item.m_strLocalPath, nIndex, item.m_nFileId))
                m_pImageViewer->activateWindow();
            break;
        case kKindRecording: {
            const char16_t* tag =
                m_pDataSet != nullptr ? m_pDataSet->GetFileTag(item.m_nFileId) : nullptr;
            if (m_pRecPlayer->Open(item.m_strLocalPath, nIndex, item.m_nFileId,
                                   tag != nullptr ? FromU16(tag) : QString())) {
                m_pRecPlayer->activateWindow();
                m_pRecPlayer->TitleEdit().setFocus();
            }
            break;
        }
        default:
            break;
    }
}

void CPreviewDlg::CloseViewersOf(std::int64_t nFileId) {
    // The whole 64-bit id: ids may differ only in their upper half.
    if (m_pTextViewer->isVisible() && m_pTextViewer->ItemId() == nFileId) m_pTextViewer->Close();
    if (m_pImageViewer->isVisible() && m_pImageViewer->ItemId() == nFileId) m_pImageViewer->Close();
    // Also when Escape faded it out: the recording must not play on.
    if (m_pRecPlayer->HasMedia() && m_pRecPlayer->ItemId() == nFileId) m_pRecPlayer->Close();
}

void CPreviewDlg::ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x, int y) {
    const bool bCtrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    ShowActionPad(nIndex, bFromViewer, bMultiSelect, x, y, bCtrl);
}

void CPreviewDlg::ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x, int y,
                                bool bCtrl) {
    QWidget* main = window();
    const QRect rcMain = main != nullptr ? main->frameGeometry() : QRect();
    const QPoint anchor = CPanelLayout::ActionPadAnchor(QPoint(x, y), rcMain, m_bWide);
    if (!bFromViewer) HideActionPads();
    if (nIndex < 0 || nIndex >= ItemCount()) return;
    const bool bFromPanel = !bFromViewer;
    auto place = [&](CActionPad& pad, const QSize& size) {
        pad.move(CPanelLayout::ActionPadPosition(anchor, size, bFromViewer, m_bWide, rcMain));
    };
    auto fillList = [&](bool bSelection) {
        m_pListPad->ClearItems();
        if (!bSelection) {
            m_pListPad->AddItem(nIndex);
            return;
        }
        for (int i = 0; i < ItemCount(); ++i)
            if (m_items[static_cast<size_t>(i)]->m_pCell->m_bSelected) m_pListPad->AddItem(i);
    };

    if (bCtrl && bMultiSelect) {
        if (m_pSinglePad->isVisible()) {
            fillList(true);
            place(*m_pListPad, kListPadSize);
            m_pListPad->ShowPad(true, true);
            m_pSinglePad->ShowPad(false, bFromPanel);
        } else if (m_pListPad->isVisible()) {
            fillList(true);
            if (bFromPanel) m_pListPad->setFocus();
        } else {
            fillList(true);
            place(*m_pListPad, kListPadSize);
            Redraw();
            m_pListPad->ShowPad(true, bFromPanel);
        }
    } else {
        const bool bRecording = m_items[static_cast<size_t>(nIndex)]->m_nKind == kKindRecording;
        CActionPad& pad = bRecording ? static_cast<CActionPad&>(*m_pListPad) : *m_pSinglePad;
        pad.ResetIdleCount();
        if (pad.isVisible() && pad.IsFromPanel() == bFromPanel) return;
        if (pad.isVisible()) pad.ShowPad(false, bFromPanel);
        if (bRecording)
            fillList(false);
        else
            m_pSinglePad->SetItem(nIndex, FileIdAt(nIndex));
        place(pad, bRecording ? kListPadSize : kSinglePadSize);
        Redraw();
        pad.ShowPad(true, bFromPanel);
    }
    if (bFromPanel) {
        CActionPad& shown =
            m_pListPad->isVisible() ? static_cast<CActionPad&>(*m_pListPad) : *m_pSinglePad;
        shown.activateWindow();
        shown.setFocus();
    }
}

void CPreviewDlg::HideActionPads() {
    for (CActionPad* pad :
         {static_cast<CActionPad*>(m_pSinglePad), static_cast<CActionPad*>(m_pListPad)})
        if (pad->isVisible()) pad->ShowPad(false, true);
}

void CPreviewDlg::ShowViewerPad(int nIndex, std::int64_t nItemId) {
    ShowActionPad(ResolveItem(nIndex, nItemId), true, false, 0, 0, false);
}

QRect CPreviewDlg::SinglePadRect() const {
    return m_pSinglePad->isVisible() ? m_pSinglePad->frameGeometry() : QRect();
}

QRect CPreviewDlg::ListPadRect() const {
    return m_pListPad->isVisible() ? m_pListPad->frameGeometry() : QRect();
}

void CPreviewDlg::SetItemTag(int nIndex, std::int64_t nItemId, const QString& strTag) {
    // Reports may have moved the item since the player opened it; a deleted
    // one (also one marked for removal) has no record left to tag.
    const PreviewItem* item = Item(ResolveItem(nIndex, nItemId));
    if (item == nullptr || item->m_nRemove != 0 || m_pDataSet == nullptr) return;
    const std::int64_t id = item->m_nFileId;
    const std::u16string tag = strTag.toStdU16String();
    m_pDataSet->SetFileTag(id, tag.c_str());
    if (m_fnSyncRequested) m_fnSyncRequested();
}

int CPreviewDlg::ResolveItem(int nIndex, std::int64_t nItemId) const {
    if (FileIdAt(nIndex) == nItemId && nItemId != 0) return nIndex;
    return nItemId != 0 ? FindItem(nItemId) : -1;
}

QString CPreviewDlg::ItemPath(int nIndex) const {
    const PreviewItem* item = Item(nIndex);
    return item != nullptr ? item->m_strLocalPath : QString();
}

bool CPreviewDlg::OnSpinTick() {
    bool turned = false;
    for (int i = m_layout.FirstIndex(); i < m_layout.DrawnEnd() && i < ItemCount(); ++i)
        turned = m_items[static_cast<size_t>(i)]->m_pCell->Spin() || turned;
    // Once more after the last one stopped, so it is left drawn at rest.
    const bool redraw = turned || m_bSpinning;
    m_bSpinning = turned;
    if (redraw) Redraw();
    return redraw;
}

void CPreviewDlg::OnScrollBarFadeTick() {
    const QPoint pt = mapFromGlobal(QCursor::pos());
    if (m_scrollBar.TrackRect()
            .translated(width() - m_scrollBar.TrackRect().width(), 0)
            .contains(pt))
        return;
    if (m_scrollBar.OnFadeTick()) Redraw();
}

void CPreviewDlg::RemoveMarkedItems() {
    bool removed = false;
    for (auto it = m_items.begin(); it != m_items.end();) {
        const PreviewItem& item = **it;
        if (item.m_nRemove == 0) {
            ++it;
            continue;
        }
        // Whether the local copy could be deleted is not looked at: the record
        // goes either way, and the next pass deletes the remote copy. A path
        // naming a folder (an odd name) is never removed: unlink only.
        if (IsPlainPath(item.m_strLocalPath)) QFile::remove(item.m_strLocalPath);
        if (item.m_nKind == kKindImage) m_pThumbnails->Remove(item.m_strLocalPath);
        if (m_pDataSet != nullptr) m_pDataSet->RemoveLocalFile(item.m_nFileId);
        m_drawnCells.erase(
            std::remove(m_drawnCells.begin(), m_drawnCells.end(), item.m_pCell.get()),
            m_drawnCells.end());
        it = m_items.erase(it);
        removed = true;
    }
    if (removed && m_fnSyncRequested) m_fnSyncRequested();
}

QString CPreviewDlg::TimeLabel(std::int64_t t) {
    const std::time_t when = static_cast<std::time_t>(t);
    const std::time_t now = std::time(nullptr);
    std::tm tmWhen{};
    std::tm tmNow{};
    if (localtime_r(&when, &tmWhen) == nullptr || localtime_r(&now, &tmNow) == nullptr)
        return QString();
    const char* format = tmWhen.tm_year == tmNow.tm_year ? "%m/%d %H:%M" : "%m/%d/%Y %H:%M";
    char text[64];
    const size_t length = std::strftime(text, sizeof text, format, &tmWhen);
    return QString::fromLatin1(text, static_cast<qsizetype>(length));
}

void CPreviewDlg::Redraw() {
    update();
    if (QWidget* main = parentWidget()) main->update(geometry());
}

void CPreviewDlg::paintEvent(QPaintEvent*) {
    // Drawn by the main window into its own picture.
}

// ---- input ---------------------------------------------------------------------

bool CPreviewDlg::event(QEvent* e) {
    if (e->type() == CVScrollEvent::TypeId()) {
        const auto* scroll = static_cast<CVScrollEvent*>(e);
        LayOut();
        if (m_layout.VScrollOffset(scroll->Code(), scroll->Pos())) Redraw();
        return true;
    }
    return QWidget::event(e);
}

void CPreviewDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    const QPoint pt = e->position().toPoint();
    if (m_scrollBar.OnLButtonDown(pt)) {
        Redraw();
        return;
    }
    const int index = m_layout.HitTest(pt);
    if (index >= 0) {
        SelectItem(index, e->modifiers() & Qt::ControlModifier);
        UpdateHover(pt);
        Redraw();
    }
    m_ptPress = pt;
    m_ptLastDrag = pt;
}

void CPreviewDlg::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (m_scrollBar.OnMouseMove(e->buttons(), pt)) {
        Redraw();
        return;
    }
    if (e->buttons() & Qt::LeftButton) {
        if (!m_bDragging) {
            if (m_ptPress.y() != 0 && CPanelLayout::DragStarts(m_ptPress.y(), pt.y())) {
                setCursor(ItemCursor());
                m_bDragging = true;
                m_ptLastDrag = pt;
            }
            return;
        }
        LayOut();
        m_layout.DragOffset(m_ptLastDrag.y(), pt.y());
        m_ptLastDrag = pt;
        Redraw();
        return;
    }
    UpdateHover(pt);
}

void CPreviewDlg::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        if (e->button() == Qt::RightButton) {
            const QPoint pt = e->position().toPoint();
            const int index = m_layout.HitTest(pt);
            if (index < 0) return;
            SelectItem(index, e->modifiers() & Qt::ControlModifier);
            UpdateHover(pt);
            const QPoint origin = mapToGlobal(m_layout.CellOrigin(index));
            ShowActionPad(index, false, true, origin.x(), origin.y(),
                          e->modifiers() & Qt::ControlModifier);
            Redraw();
        }
        return;
    }
    if (m_bDragging) {
        m_bDragging = false;
        unsetCursor();
        return;
    }
    if (m_scrollBar.OnLButtonUp(e->position().toPoint())) Redraw();
}

void CPreviewDlg::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pt = e->position().toPoint();
    if (m_scrollBar.OnLButtonDown(pt)) {
        Redraw();
        return;
    }
    const int index = m_layout.HitTest(pt);
    m_ptPress = QPoint();  // a double-click starts no drag
    if (index >= 0) {
        SelectItem(index, true);
        OpenItem(index);
    }
    Redraw();
}

void CPreviewDlg::leaveEvent(QEvent*) { UpdateHover(QPoint(-1000, -1000)); }

void CPreviewDlg::wheelEvent(QWheelEvent* e) {
    LayOut();
    if (m_layout.WheelOffset(e->angleDelta().y(), height())) Redraw();
    e->accept();
}

void CPreviewDlg::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if (key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down)
        return QWidget::keyPressEvent(e);
    LayOut();
    const int target =
        CPanelLayout::ArrowTarget(key, FirstSelected(), ItemCount(), m_layout.Columns());
    if (target < 0) return;
    m_layout.ScrollForTarget(target);
    SelectItem(target, e->modifiers() & Qt::ControlModifier);
    LayOut();
    UpdateHover(QPoint(0, 0));
    Redraw();
}

void CPreviewDlg::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    LayOut();
    m_layout.SetFirstIndex(0);
    LayOut();
}

void CPreviewDlg::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    Redraw();
}
