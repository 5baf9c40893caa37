/*
 * Opens items of the preview panel in one of three viewers and shows the two action pads, a
 * single-item pad and a list pad, at the right place. Opening an item first hides the pads and
 * closes any visible viewer, so at most one is open. Deleting, tagging and repainting go through
 * the hooks and the data set passed in. Callers that may hold a stale index pass an index and an
 * item id, which ResolveItem turns into the current index.
 */
#include "preview_coordinator.h"

#include <string>

#include <QGuiApplication>
#include <QWidget>

#include "viewers/capture_export.h"
#include "viewers/image_preview.h"
#include "viewers/menu_pad.h"
#include "viewers/more_menu_pad.h"
#include "viewers/qt_media_engine.h"
#include "viewers/rec_player.h"
#include "viewers/text_preview.h"
#include <skin/window_order.h>
#include <tidewell/tidewell.h>
#include <uikit/item_kind.h>

#include "panel_layout.h"
#include "preview_item_list.h"

// The pads get the panel as their Qt parent, while the viewers are owned here. Without an engine
// factory, the recording player uses CQtMediaEngine::Create.
CPreviewCoordinator::CPreviewCoordinator(QWidget* pPanel, CPreviewItemList& items,
                                         ISyncDataSet* pDataSet, PreviewCoordinatorHooks hooks,
                                         FolderChooser chooseFolder,
                                         MediaEngineFactory engineFactory)
    : m_pPanel(pPanel),
      m_items(items),
      m_pDataSet(pDataSet),
      m_hooks(std::move(hooks)),
      m_pSinglePad(new CMenuPad(pPanel, this, chooseFolder)),
      m_pListPad(new CMoreMenuPad(pPanel, this, chooseFolder)),
      m_pImageViewer(std::make_unique<CImagePreview>(this)),
      m_pTextViewer(std::make_unique<CTextPreview>(this, pPanel->window())),
      m_pRecPlayer(std::make_unique<CRecPlayer>(
          this,
          engineFactory ? std::move(engineFactory) : MediaEngineFactory(CQtMediaEngine::Create))) {}

CPreviewCoordinator::~CPreviewCoordinator() {
    // The viewers ask for the pads to be hidden as they go: the pads (the
    // panel's children) are still there.
    m_pImageViewer.reset();
    m_pTextViewer.reset();
    m_pRecPlayer.reset();
}

void CPreviewCoordinator::OpenItem(int nIndex) {
    const PreviewItem* item = m_items.Item(nIndex);
    // Items whose cell has not finished loading are ignored.
    if (item == nullptr || !item->m_pCell->m_bLoaded) return;
    HideActionPads();
    if (m_pTextViewer->isVisible()) m_pTextViewer->Close();
    if (m_pImageViewer->isVisible()) m_pImageViewer->Close();
    if (m_pRecPlayer->isVisible()) m_pRecPlayer->Close();
    // Kinds other than these three open nothing, but the pads and viewers have already been
    // closed.
    switch (item->m_nKind) {
        case kKindText:
            m_pTextViewer->Open(item->m_strLocalPath, nIndex, item->m_nFileId);
            ActivateWindow(*m_pTextViewer);
            m_pTextViewer->TextEdit().setFocus();
            break;
        case kKindImage:
            if (m_pImageViewer->Open(item->m_strLocalPath, nIndex, item->m_nFileId))
                ActivateWindow(*m_pImageViewer);
            break;
        case kKindRecording: {
            if (m_pRecPlayer->Open(item->m_strLocalPath, nIndex, item->m_nFileId,
                                   ItemTag(nIndex))) {
                ActivateWindow(*m_pRecPlayer);
                m_pRecPlayer->TitleEdit().setFocus();
            }
            break;
        }
        default:
            break;
    }
}

void CPreviewCoordinator::DeleteItems(const std::vector<int>& vecIndexes) {
    // Item ids are captured before any deletion because each deletion can shift the indexes after
    // it. Items no longer found are skipped.
    std::vector<std::pair<int, std::int64_t>> items;
    for (const int index : vecIndexes) items.emplace_back(index, m_items.FileIdAt(index));
    HideActionPads();
    for (const auto& [nIndex, nItemId] : items) {
        const int index = ResolveItem(nIndex, nItemId);
        if (index < 0) continue;
        DeleteItem(index);
        RepaintPanel();
    }
}

void CPreviewCoordinator::CopyItem(int nIndex) {
    if (m_items.Item(nIndex) == nullptr) return;
    MarkItemCopied(nIndex);
    CopyCaptureToClipboard(ItemPath(nIndex), QGuiApplication::clipboard());
    RepaintPanel();
}

bool CPreviewCoordinator::PlayPauseItem(int nIndex) {
    const PreviewItem* item = m_items.Item(nIndex);
    if (item == nullptr || item->m_nKind != kKindRecording) return false;
    // The item already in the player is toggled, and false is returned. Otherwise the item is
    // opened, and true is returned only if the player then holds it, which it does not when the
    // cell is unloaded or Open fails.
    if (m_pRecPlayer->HasMedia() && m_pRecPlayer->ItemId() == item->m_nFileId) {
        m_pRecPlayer->OnPlayPause();
        return false;
    }
    OpenItem(nIndex);
    return m_pRecPlayer->HasMedia() && m_pRecPlayer->ItemId() == item->m_nFileId;
}

