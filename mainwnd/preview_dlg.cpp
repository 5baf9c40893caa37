/*
 * Serves as the capture panel: a list of items (m_items), the part of it a search or kind filter
 * lets through (m_shown), their layout and scroll bar, and a coordinator that runs the viewers and
 * action pads. The widget never paints itself: the main window calls RenderInto, which first
 * removes the items marked for removal, lays out, and then draws the cells, the focus ring and the
 * scroll bar. Mouse, wheel and key events select, scroll, drag captures out, or hand items to the
 * coordinator. Input works on the layout as it was last drawn (m_drawnLayout, m_vecDrawnIds), and
 * each position is checked again against its file id.
 */
#include "preview_dlg.h"

#include <algorithm>
#include <ctime>

#include <QAccessible>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <skin/controls.h>
#include <skin/render.h>
#include <skin/window_order.h>
#include <skin/window_timers.h>
#include <tidewell/tidewell.h>
#include <uikit/drawing_resources.h>
#include <uikit/item_kind.h>
#include <uikit/ui_strings.h>

#include "capture_drag.h"
#include "capture_text_index.h"
#include "card_accessibility.h"
#include "card_font.h"
#include "panel_keys.h"
#include "picture_loader.h"
#include "thumbnail_cache.h"

namespace {

// Size, in char16_t units, of the buffers for a record's name and local path; it is passed in as
// the capacity, and the data set may change the capacity it is given.
constexpr unsigned kNameCapacity = 260;

// Turns the data set's zero-terminated UTF-16 text into a QString.
QString FromU16(const char16_t* text) { return QString::fromUtf16(text); }

// Builds the sources the shown list searches. The text source is always set; the title source is
// set only when there is a data set. Both lambdas keep raw pointers, so the index and the data set
// must outlive the CShownItems that uses them.
CShownItems::Sources ShownSources(ISyncDataSet* pDataSet, const CCaptureTextIndex* pIndex) {
    CShownItems::Sources sources;
    sources.text = [pIndex](std::int64_t nFileId) { return pIndex->Text(nFileId); };
    if (pDataSet != nullptr)
        sources.title = [pDataSet](std::int64_t nFileId) {
            // A record without a tag gives an empty title rather than a null string.
            const char16_t* tag = pDataSet->GetFileTag(nFileId);
            return tag != nullptr ? FromU16(tag) : QString();
        };
    return sources;
}

}  // namespace

// The members are built in a fixed order: a thumbnail cache sized for the screen's pixel ratio, a
// loader that uses it, the text index, the item list over the data set and the cache, and the
// shown list over the items. The coordinator is built in the body, after all of them, because it
// takes this widget and m_items.
CPreviewDlg::CPreviewDlg(QWidget* parent, ISyncDataSet* pDataSet,
                         std::function<void()> syncRequested, const QString& strThumbnailFolder,
                         FolderChooser chooseFolder, MediaEngineFactory engineFactory)
    : QWidget(parent),
      m_fnSyncRequested(std::move(syncRequested)),
      m_pThumbnails(std::make_unique<CThumbnailCache>(
          strThumbnailFolder, CThumbnailCache::SizeForRatio(SkinPixelRatio()))),
      m_pLoader(std::make_unique<CPictureLoader>(m_pThumbnails.get())),
      m_pTextIndex(std::make_unique<CCaptureTextIndex>()),
      m_items(pDataSet, m_pThumbnails.get()),
      m_shown(m_items, ShownSources(pDataSet, m_pTextIndex.get())),
      m_scrollBar(this) {
    // The coordinator reaches the panel only through these hooks. A pad's delete goes through
    // MarkItemForRemoval with a redraw, and its sync request uses the same callback that
    // RemoveMarkedItems calls.
    PreviewCoordinatorHooks hooks;
    hooks.repaint = [this] { Redraw(); };
    hooks.deleteItem = [this](int nIndex) { MarkItemForRemoval(nIndex, true); };
    hooks.syncRequested = m_fnSyncRequested;
    m_pCoordinator =
        std::make_unique<CPreviewCoordinator>(this, m_items, pDataSet, std::move(hooks),
                                              std::move(chooseFolder), std::move(engineFactory));
    // The main window draws what lies under the panel and the panel over it.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_scrollBar.LoadPanelImages();
    setAccessibleName(UiString(IDS_ACC_CAPTURES));
    // The parts are built on demand by AccessibleParts, so they follow whatever is drawn at the
    // moment they are asked for.
    SetAccessibleParts(this, QAccessible::List, [this] { return AccessibleParts(); });
    UpdateAccessibleCount();
    // A decoded picture is drawn as soon as it arrives.
    connect(m_pLoader.get(), &CPictureLoader::pictureReady, this, [this] { Redraw(); });
    // Texts read meanwhile may match the search typed before they were in.
    connect(m_pTextIndex.get(), &CCaptureTextIndex::indexed, this, [this] {
        // Only a word search depends on the indexed texts. A kind filter or an empty query shows
        // the same items whatever text arrives, so there is no need to recompute.
        if (m_shown.Matcher().Words().isEmpty()) return;
        // Drops the shown list's cached result, so the Count and ListIndex calls that follow
        // filter again.
        m_shown.Invalidate();
        LayOut();
        Redraw();
    });
    // Every 20 ms OnSpinTick turns the spinners of cells still waiting for their content; the tick
    // stops the timer itself once nothing turns.
    m_timerSpin.setInterval(20);
    connect(&m_timerSpin, &QTimer::timeout, this, [this] { OnSpinTick(); });
    // Every 800 ms the scroll bar's fade takes a step; OnScrollBarFadeTick stops the timer once
    // the bar is hidden.
    m_timerFade.setInterval(800);
    connect(&m_timerFade, &QTimer::timeout, this, [this] { OnScrollBarFadeTick(); });
}

