// CPreviewDlg: the list of captures inside the main window. It never paints
// itself on screen: the main window composes it into its own picture
// (RenderInto). The panel widget keeps the input, the drawing and its
// timers; the items live in a CPreviewItemList and the viewers and pads in a
// CPreviewCoordinator.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "viewers/action_pad.h"
#include "viewers/media_engine.h"
#include <skin/accessibility.h>
#include <skin/scrollbar.h>
#include <uikit/preview_items.h>

#include "panel_keys.h"
#include "panel_layout.h"
#include "preview_coordinator.h"
#include "preview_item_list.h"
#include "shown_items.h"

class CCaptureTextIndex;
class CPictureLoader;
class QDrag;
class CThumbnailCache;
class ISyncDataSet;
class QPainter;

class CPreviewDlg : public QWidget, public IPreviewItems {
    Q_OBJECT

public:
    static constexpr int IDD = 132;
    static constexpr int IDT_SPIN = 108;             // turns the wait images, 20 ms
    static constexpr int IDT_SCROLLBAR_FADE = 9495;  // fades the idle scroll bar, 800 ms

    // pDataSet: where removed items' records go (may be null in tests of the
    // list alone). syncRequested: asked once after removals, so that the next
    // pass deletes the remote copies. strThumbnailFolder: where picture
    // thumbnails are kept; empty for the desktop's own folder. chooseFolder:
    // where the pads' exports go; empty for the desktop's folder chooser.
    // engineFactory: the audio player's media engine; empty for Qt Multimedia.
    CPreviewDlg(QWidget* parent, ISyncDataSet* pDataSet, std::function<void()> syncRequested,
                const QString& strThumbnailFolder = {}, FolderChooser chooseFolder = {},
                MediaEngineFactory engineFactory = {});
    ~CPreviewDlg() override;

    // IPreviewItems
    int FindItem(std::int64_t nFileId) const override;
    bool RefreshCell(int nIndex) override;
    // nPosition CPreviewItemList::kTop (0, where reports go) places the item
    // newest first by its created time.
    void InsertItem(const QString& strLocalPath, int nKind, std::int64_t nFileId,
                    std::int64_t nCreatedTime, int nPosition, bool bLoaded) override;
    void SetItemFile(int nIndex, const QString& strLocalPath, int nKind) override;
    // The removal step follows on this thread's next turn, painted or not.
    void MarkItemForRemoval(int nIndex, bool bRedraw) override;
    void MarkItemLoaded(std::int64_t nFileId) override;
    void InvalidateView() override;

    // Adds every record of the data set as a report of it would: newest
    // first, in the same order a sync that brought them left the panel in.
    void LoadItems(ISyncDataSet* pDataSet);
    void SetMode(bool bWide);
    bool IsWide() const { return m_bWide; }

    // Composes the panel into the main window's picture at (x, y); removes
    // the items marked for removal first.
    void RenderInto(QPainter& dc, int x, int y);
    // The removal step (also run by RenderInto and after every mark): true
    // when an item was removed, and then a sync was asked for.
    bool RemoveMarkedItems();

