// CPreviewItemList: the item panel's captures without a window: the items
// in the order shown, selection, the copied mark, finding by id, and the
// removal step that deletes marked captures. Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "preview_item.h"

class CThumbnailCache;
class ISyncDataSet;

class CPreviewItemList {
public:
    // pDataSet: where removed items' records go; pThumbnails: whose pictures
    // of removed or renamed images go. Either may be null (not owned).
    explicit CPreviewItemList(ISyncDataSet* pDataSet = nullptr,
                              CThumbnailCache* pThumbnails = nullptr);
    ~CPreviewItemList();
    CPreviewItemList(const CPreviewItemList&) = delete;
    CPreviewItemList& operator=(const CPreviewItemList&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    // The one way to an item by position: null for an index outside the list.
    PreviewItem* Item(int nIndex);
    const PreviewItem* Item(int nIndex) const;

    // nPosition -1 appends, kTop places the item by its created time (below),
    // any other value inserts before that index (past the end: appended).
    // The index the item got.
    static constexpr int kTop = 0;
    int Insert(std::unique_ptr<PreviewItem> item, int nPosition);
    // Where kTop puts an item created at nCreatedTime: the list shows the
    // newest first, and a capture that arrives goes above every item not
    // newer than it, so among equal times the later arrival stands higher.
    int TopPlaceFor(std::int64_t nCreatedTime) const;

    // Index of the first item with this file id, or -1.
    int FindItem(std::int64_t nFileId) const;
    // The item's file id; 0 for an index outside the list.
    std::int64_t FileIdAt(int nIndex) const;
    // The item's local file; empty for an index outside the list.
    QString ItemPath(int nIndex) const;
    // The current position of the item (nIndex, nItemId) names: nIndex when
    // it still holds that item, else where the item went; -1 when it is gone
    // (or nItemId is 0).
    int ResolveItem(int nIndex, std::int64_t nItemId) const;

    // Selection: with bKeep the other selected items stay selected. An index
    // outside the list changes nothing.
    void SelectItem(int nIndex, bool bKeep);
    void ClearSelection();
    // The first selected index, -1 when none.
    int FirstSelected() const;
    // Every selected index, in list order.
    std::vector<int> Selected() const;
    // Sets the cell's copied flag; false for an index outside the list.
    bool MarkCopied(int nIndex);

    // Sets the removal mark; the item, null for an index outside the list.
    PreviewItem* MarkForRemoval(int nIndex);
    bool HasMarked() const;
    // The removal step: every marked item's local file is deleted (only a
    // plain path inside the folder its record built; whether it went is not
    // looked at), its record goes from the data set (RemoveLocalFile), and
    // the item leaves the list. True when at least one item was removed;
    // their ids go to *pRemoved (optional).
    bool RemoveMarked(std::vector<std::int64_t>* pRemoved = nullptr);

    // Counts inserts and removals: views over the list follow it by this.
    std::uint64_t Revision() const { return m_nRevision; }

private:
    std::vector<std::unique_ptr<PreviewItem>> m_items;
    ISyncDataSet* m_pDataSet;
    CThumbnailCache* m_pThumbnails;
    std::uint64_t m_nRevision = 0;
};