CPreviewDlg::~CPreviewDlg() {
    // The viewers go first: closing one may still ask about its item.
    m_pCoordinator.reset();
}

// A negative result means no item has that id, which is how MarkItemLoaded tests it.
int CPreviewDlg::FindItem(std::int64_t nFileId) const { return m_items.FindItem(nFileId); }

// Redraws a cell from its file. A text item is indexed again because its content may have changed,
// and the shown list forgets the names it cached for the item. The result is false when the index
// is unknown or the item has no cell.
bool CPreviewDlg::RefreshCell(int nIndex) {
    PreviewItem* item = m_items.Item(nIndex);
    if (item == nullptr || item->m_pCell == nullptr) return false;
    item->m_pCell->Refresh();
    if (item->m_nKind == kKindText) m_pTextIndex->Add(item->m_nFileId, item->m_strLocalPath);
    m_shown.ForgetNames(item->m_nFileId);
    WakeSpinnerFor(*item->m_pCell);
    return true;
}

// Builds the item and its cell in the panel's current mode, indexes text items, and inserts the
// item at nPosition in the list.
void CPreviewDlg::InsertItem(const QString& strLocalPath, int nKind, std::int64_t nFileId,
                             std::int64_t nCreatedTime, int nPosition, bool bLoaded) {
    auto item = std::make_unique<PreviewItem>();
    item->m_strLocalPath = strLocalPath;
    item->m_nKind = nKind;
    item->m_nFileId = nFileId;
    item->m_nCreatedTime = nCreatedTime;
    item->m_strTime = TimeLabel(nCreatedTime);
    item->m_pCell =
        std::make_unique<CMediaPlayer>(nKind, strLocalPath, bLoaded, m_bWide, m_pLoader.get());
    // The reference is taken before the item is moved into the list. Only the owning pointer
    // moves, so the cell keeps its address and the reference stays valid for WakeSpinnerFor.
    const CMediaPlayer& cell = *item->m_pCell;
    if (nKind == kKindText) m_pTextIndex->Add(nFileId, strLocalPath);
    m_items.Insert(std::move(item), nPosition);
    // A cell inserted while its content is not yet loaded starts the spinner timer.
    WakeSpinnerFor(cell);
    Redraw();
}

// Gives an item a new file or kind by replacing its cell. The loaded and selected flags carry over
// to the new cell; the same path and kind together change nothing.
void CPreviewDlg::SetItemFile(int nIndex, const QString& strLocalPath, int nKind) {
    PreviewItem* item = m_items.Item(nIndex);
    if (item == nullptr) return;
    if (item->m_strLocalPath == strLocalPath && item->m_nKind == nKind) return;
    // The old name's thumbnail would never be looked at again.
    if (item->m_nKind == kKindImage) m_pThumbnails->Remove(item->m_strLocalPath);
    // Read before the old cell is destroyed.
    const bool bLoaded = item->m_pCell->m_bLoaded;
    const bool bSelected = item->m_pCell->m_bSelected;
    item->m_strLocalPath = strLocalPath;
    item->m_nKind = nKind;
    m_shown.ForgetNames(item->m_nFileId);
    // The index follows the new kind: a text item is added or re-read, any other kind is taken
    // out.
    if (nKind == kKindText)
        m_pTextIndex->Add(item->m_nFileId, strLocalPath);
    else
        m_pTextIndex->Remove(item->m_nFileId);
    item->m_pCell =
        std::make_unique<CMediaPlayer>(nKind, strLocalPath, bLoaded, m_bWide, m_pLoader.get());
    item->m_pCell->m_bSelected = bSelected;
    WakeSpinnerFor(*item->m_pCell);
    Redraw();
}

// Marks the item, closes the viewers showing it, and queues one removal pass for all the marks
// made meanwhile. When the list marks nothing, nothing else happens. bRedraw lets a caller that
// redraws on its own skip this redraw.
void CPreviewDlg::MarkItemForRemoval(int nIndex, bool bRedraw) {
    const PreviewItem* item = m_items.MarkForRemoval(nIndex);
    if (item == nullptr) return;
    m_pCoordinator->CloseViewersOf(item->m_nFileId);
    // Not left to the next painting: a minimised window paints nothing, and
    // the program may end before it does. Queued, so that a pad deleting
    // several items finds them all where it listed them.
    if (!m_bRemovalPosted) {
        m_bRemovalPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag is cleared before the pass runs, so a mark made after it queues a new
                // pass.
                m_bRemovalPosted = false;
                if (RemoveMarkedItems()) Redraw();
            },
            Qt::QueuedConnection);
    }
    if (bRedraw) Redraw();
}