    // Every drawn cell's look for the mouse point (panel coordinates); true
    // when one changed, and then the panel is drawn again.
    bool UpdateHover(const QPoint& pt);
    void MarkItemCopied(int nIndex) { m_pCoordinator->MarkItemCopied(nIndex); }
    // Shows the action pad of the item whose cell stands at (x, y) on the
    // screen, or beside the main window for a viewer; with Ctrl held and
    // bMultiSelect, the list pad of every selected item.
    void ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x, int y);
    // The same with the Ctrl key's state given.
    void ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x, int y, bool bCtrl);
    void HideActionPads() { m_pCoordinator->HideActionPads(); }

    CPreviewItemList& Items() { return m_items; }
    const CPreviewItemList& Items() const { return m_items; }

    // Search and kind filter: the panel shows only the captures that match,
    // from the top. When neither leaves anything out any more, the whole
    // list is back at the scroll position it had before.
    void SetSearch(const QString& strQuery);
    void SetKindFilter(CaptureKindFilter kind);
    // The search is closed: every capture shows again where it was.
    void ClearFilter();
    // What the panel shows: the layout's positions are shown positions.
    const CShownItems& Shown() const { return m_shown; }
    // The text captures' contents as the search reads them.
    CCaptureTextIndex& TextIndex() { return *m_pTextIndex; }
    CPreviewCoordinator& Coordinator() { return *m_pCoordinator; }

    const CPanelLayout& Layout() const { return m_layout; }
    // The item whose card the last drawing showed at pt (panel coordinates),
    // where it stands now: reports may have moved it since; -1 for none.
    // *pnDrawn (optional) receives the index the card was drawn at.
    int HitItem(const QPoint& pt, int* pnDrawn = nullptr) const;
    // Turns the wait images once (timer 108); true when the panel was redrawn.
    bool OnSpinTick();
    // Timers 108 and 9495 run only while a drawn cell waits or the scroll bar shows.
    bool IsTimerRunning(int nId) const {
        return (nId == IDT_SPIN ? m_timerSpin : m_timerFade).isActive();
    }
    CSkinScrollBar& ScrollBar() { return m_scrollBar; }
    CPictureLoader& Loader() { return *m_pLoader; }
    bool IsDragging() const { return m_bDragging; }
    // Whether the keyboard focus is drawn: the panel has the focus and it came
    // from the keyboard (Tab or a key), not from a click.
    bool IsKeyboardFocusShown() const { return m_bKeyboardFocus && hasFocus(); }
    // The panel rectangle of the focus ring: just inside the first selected
    // card's picture, or inside the panel's edge when nothing drawn is selected.
    QRect FocusRingRect() const;

    // Runs a drag of captures out of the panel with the actions the panel
    // offers (copy only: captures never leave the data folder by a drop) and
    // says what the drop did. The default is QDrag::exec; tests put their own
    // drop target here.
    using DragRunner = std::function<Qt::DropAction(QDrag* pDrag, Qt::DropActions actions)>;
    void SetDragRunner(DragRunner runner) { m_fnRunDrag = std::move(runner); }
    // Drags the item out with the rest of the selection when it is selected;
    // the drop's action (Qt::IgnoreAction when nothing was offered).
    Qt::DropAction DragItemsOut(int nIndex, const QPoint& ptHot = {});
    // The card's picture as the drag shows it.
    QPixmap DragPixmap(int nIndex) const;

    // The created time t (seconds since 1970) as shown under an item, in
    // local time: "%m/%d %H:%M" this year, "%m/%d/%Y %H:%M" other years.
    static QString TimeLabel(std::int64_t t);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Redraw();
    void RunKeyCommand(const PanelKeyCommand& command);
    void ShowKeyboardFocus(bool bShow);
    void DrawFocusRing(QPainter& dc) const;
    // After a filter change: from the top while filtering, where the full
    // list was when it ends.
    void FilterChanged(bool bWasFiltering);
    void DrawNoMatch(QPainter& dc);
    // Lays the list out for the current size, count and offset.
    void LayOut();
    void DrawCells(QPainter& dc);
    // Where the item drawn in the given slot of the last drawing stands now;
    // -1 when it is gone.
    int DrawnItemIndex(size_t slot) const;
    void OnScrollBarFadeTick();
    void WakeSpinnerFor(const CMediaPlayer& cell);
    void WakeFade();
    // The shown cards and the scroll bar, as a screen reader reads them.
    std::vector<AccessiblePart> AccessibleParts() const;
    void UpdateAccessibleCount();
    // Tells screen readers which card is selected now, if that changed.
    void AnnounceSelection(const std::vector<int>& vecBefore);
    void RaiseOnSelectedCard(QAccessible::Event type);

    std::function<void()> m_fnSyncRequested;
    std::unique_ptr<CThumbnailCache> m_pThumbnails;
    std::unique_ptr<CPictureLoader> m_pLoader;
    std::unique_ptr<CCaptureTextIndex> m_pTextIndex;
    // After the loader: the cells hand their pictures back to it as they go.
    CPreviewItemList m_items;
    CShownItems m_shown;
    int m_nUnfilteredOffset = 0;  // the full list's scroll offset while filtering
    CPanelLayout m_layout;
    CSkinScrollBar m_scrollBar;
    // What the last drawing showed: its layout and the ids of the items drawn
    // from its first index on. Clicks act on what was seen, and cells that
    // leave the drawn range let go of their pictures.
    CPanelLayout m_drawnLayout;
    std::vector<std::int64_t> m_vecDrawnIds;
    QPoint m_ptPress;  // y 0: no press
    QPoint m_ptLastDrag;
    bool m_bDragging = false;
    bool m_bKeyboardFocus = false;
    // The card under the press (0: none), and one already selected that a
    // click alone (no drag) makes the only selected one on release.
    std::int64_t m_nPressItemId = 0;
    std::int64_t m_nSelectOnReleaseId = 0;
    DragRunner m_fnRunDrag;
    bool m_bWide = false;
    bool m_bSpinning = false;
    bool m_bRemovalPosted = false;
    // After the items: closing a viewer may still tag its item.
    std::unique_ptr<CPreviewCoordinator> m_pCoordinator;
    QTimer m_timerSpin;
    QTimer m_timerFade;
};
