// CPreviewDlg: the list of captures inside the main window. It never paints
// itself on screen: the main window composes it into its own picture
// (RenderInto), which is also where items marked for removal go.
#pragma once

#include <uikit/preview_items.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "viewers/action_pad.h"
#include "viewers/media_engine.h"
#include "viewers/viewer_host.h"
#include <skin/scrollbar.h>

#include "panel_layout.h"
#include "preview_item.h"

class CImagePreview;
class CMenuPad;
class CMoreMenuPad;
class CRecPlayer;
class CTextPreview;
class CPictureLoader;
class CThumbnailCache;
class ISyncDataSet;
class QPainter;

class CPreviewDlg : public QWidget, public IPreviewItems, public IViewerHost, public IPadHost {
    Q_OBJECT

public:
    static constexpr int IDD = 132;
    static constexpr int IDT_SPIN = 108;             // turns the wait images, 20 ms
    static constexpr int IDT_SCROLLBAR_FADE = 9495;  // fades the idle scroll bar, 800 ms
    // The pads' sizes (their background pictures 256 and 259).
    static constexpr QSize kSinglePadSize{206, 66};
    static constexpr QSize kListPadSize{139, 66};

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
    void InsertItem(const QString& strLocalPath, int nKind, std::int64_t nFileId,
                    std::int64_t nCreatedTime, int nPosition, bool bLoaded) override;
    void SetItemFile(int nIndex, const QString& strLocalPath, int nKind) override;
    void MarkItemForRemoval(int nIndex, bool bRedraw) override;
    void MarkItemLoaded(std::int64_t nFileId) override;
    void InvalidateView() override;

    // Appends every record of the data set, in its order, as loaded.
    void LoadItems(ISyncDataSet* pDataSet);
    void SetMode(bool bWide);
    bool IsWide() const { return m_bWide; }
    void SetDrawnByParent(bool bDrawnByParent) { m_bDrawnByParent = bDrawnByParent; }

    // Composes the panel into the main window's picture at (x, y); removes
    // the items marked for removal first.
    void RenderInto(QPainter& dc, int x, int y);

    // Selection: with bKeep the other selected items stay selected.
    void SelectItem(int nIndex, bool bKeep);
    void ClearSelection();
    // The first selected index, -1 when none.
    int FirstSelected() const;
    // Every cell's look for the mouse point (panel coordinates); true when
    // one changed, and then the panel is drawn again.
    bool UpdateHover(const QPoint& pt);
    void MarkItemCopied(int nIndex) override;
    // Opens the item in its viewer when its content is ready.
    void OpenItem(int nIndex);
    CImagePreview& ImageViewer() { return *m_pImageViewer; }
    CTextPreview& TextViewer() { return *m_pTextViewer; }
    CRecPlayer& RecPlayer() { return *m_pRecPlayer; }
    // Shows the action pad of the item whose cell stands at (x, y) on the
    // screen, or beside the main window for a viewer; with Ctrl held and
    // bMultiSelect, the list pad of every selected item.
    void ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x, int y);
    // The same with the Ctrl key's state given.
    void ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x, int y, bool bCtrl);
    void HideActionPads() override;
    CMenuPad& SinglePad() { return *m_pSinglePad; }
    CMoreMenuPad& ListPad() { return *m_pListPad; }

    // IViewerHost
    void ShowViewerPad(int nIndex, std::int64_t nItemId) override;
    QRect SinglePadRect() const override;
    QRect ListPadRect() const override;
    // Stores the tag on the item's record, found by its id, and asks for a sync.
    void SetItemTag(int nIndex, std::int64_t nItemId, const QString& strTag) override;
    // IPadHost
    int ResolveItem(int nIndex, std::int64_t nItemId) const override;
    QString ItemPath(int nIndex) const override;
    std::int64_t ItemId(int nIndex) const override { return FileIdAt(nIndex); }
    void DeleteItem(int nIndex) override { MarkItemForRemoval(nIndex, true); }
    void RepaintPanel() override { Redraw(); }

    const CPanelLayout& Layout() const { return m_layout; }
    // Turns the wait images once (timer 108); true when the panel was redrawn.
    bool OnSpinTick();
    CSkinScrollBar& ScrollBar() { return m_scrollBar; }
    CPictureLoader& Loader() { return *m_pLoader; }
    bool IsDragging() const { return m_bDragging; }

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    // Null for an index outside the list.
    const PreviewItem* Item(int nIndex) const;
    // The item's file id; 0 for an index outside the list.
    std::int64_t FileIdAt(int nIndex) const;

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
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Redraw();
    void RemoveMarkedItems();
    // Closes the viewers that show the capture nFileId.
    void CloseViewersOf(std::int64_t nFileId);
    // Lays the list out for the current size, count and offset.
    void LayOut();
    void DrawCells(QPainter& dc);
    void OnScrollBarFadeTick();

    std::vector<std::unique_ptr<PreviewItem>> m_items;
    ISyncDataSet* m_pDataSet;
    std::function<void()> m_fnSyncRequested;
    std::unique_ptr<CThumbnailCache> m_pThumbnails;
    std::unique_ptr<CPictureLoader> m_pLoader;
    CPanelLayout m_layout;
    CSkinScrollBar m_scrollBar;
    // The cells drawn last time: those that leave the drawn range let go of
    // their pictures.
    std::vector<CMediaPlayer*> m_drawnCells;
    QPoint m_ptPress;  // y 0: no press
    QPoint m_ptLastDrag;
    bool m_bDragging = false;
    bool m_bWide = false;
    bool m_bDrawnByParent = false;
    bool m_bSpinning = false;
    CMenuPad* m_pSinglePad;  // owned as a child window
    CMoreMenuPad* m_pListPad;
    std::unique_ptr<CImagePreview> m_pImageViewer;
    std::unique_ptr<CTextPreview> m_pTextViewer;
    std::unique_ptr<CRecPlayer> m_pRecPlayer;
    QTimer m_timerSpin;
    QTimer m_timerFade;
};