// The cell is refreshed first and marked loaded after; an id with no item does nothing.
void CPreviewDlg::MarkItemLoaded(std::int64_t nFileId) {
    const int index = FindItem(nFileId);
    if (index < 0) return;
    RefreshCell(index);
    m_items.Item(index)->m_pCell->m_bLoaded = true;
}

void CPreviewDlg::InvalidateView() {
    // Repaints the whole main window; nothing happens when the panel is a window of its own.
    if (QWidget* main = window(); main != nullptr && main != this) main->update();
}

// Adds one item per record in the data set; a null data set adds nothing. The name gives the
// item's kind and the local path is looked up by the name. Every item comes in as loaded, and
// records with id 0 are skipped.
void CPreviewDlg::LoadItems(ISyncDataSet* pDataSet) {
    if (pDataSet == nullptr) return;
    // The count is asked again each time: records may come and go meanwhile.
    for (int i = 0; i < pDataSet->GetFileCount(); ++i) {
        // The buffers are zeroed on each pass, so text from a previous record cannot carry over.
        char16_t name[kNameCapacity] = {};
        unsigned capacity = kNameCapacity;
        std::int64_t created = 0;
        const std::int64_t id = pDataSet->GetFileAt(i, &created, name, &capacity);
        if (id == 0) continue;
        char16_t path[kNameCapacity] = {};
        // Reset because the previous call may have changed the capacity it was given.
        capacity = kNameCapacity;
        pDataSet->GetLocalPath(name, path, &capacity);
        const QString strName = FromU16(name);
        // The records stand in the order their captures arrived: placed as
        // their reports were, they show as they did after that sync.
        InsertItem(FromU16(path), ItemKindOf(strName), id, created, CPreviewItemList::kTop, true);
    }
}

// Switches every cell and the pads to the new mode and lays out from offset 0, so both the current
// view and the one a cleared filter returns to start at the top.
void CPreviewDlg::SetMode(bool bWide) {
    m_bWide = bWide;
    m_pCoordinator->SetWide(bWide);
    for (int i = 0; i < m_items.Count(); ++i) m_items.Item(i)->m_pCell->SetMode(bWide);
    m_layout.Compute(width(), height(), m_shown.Count(), 0, bWide);
    // The full list comes back at the top of the new mode's rows.
    m_nUnfilteredOffset = 0;
    m_layout.SetFirstIndex(0);
    Redraw();
}

// Lays out with the current offset and then clamps it. When SetScrollOffset returns a smaller
// value, for example because the content shrank below the offset, the layout is computed again
// from that value so the rows and the offset agree.
void CPreviewDlg::LayOut() {
    UpdateAccessibleCount();
    m_layout.Compute(width(), height(), m_shown.Count(), m_layout.ScrollOffset(), m_bWide);
    // A list that shrank (removals, a larger window) may leave the offset past its end.
    const int offset = m_layout.ScrollOffset();
    if (m_layout.SetScrollOffset(offset) != offset)
        m_layout.Compute(width(), height(), m_shown.Count(), m_layout.ScrollOffset(), m_bWide);
}

// The panel draws straight into the main window's picture, clipped to its
// own rectangle: what the window drew there shows through, as designed,
// without copying it out and back.
void CPreviewDlg::RenderInto(QPainter& dc, int x, int y) {
    // Removal runs before layout, so the items marked since the last render are neither laid out
    // nor drawn.
    RemoveMarkedItems();
    LayOut();
    dc.save();
    dc.translate(x, y);
    dc.setClipRect(QRect(0, 0, width(), height()));
    dc.setFont(CCardFont::ForCards(font()));
    DrawCells(dc);
    // The no-match line shows only while a filter is on and lets nothing through; an unfiltered
    // empty panel stays blank.
    if (m_shown.IsFiltering() && m_shown.Count() == 0) DrawNoMatch(dc);
    SkinScrollInfo info;
    info.cbSize = sizeof(SkinScrollInfo);
    info.fMask = 0x17;
    info.nMax = m_layout.ContentHeight();
    // The page is the panel's height, with a negative height clamped to 0 before the unsigned
    // cast.
    info.nPage = static_cast<unsigned>(std::max(height(), 0));
    info.nPos = m_layout.ScrollOffset();
    m_scrollBar.SetScrollInfo(info);
    // Each render keeps the fade timer going while the bar is visible.
    WakeFade();
    m_scrollBar.Draw(dc);
    dc.restore();
}