void CPreviewCoordinator::CloseViewersOf(std::int64_t nFileId) {
    // The whole 64-bit id: ids may differ only in their upper half.
    if (m_pTextViewer->isVisible() && m_pTextViewer->ItemId() == nFileId) m_pTextViewer->Close();
    if (m_pImageViewer->isVisible() && m_pImageViewer->ItemId() == nFileId) m_pImageViewer->Close();
    // Also when Escape faded it out: the recording must not play on.
    if (m_pRecPlayer->HasMedia() && m_pRecPlayer->ItemId() == nFileId) m_pRecPlayer->Close();
}

void CPreviewCoordinator::ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x,
                                        int y, bool bCtrl) {
    QWidget* main = m_pPanel->window();
    // Without a main window the rectangle is empty and the layout functions get an empty frame.
    const QRect rcMain = main != nullptr ? main->frameGeometry() : QRect();
    const QPoint anchor = CPanelLayout::ActionPadAnchor(QPoint(x, y), rcMain, m_bWide);
    // From the panel, the pads are hidden even if the index turns out to be invalid.
    if (!bFromViewer) HideActionPads();
    const PreviewItem* item = m_items.Item(nIndex);
    if (item == nullptr) return;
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
        for (const int i : m_items.Selected()) m_pListPad->AddItem(i);
    };

    // Ctrl with a multiple selection always shows the list pad with the whole selection. It
    // replaces a visible single pad, is refilled in place when already showing, or is placed and
    // shown.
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
            RepaintPanel();
            m_pListPad->ShowPad(true, bFromPanel);
        }
    } else {
        const bool bRecording = item->m_nKind == kKindRecording;
        // A recording uses the list pad with just this item; other kinds use the single pad.
        CActionPad& pad = bRecording ? static_cast<CActionPad&>(*m_pListPad) : *m_pSinglePad;
        pad.ResetIdleCount();
        // The same pad already showing for the same source is left as it is, with only its idle
        // count reset. One showing for the other source is hidden and shown again, placed for this
        // source.
        if (pad.isVisible() && pad.IsFromPanel() == bFromPanel) return;
        if (pad.isVisible()) pad.ShowPad(false, bFromPanel);
        if (bRecording)
            fillList(false);
        else
            m_pSinglePad->SetItem(nIndex, item->m_nFileId);
        place(pad, bRecording ? kListPadSize : kSinglePadSize);
        RepaintPanel();
        pad.ShowPad(true, bFromPanel);
    }
    // Only a pad shown from the panel is activated and given focus, preferring the list pad when
    // it is visible.
    if (bFromPanel) {
        CActionPad& shown =
            m_pListPad->isVisible() ? static_cast<CActionPad&>(*m_pListPad) : *m_pSinglePad;
        ActivateWindow(shown);
        shown.setFocus();
    }
}

void CPreviewCoordinator::HideActionPads() {
    for (CActionPad* pad :
         {static_cast<CActionPad*>(m_pSinglePad), static_cast<CActionPad*>(m_pListPad)})
        if (pad->isVisible()) pad->ShowPad(false, true);
}

void CPreviewCoordinator::ShowViewerPad(int nIndex, std::int64_t nItemId) {
    // Shown as from a viewer, so the pads are not hidden first and the point passed for the anchor
    // is 0, 0.
    ShowActionPad(ResolveItem(nIndex, nItemId), true, false, 0, 0, false);
}

QRect CPreviewCoordinator::SinglePadRect() const {
    return m_pSinglePad->isVisible() ? m_pSinglePad->frameGeometry() : QRect();
}

QRect CPreviewCoordinator::ListPadRect() const {
    return m_pListPad->isVisible() ? m_pListPad->frameGeometry() : QRect();
}

QString CPreviewCoordinator::ItemTag(int nIndex) const {
    const PreviewItem* item = m_items.Item(nIndex);
    if (item == nullptr || m_pDataSet == nullptr) return {};
    // No item, no data set or no stored tag each give an empty string.
    const char16_t* tag = m_pDataSet->GetFileTag(item->m_nFileId);
    return tag != nullptr ? QString::fromUtf16(tag) : QString();
}

void CPreviewCoordinator::SetItemTag(int nIndex, std::int64_t nItemId, const QString& strTag) {
    // Reports may have moved the item since the player opened it; a deleted
    // one (also one marked for removal) has no record left to tag.
    const PreviewItem* item = m_items.Item(ResolveItem(nIndex, nItemId));
    if (item == nullptr || item->m_nRemove != 0 || m_pDataSet == nullptr) return;
    // The UTF-16 copy lives until the call returns, so the pointer passed to SetFileTag stays
    // valid for the call.
    const std::u16string tag = strTag.toStdU16String();
    m_pDataSet->SetFileTag(item->m_nFileId, tag.c_str());
    if (m_hooks.syncRequested) m_hooks.syncRequested();
}

int CPreviewCoordinator::ResolveItem(int nIndex, std::int64_t nItemId) const {
    return m_items.ResolveItem(nIndex, nItemId);
}

QString CPreviewCoordinator::ItemPath(int nIndex) const { return m_items.ItemPath(nIndex); }

std::int64_t CPreviewCoordinator::ItemId(int nIndex) const { return m_items.FileIdAt(nIndex); }

void CPreviewCoordinator::DeleteItem(int nIndex) {
    // With no deleteItem hook, nothing is deleted.
    if (m_hooks.deleteItem) m_hooks.deleteItem(nIndex);
}

void CPreviewCoordinator::MarkItemCopied(int nIndex) {
    if (m_items.MarkCopied(nIndex)) RepaintPanel();
}

void CPreviewCoordinator::RepaintPanel() {
    if (m_hooks.repaint) m_hooks.repaint();
}
