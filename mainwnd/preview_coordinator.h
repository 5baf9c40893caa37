// CPreviewCoordinator: the item panel's three viewers and two action pads,
// and what they ask of the panel. It opens an item in its viewer, shows and
// hides the pads beside a card or a viewer, resolves the positions they hold
// by file id (reports move items), and closes the viewers of a capture that
// is being removed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QRect>
#include <QSize>

#include "viewers/action_pad.h"
#include "viewers/media_engine.h"
#include "viewers/viewer_host.h"

class CImagePreview;
class CMenuPad;
class CMoreMenuPad;
class CPreviewItemList;
class CRecPlayer;
class CTextPreview;
class ISyncDataSet;
class QWidget;

// What the coordinator asks of the panel widget it serves.
struct PreviewCoordinatorHooks {
    // The panel is drawn again.
    std::function<void()> repaint;
    // Marks the item for removal, as the panel does (its viewer closes).
    std::function<void(int nIndex)> deleteItem;
    // A tag was stored: the next pass takes it to the cloud.
    std::function<void()> syncRequested;
};

class CPreviewCoordinator : public IViewerHost, public IPadHost {
public:
    // The pads' sizes (their background pictures 256 and 259).
    static constexpr QSize kSinglePadSize{206, 66};
    static constexpr QSize kListPadSize{139, 66};

    // pPanel: the panel widget, parent of the pads; its window is the main
    // window the pads stand beside. items: the panel's list. pDataSet: where
    // tags are read and stored (may be null). chooseFolder: the pads' export
    // folder chooser; empty for the desktop's. engineFactory: the audio
    // player's media engine; empty for Qt Multimedia.
    CPreviewCoordinator(QWidget* pPanel, CPreviewItemList& items, ISyncDataSet* pDataSet,
                        PreviewCoordinatorHooks hooks, FolderChooser chooseFolder = {},
                        MediaEngineFactory engineFactory = {});
    ~CPreviewCoordinator() override;
    CPreviewCoordinator(const CPreviewCoordinator&) = delete;
    CPreviewCoordinator& operator=(const CPreviewCoordinator&) = delete;

    // The display mode the pads are placed for.
    void SetWide(bool bWide) { m_bWide = bWide; }

    // Opens the item in its viewer when its content is ready, closing the
    // viewer shown before.
    void OpenItem(int nIndex);
    // The keyboard's ways to the pads' commands, on positions in the list as
    // the panel shows it. DeleteItems deletes as the list pad's Delete does
    // (each item found again by its id at its turn); CopyItem copies as the
    // single pad's Copy does.
    void DeleteItems(const std::vector<int>& vecIndexes);
    void CopyItem(int nIndex);
    // Plays or pauses the recording when the player has it, else opens it
    // in the player (which plays it); true when it was opened.
    bool PlayPauseItem(int nIndex);
    // The item's tag in the data set (a recording's title); empty when none.
    QString ItemTag(int nIndex) const;
    // Closes the viewers that show the capture nFileId.
    void CloseViewersOf(std::int64_t nFileId);

    // Shows the action pad of the item whose cell stands at (x, y) on the
    // screen, or beside the main window for a viewer; with bCtrl held and
    // bMultiSelect, the list pad of every selected item.
    void ShowActionPad(int nIndex, bool bFromViewer, bool bMultiSelect, int x, int y, bool bCtrl);

    CImagePreview& ImageViewer() { return *m_pImageViewer; }
    CTextPreview& TextViewer() { return *m_pTextViewer; }
    CRecPlayer& RecPlayer() { return *m_pRecPlayer; }
    CMenuPad& SinglePad() { return *m_pSinglePad; }
    CMoreMenuPad& ListPad() { return *m_pListPad; }

    // IViewerHost
    void ShowViewerPad(int nIndex, std::int64_t nItemId) override;
    void HideActionPads() override;
    QRect SinglePadRect() const override;
    QRect ListPadRect() const override;
    // Stores the tag on the item's record, found by its id, and asks for a
    // sync; nothing for an item that is gone or marked for removal.
    void SetItemTag(int nIndex, std::int64_t nItemId, const QString& strTag) override;
    // IPadHost
    int ResolveItem(int nIndex, std::int64_t nItemId) const override;
    QString ItemPath(int nIndex) const override;
    std::int64_t ItemId(int nIndex) const override;
    void DeleteItem(int nIndex) override;
    void MarkItemCopied(int nIndex) override;
    void RepaintPanel() override;

private:
    QWidget* m_pPanel;
    CPreviewItemList& m_items;
    ISyncDataSet* m_pDataSet;
    PreviewCoordinatorHooks m_hooks;
    bool m_bWide = false;
    CMenuPad* m_pSinglePad;  // owned by the panel as child windows
    CMoreMenuPad* m_pListPad;
    std::unique_ptr<CImagePreview> m_pImageViewer;
    std::unique_ptr<CTextPreview> m_pTextViewer;
    std::unique_ptr<CRecPlayer> m_pRecPlayer;
};