// Draws the cells of the layout's drawn range [FirstIndex, DrawnEnd). It records their file ids
// and keeps a copy of the layout, which hit tests and hover use until the next render.
void CPreviewDlg::DrawCells(QPainter& dc) {
    const int first = m_layout.FirstIndex();
    const int end = m_layout.DrawnEnd();
    std::vector<std::int64_t> drawn;
    drawn.reserve(static_cast<size_t>(std::max(end - first, 0)));
    for (int i = first; i < end; ++i) drawn.push_back(m_items.FileIdAt(m_shown.ListIndex(i)));
    // Cells that left the view let go of their pictures (and queued decodes).
    for (size_t slot = 0; slot < m_vecDrawnIds.size(); ++slot) {
        const std::int64_t id = m_vecDrawnIds[slot];
        if (std::find(drawn.begin(), drawn.end(), id) != drawn.end()) continue;
        if (PreviewItem* item = m_items.Item(DrawnItemIndex(slot))) item->m_pCell->DropPicture();
    }
    m_vecDrawnIds = std::move(drawn);
    m_drawnLayout = m_layout;
    // Unselected first, so a selected card's border lies on top.
    for (const bool selected : {false, true}) {
        for (int i = first; i < end; ++i) {
            const PreviewItem& item = *m_items.Item(m_shown.ListIndex(i));
            if (item.m_pCell->m_bSelected != selected) continue;
            const QPoint origin = m_layout.CellOrigin(i);
            item.m_pCell->Draw(dc, origin.x(), origin.y(), item.m_strTime);
        }
    }
    // A picture whose file is gone waits too; it is known only once drawn.
    for (int i = first; i < end; ++i) WakeSpinnerFor(*m_items.Item(m_shown.ListIndex(i))->m_pCell);
    if (IsKeyboardFocusShown()) DrawFocusRing(dc);
}

// The ring goes round the first selected card when it is drawn: in wide mode a 206 by 220
// rectangle from the card's origin plus 2 in x, in narrow mode 186 by 135 from the origin plus (6,
// 6). With no drawn selection it goes round the whole panel, 1 pixel inside its edge.
QRect CPreviewDlg::FocusRingRect() const {
    const int selected = m_shown.FirstSelectedShown();
    if (selected >= 0 && m_layout.IsDrawn(selected)) {
        // Wide: round the whole card and the time label below it, in the gap
        // between cards. Narrow cards fill the panel's width: just inside
        // the card's selected border.
        const QPoint origin = m_layout.CellOrigin(selected);
        if (m_bWide) return QRect(origin.x() + 2, origin.y(), 206, 220);
        return QRect(origin.x() + 6, origin.y() + 6, 186, 135);
    }
    return QRect(QPoint(0, 0), size()).adjusted(1, 1, -1, -1);
}

void CPreviewDlg::DrawFocusRing(QPainter& dc) const {
    // Two solid pixels in the buttons' focus colour: plain on light and dark
    // cards alike, unlike a dotted line.
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, true);
    QPen pen{QColor::fromRgba(CTransButton::kFocusRingColor)};
    pen.setWidth(2);
    dc.setPen(pen);
    dc.setBrush(Qt::NoBrush);
    // The 2 pixel pen is centred on the path; the extra 1 pixel inset keeps all of it inside
    // FocusRingRect.
    const qreal radius = m_bWide ? 13 : 6;
    dc.drawRoundedRect(QRectF(FocusRingRect()).adjusted(1, 1, -1, -1), radius, radius);
    dc.restore();
}

void CPreviewDlg::ShowKeyboardFocus(bool bShow) {
    // Only a change redraws.
    if (m_bKeyboardFocus == bShow) return;
    m_bKeyboardFocus = bShow;
    Redraw();
}

// Turns a slot of the last render into a list index: the drawn layout's first index plus the slot
// gives the shown position, the shown list maps it to a list position, and ResolveItem checks that
// position against the file id drawn there. A slot past the end gives -1.
int CPreviewDlg::DrawnItemIndex(size_t slot) const {
    if (slot >= m_vecDrawnIds.size()) return -1;
    return m_items.ResolveItem(
        m_shown.ListIndex(m_drawnLayout.FirstIndex() + static_cast<int>(slot)),
        m_vecDrawnIds[slot]);
}

// Hit tests against the layout as last drawn, so a click lands on the card the user saw. pnDrawn
// receives the drawn shown index, negative on a miss; the return value is the item's list index,
// or -1.
int CPreviewDlg::HitItem(const QPoint& pt, int* pnDrawn) const {
    const int drawnIndex = m_drawnLayout.HitTest(pt);
    if (pnDrawn != nullptr) *pnDrawn = drawnIndex;
    if (drawnIndex < 0) return -1;
    return DrawnItemIndex(static_cast<size_t>(drawnIndex - m_drawnLayout.FirstIndex()));
}

bool CPreviewDlg::UpdateHover(const QPoint& pt) {
    bool changed = false;
    // Only drawn cells have a picture rectangle worth testing; the others
    // keep whatever look they had until they are drawn again.
    for (size_t slot = 0; slot < m_vecDrawnIds.size(); ++slot)
        if (PreviewItem* item = m_items.Item(DrawnItemIndex(slot)))
            changed = item->m_pCell->UpdateLook(pt) || changed;
    if (changed) Redraw();
    return changed;
}

// Reads Ctrl from the keyboard's state at the time of the call.
void CPreviewDlg::ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x, int y) {
    const bool bCtrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    ShowActionPad(nIndex, bFromViewer, bMultiSelect, x, y, bCtrl);
}

void CPreviewDlg::ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x, int y,
                                bool bCtrl) {
    m_pCoordinator->ShowActionPad(nIndex, bFromViewer, bMultiSelect, x, y, bCtrl);
}

// Turns each drawn cell's spinner; the "||" order lets every cell turn. Returns whether a redraw
// happened.
bool CPreviewDlg::OnSpinTick() {
    bool turned = false;
    for (int i = m_layout.FirstIndex(); i < m_layout.DrawnEnd(); ++i)
        if (PreviewItem* item = m_items.Item(m_shown.ListIndex(i)))
            turned = item->m_pCell->Spin() || turned;
    // Once more after the last one stopped, so it is left drawn at rest.
    const bool redraw = turned || m_bSpinning;
    m_bSpinning = turned;
    if (redraw) Redraw();
    // Nothing waits: the timer rests until a cell waits again.
    if (!turned) m_timerSpin.stop();
    return redraw;
}

void CPreviewDlg::WakeSpinnerFor(const CMediaPlayer& cell) {
    // Only a cell that is not loaded needs the spinner timer.
    if (!cell.m_bLoaded) KeepRunning(m_timerSpin);
}

void CPreviewDlg::WakeFade() {
    if (m_scrollBar.Fade() != CSkinScrollBar::kFadeHidden) KeepRunning(m_timerFade);
}

void CPreviewDlg::OnScrollBarFadeTick() {
    // While the cursor is over the bar's track, taken at the panel's right edge, the fade does not
    // advance. For example, with a width of 300 and a track 10 wide, the track starts at x = 290.
    const QPoint pt = mapFromGlobal(QCursor::pos());
    if (m_scrollBar.TrackRect()
            .translated(width() - m_scrollBar.TrackRect().width(), 0)
            .contains(pt))
        return;
    if (m_scrollBar.OnFadeTick()) Redraw();
    // Hidden: the timer rests until the bar shows again.
    if (m_scrollBar.Fade() == CSkinScrollBar::kFadeHidden) m_timerFade.stop();
}

// Each filter change notes whether a filter was on before it, so FilterChanged can tell entering,
// leaving and changing a filter apart.
void CPreviewDlg::SetSearch(const QString& strQuery) {
    const bool bWasFiltering = m_shown.IsFiltering();
    m_shown.SetQuery(strQuery);
    FilterChanged(bWasFiltering);
}

void CPreviewDlg::SetKindFilter(CaptureKindFilter kind) {
    const bool bWasFiltering = m_shown.IsFiltering();
    m_shown.SetKindFilter(kind);
    FilterChanged(bWasFiltering);
}

void CPreviewDlg::ClearFilter() {
    const bool bWasFiltering = m_shown.IsFiltering();
    // Clearing the query and setting the kind to all together turn the filter off.
    m_shown.SetQuery(QString());
    m_shown.SetKindFilter(CaptureKindFilter::kAll);
    FilterChanged(bWasFiltering);
}

// Nothing happens when no filter is on before or after. Entering a filter saves the unfiltered
// offset, and every filtered view starts at 0; leaving the filter restores the saved offset. For
// example, an unfiltered offset of 480 is saved when a search is typed and restored when it is
// cleared, and LayOut clamps it if removals have shortened the list since.
void CPreviewDlg::FilterChanged(bool bWasFiltering) {
    const bool bFiltering = m_shown.IsFiltering();
    if (!bWasFiltering && !bFiltering) return;
    if (!bWasFiltering) m_nUnfilteredOffset = m_layout.ScrollOffset();
    // The pads and the hover look belong to cards that may no longer show.
    HideActionPads();
    // The hover is taken again at the cursor because the cards under it may have changed.
    m_layout.Compute(width(), height(), m_shown.Count(), bFiltering ? 0 : m_nUnfilteredOffset,
                     m_bWide);
    LayOut();
    UpdateHover(mapFromGlobal(QCursor::pos()));
    Redraw();
}

// One line, one line-height below the top margin, centred and cut with an ellipsis to the panel's
// width.
void CPreviewDlg::DrawNoMatch(QPainter& dc) {
    const int line = dc.fontMetrics().height();
    const QRect rcLine(0, CPanelLayout::kTopMargin + line, width(), line);
    dc.setPen(QColor(0x6B, 0x78, 0x89));  // the header's soft ink, on the light body
    dc.drawText(rcLine, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                dc.fontMetrics().elidedText(UiString(IDS_NO_MATCH), Qt::ElideRight, width()));
}

// Removes the marked items from the list, takes their ids out of the text index and asks for a
// sync. Returns false, with nothing requested, when nothing was marked.
bool CPreviewDlg::RemoveMarkedItems() {
    std::vector<std::int64_t> removed;
    if (!m_items.RemoveMarked(&removed)) return false;
    for (const std::int64_t id : removed) m_pTextIndex->Remove(id);
    if (m_fnSyncRequested) m_fnSyncRequested();
    return true;
}

// Formats a capture time as month/day hour:minute in local time, adding the year only when it
// differs from the current year. A time that localtime_r cannot convert gives an empty string.
QString CPreviewDlg::TimeLabel(std::int64_t t) {
    const std::time_t when = static_cast<std::time_t>(t);
    const std::time_t now = std::time(nullptr);
    std::tm tmWhen{};
    std::tm tmNow{};
    if (localtime_r(&when, &tmWhen) == nullptr || localtime_r(&now, &tmNow) == nullptr)
        return QString();
    const char* format = tmWhen.tm_year == tmNow.tm_year ? "%m/%d %H:%M" : "%m/%d/%Y %H:%M";
    char text[64];
    // strftime returns 0 when the text does not fit; the label is then empty.
    const size_t length = std::strftime(text, sizeof text, format, &tmWhen);
    return QString::fromLatin1(text, static_cast<qsizetype>(length));
}

// paintEvent draws nothing, so the parent's area under the panel is repainted as well, and that is
// where the panel actually shows.
void CPreviewDlg::Redraw() {
    update();
    if (QWidget* main = parentWidget()) main->update(geometry());
    // The scroll bar shows after a press or a hover over it.
    WakeFade();
}

void CPreviewDlg::paintEvent(QPaintEvent*) {
    // Drawn by the main window into its own picture.
}

// ---- input ---------------------------------------------------------------------

bool CPreviewDlg::event(QEvent* e) {
    // The scroll bar's own scroll event: the layout is brought up to date first, so the code and
    // position apply to the current content height.
    if (e->type() == CVScrollEvent::TypeId()) {
        const auto* scroll = static_cast<CVScrollEvent*>(e);
        LayOut();
        if (m_layout.VScrollOffset(scroll->Code(), scroll->Pos())) Redraw();
        return true;
    }
    // Clicks and keys select; whatever they selected is announced once.
    const std::vector<int> before = m_items.Selected();
    const bool handled = QWidget::event(e);
    AnnounceSelection(before);
    return handled;
}

// ---- accessibility ---------------------------------------------------------------

std::vector<AccessiblePart> CPreviewDlg::AccessibleParts() const {
    // One part for each drawn card, clamped to the shown count, then the scroll bar as the last
    // part. A part's position is its shown index minus FirstIndex, which is how
    // RaiseOnSelectedCard finds it. A card is focused only while the panel has focus, and it is
    // offscreen when its picture lies outside the panel.
    std::vector<AccessiblePart> parts;
    const int first = m_layout.FirstIndex();
    const int end = std::min(m_layout.DrawnEnd(), m_shown.Count());
    const int focused = hasFocus() ? m_shown.FirstSelectedShown() : -1;
    for (int i = first; i < end; ++i) {
        const int index = m_shown.ListIndex(i);
        const PreviewItem& item = *m_items.Item(index);
        AccessiblePart card;
        card.role = QAccessible::ListItem;
        card.strName = CardAccessibleName(
            item, item.m_nKind == kKindRecording ? m_pCoordinator->ItemTag(index) : QString());
        card.rect = CPanelLayout::PictureRect(m_layout.CellOrigin(i), m_bWide);
        card.state.selectable = true;
        card.state.focusable = true;
        card.state.selected = item.m_pCell->m_bSelected;
        card.state.focused = i == focused;
        if (!QRect(QPoint(0, 0), size()).intersects(card.rect)) card.state.offscreen = true;
        parts.push_back(std::move(card));
    }
    parts.push_back(ScrollBarPart(m_scrollBar));
    return parts;
}

void CPreviewDlg::UpdateAccessibleCount() {
    const QString count = UiString(IDS_ACC_CAPTURE_COUNT).arg(m_shown.Count());
    // The description is set only when its text differs.
    if (accessibleDescription() != count) setAccessibleDescription(count);
}

void CPreviewDlg::AnnounceSelection(const std::vector<int>& vecBefore) {
    // Nothing is announced when the event left the selection as it was.
    if (m_items.Selected() == vecBefore) return;
    UpdateAccessibleCount();
    QAccessibleEvent within(this, QAccessible::SelectionWithin);
    RaiseAccessibleEvent(&within);
    RaiseOnSelectedCard(QAccessible::Selection);
    if (hasFocus()) RaiseOnSelectedCard(QAccessible::Focus);
}

void CPreviewDlg::RaiseOnSelectedCard(QAccessible::Event type) {
    const int selected = m_shown.FirstSelectedShown();
    if (selected < 0 || !m_layout.IsDrawn(selected)) return;
    // The part number is the card's offset from the first drawn card, the same order
    // AccessibleParts uses.
    QAccessibleInterface* card = AccessiblePartInterface(this, selected - m_layout.FirstIndex());
    if (card == nullptr) return;
    QAccessibleEvent event(card, type);
    RaiseAccessibleEvent(&event);
}

void CPreviewDlg::mousePressEvent(QMouseEvent* e) {
    // Only the left button selects on a press; other buttons go to QWidget.
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    ShowKeyboardFocus(false);
    const QPoint pt = e->position().toPoint();
    // The scroll bar gets the press before the cards.
    if (m_scrollBar.OnLButtonDown(pt)) {
        Redraw();
        return;
    }
    const int index = HitItem(pt);
    // The press is remembered by file id, so the item is found again even if the list moves before
    // the drag decision.
    m_nPressItemId = m_items.FileIdAt(index);
    m_nSelectOnReleaseId = 0;
    if (index >= 0) {
        const bool keep = e->modifiers() & Qt::ControlModifier;
        // A press on a card of a multiple selection may start dragging all
        // of it; only a click without a drag makes it the one selected.
        if (!keep && m_items.Item(index)->m_pCell->m_bSelected && m_items.Selected().size() > 1)
            m_nSelectOnReleaseId = m_nPressItemId;
        else
            m_items.SelectItem(index, keep);
        UpdateHover(pt);
        Redraw();
    }
    // Both the start of a possible drag and the base for scroll dragging.
    m_ptPress = pt;
    m_ptLastDrag = pt;
}

void CPreviewDlg::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    // While the scroll bar tracks a move, the cards ignore it.
    if (m_scrollBar.OnMouseMove(e->buttons(), pt)) {
        Redraw();
        return;
    }
    if (e->buttons() & Qt::LeftButton) {
        if (!m_bDragging) {
            const int pressed = m_items.FindItem(m_nPressItemId);
            // Until Decide settles on a drag out or a scroll, moves do nothing. A drag out also
            // needs the pressed item to still be in the list.
            switch (CPressGesture::Decide(m_ptPress, pt, m_nPressItemId != 0 && pressed >= 0)) {
                case PressMove::kDragOut: {
                    // Kept before m_ptPress is cleared, so the drag image's hot spot follows where
                    // the card was pressed.
                    const QPoint hot = m_ptPress;
                    // The drag ends with the button's release, seen by the drag only.
                    m_ptPress = QPoint();
                    m_nPressItemId = 0;
                    m_nSelectOnReleaseId = 0;
                    DragItemsOut(pressed, hot);
                    break;
                }
                case PressMove::kScroll:
                    setCursor(ItemCursor());
                    m_bDragging = true;
                    m_nSelectOnReleaseId = 0;
                    m_ptLastDrag = pt;
                    break;
                case PressMove::kUndecided:
                    break;
            }
            return;
        }
        LayOut();
        // Scrolls by the vertical distance since the last move, not since the press.
        m_layout.DragOffset(m_ptLastDrag.y(), pt.y());
        m_ptLastDrag = pt;
        Redraw();
        return;
    }
    UpdateHover(pt);
}

void CPreviewDlg::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        // A right click selects the card, adding to the selection with Ctrl, and opens the pad for
        // the selection. A click off the cards does nothing.
        if (e->button() == Qt::RightButton) {
            const QPoint pt = e->position().toPoint();
            int drawnIndex = -1;
            const int index = HitItem(pt, &drawnIndex);
            if (index < 0) return;
            m_items.SelectItem(index, e->modifiers() & Qt::ControlModifier);
            UpdateHover(pt);
            // The pad goes beside the card where it was seen.
            const QPoint origin = mapToGlobal(m_drawnLayout.CellOrigin(drawnIndex));
            ShowActionPad(index, false, true, origin.x(), origin.y(),
                          e->modifiers() & Qt::ControlModifier);
            Redraw();
        }
        return;
    }
    if (m_nSelectOnReleaseId != 0) {
        // The deferred single selection from the press: a click without a drag on a card of a
        // multiple selection leaves that card alone selected.
        m_items.SelectItem(m_items.FindItem(m_nSelectOnReleaseId), false);
        m_nSelectOnReleaseId = 0;
        Redraw();
    }
    // Ending a scroll drag does not pass the release to the scroll bar.
    if (m_bDragging) {
        m_bDragging = false;
        unsetCursor();
        return;
    }
    if (m_scrollBar.OnLButtonUp(e->position().toPoint())) Redraw();
}

// Drags the whole selection when the pressed card is part of it, otherwise only the pressed card.
// The result is IgnoreAction when there is no item or no mime data.
Qt::DropAction CPreviewDlg::DragItemsOut(int nIndex, const QPoint& ptHot) {
    const PreviewItem* pressed = m_items.Item(nIndex);
    if (pressed == nullptr) return Qt::IgnoreAction;
    const std::vector<int> indexes =
        pressed->m_pCell->m_bSelected ? m_items.Selected() : std::vector<int>{nIndex};
    std::vector<CaptureDragItem> captures;
    for (const int i : indexes) {
        const PreviewItem* item = m_items.Item(i);
        // A capture still downloading, or on its way out, has no file to give.
        if (!item->m_pCell->m_bLoaded || item->m_nRemove != 0) continue;
        captures.push_back({item->m_strLocalPath, item->m_nKind});
    }
    std::unique_ptr<QMimeData> data = MakeCaptureMimeData(captures);
    if (data == nullptr) return Qt::IgnoreAction;
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    const QPixmap pixmap = DragPixmap(nIndex);
    drag->setPixmap(pixmap);
    const QRect card =
        CPanelLayout::PictureRect(m_layout.CellOrigin(m_shown.ShownIndex(nIndex)), m_bWide);
    const QPoint hot =
        card.contains(ptHot) ? ptHot - card.topLeft() : card.center() - card.topLeft();
    // The pixmap is narrower than the card, so the hot spot is scaled by the same ratio. For
    // example, a press 90 pixels into a card 180 wide, with a pixmap 120 wide, gives 60; the max
    // guards against a width of 0.
    drag->setHotSpot(hot * pixmap.width() / std::max(card.width(), 1));
    // The drag runs its own event loop, and the panel may be destroyed before it returns; the
    // guard keeps the redraw from touching a deleted widget.
    const QPointer<CPreviewDlg> alive(this);
    const Qt::DropActions offered = Qt::CopyAction;
    const Qt::DropAction action =
        m_fnRunDrag ? m_fnRunDrag(drag, offered) : drag->exec(offered, Qt::CopyAction);
    if (alive) Redraw();
    return action;
}

QPixmap CPreviewDlg::DragPixmap(int nIndex) const {
    const PreviewItem* item = m_items.Item(nIndex);
    if (item == nullptr) return {};
    // The image reaches the card rectangle's bottom-right corner, so the cell draws at its usual
    // place from (0, 0) and the card can then be cut out.
    const QRect card = CPanelLayout::PictureRect(QPoint(0, 0), m_bWide);
    QImage image(card.right() + 1, card.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter dc(&image);
        dc.setFont(font());
        item->m_pCell->Draw(dc, 0, 0, item->m_strTime);
    }
    // Smaller than the card, so the drop place stays in sight.
    return QPixmap::fromImage(
        image.copy(card).scaledToWidth(card.width() * 2 / 3, Qt::SmoothTransformation));
}

void CPreviewDlg::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pt = e->position().toPoint();
    // A double click on the scroll bar counts as a press there.
    if (m_scrollBar.OnLButtonDown(pt)) {
        Redraw();
        return;
    }
    const int index = HitItem(pt);
    m_ptPress = QPoint();  // a double-click starts no drag
    if (index >= 0) {
        // The card is added to the selection and then opened in its viewer.
        m_items.SelectItem(index, true);
        m_pCoordinator->OpenItem(index);
    }
    Redraw();
}

// A point off every card clears the hover look when the cursor leaves.
void CPreviewDlg::leaveEvent(QEvent*) { UpdateHover(QPoint(-1000, -1000)); }

void CPreviewDlg::wheelEvent(QWheelEvent* e) {
    LayOut();
    // The event is always accepted, even when the offset stays put, so the wheel does not scroll a
    // parent.
    if (m_layout.WheelOffset(e->angleDelta().y(), height())) Redraw();
    e->accept();
}

void CPreviewDlg::keyPressEvent(QKeyEvent* e) {
    LayOut();
    // Keys move over the captures shown; actions reach them in the list.
    const int first = m_shown.FirstSelectedShown();
    // CPanelKeys works on shown positions and the layout's columns and screen size. The first
    // selected item's kind is filled in only when a shown card is selected.
    PanelKeyState state;
    state.nCount = m_shown.Count();
    state.nFirstSelected = first;
    state.nSelectedCount = static_cast<int>(m_items.Selected().size());
    state.nColumns = m_layout.Columns();
    state.nPerScreen = m_layout.PerScreen();
    if (const PreviewItem* item = m_items.Item(m_shown.ListIndex(first)))
        state.nFirstSelectedKind = item->m_nKind;
    const PanelKeyCommand command = CPanelKeys::ForKey(e->key(), e->modifiers(), state);
    // Keys with no panel command go on to QWidget.
    if (command.action == PanelKeyAction::kNone) return QWidget::keyPressEvent(e);
    ShowKeyboardFocus(true);
    RunKeyCommand(command);
}

void CPreviewDlg::RunKeyCommand(const PanelKeyCommand& command) {
    // The command's target is a shown position; it becomes a list index here, or -1 when there is
    // none.
    const int target = command.nTarget >= 0 ? m_shown.ListIndex(command.nTarget) : -1;
    switch (command.action) {
        case PanelKeyAction::kNone:
        case PanelKeyAction::kStay:
            break;
        case PanelKeyAction::kSelect:
            // Scrolls before selecting, and LayOut then clamps the new offset.
            m_layout.ScrollForTarget(command.nTarget);
            m_items.SelectItem(target, command.bKeep);
            LayOut();
            UpdateHover(QPoint(0, 0));
            break;
        case PanelKeyAction::kSelectAll:
            for (int i = 0; i < m_shown.Count(); ++i)
                m_items.SelectItem(m_shown.ListIndex(i), i > 0);
            break;
        case PanelKeyAction::kClearSelection:
            m_items.ClearSelection();
            break;
        case PanelKeyAction::kOpen:
            m_pCoordinator->OpenItem(target);
            break;
        case PanelKeyAction::kDelete:
            // Deletes every selected item, not only the target.
            m_pCoordinator->DeleteItems(m_items.Selected());
            break;
        case PanelKeyAction::kCopy:
            m_pCoordinator->CopyItem(target);
            break;
        case PanelKeyAction::kPlayPause:
            // The player opened takes the keyboard; the next Space should pause.
            if (m_pCoordinator->PlayPauseItem(target)) {
                ActivateWindow(*window());
                setFocus(Qt::OtherFocusReason);
            }
            break;
    }
    Redraw();
}

void CPreviewDlg::resizeEvent(QResizeEvent* e) {
    // After a resize the layout is computed, the first index is put back to 0, and the layout is
    // computed again from there.
    QWidget::resizeEvent(e);
    LayOut();
    m_layout.SetFirstIndex(0);
    LayOut();
}

void CPreviewDlg::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    const Qt::FocusReason reason = e->reason();
    // Tab, backtab and shortcuts show the focus ring, a click hides it, and any other reason
    // leaves it as it was.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        ShowKeyboardFocus(true);
    else if (reason == Qt::MouseFocusReason)
        ShowKeyboardFocus(false);
    // A screen reader follows the focus to the card the keys act on.
    RaiseOnSelectedCard(QAccessible::Focus);
}

void CPreviewDlg::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // The ring and the accessible focus depend on the focus, so the panel is drawn again once it
    // leaves.
    Redraw();
}
