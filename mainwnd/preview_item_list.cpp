/*
 * Holds the panel's captures as owned items in the order shown, newest first, and answers lookups
 * by position or by file id. Item is the single bounds check that the other accessors go through,
 * so a stale index reads as nothing there. Selection and the copied mark live as flags on each
 * item's cell. Removal takes two steps: MarkForRemoval only sets a flag, and RemoveMarked later
 * deletes the local file, an image's thumbnail and the data set record before the item leaves the
 * list. Every insert and every erase bumps the revision, so views built over the list can tell
 * that their indexes are stale.
 */
#include "preview_item_list.h"

#include <algorithm>

#include <QDir>
#include <QFile>

#include <tidewell/tidewell.h>
#include <uikit/item_kind.h>

#include "media_player.h"
#include "thumbnail_cache.h"

namespace {

// A record read back from a damaged file can name "../x": the path built from
// it then leads out of the data folder. Only a path without "." or ".." parts
// stays where it was built.
bool IsPlainPath(const QString& path) { return !path.isEmpty() && QDir::cleanPath(path) == path; }

}  // namespace

// Neither pointer is owned, and either may be null; RemoveMarked then skips the thumbnail step or
// the record step.
CPreviewItemList::CPreviewItemList(ISyncDataSet* pDataSet, CThumbnailCache* pThumbnails)
    : m_pDataSet(pDataSet), m_pThumbnails(pThumbnails) {}

CPreviewItemList::~CPreviewItemList() = default;

// Any index outside 0 to Count() - 1, negative ones included, yields null rather than touching the
// vector.
PreviewItem* CPreviewItemList::Item(int nIndex) {
    if (nIndex < 0 || nIndex >= Count()) return nullptr;
    return m_items[static_cast<size_t>(nIndex)].get();
}

const PreviewItem* CPreviewItemList::Item(int nIndex) const {
    // Shares the bounds check with the non-const overload, which only reads, so casting away const
    // reaches the same lookup.
    return const_cast<CPreviewItemList*>(this)->Item(nIndex);
}

// Since kTop is 0, asking for index 0 also means placement by time. For example, with times [50,
// 40, 30], a new item created at 40 gets index 1, above the older 40.
int CPreviewItemList::Insert(std::unique_ptr<PreviewItem> item, int nPosition) {
    if (nPosition == kTop) nPosition = TopPlaceFor(item->m_nCreatedTime);
    // Count() is a valid result of TopPlaceFor (an item older than all) and falls through here as
    // an append, as do -1 and any index past the end.
    if (nPosition < 0 || nPosition >= Count()) nPosition = Count();
    m_items.insert(m_items.begin() + nPosition, std::move(item));
    ++m_nRevision;
    return nPosition;
}

// A linear scan for the first item not newer than nCreatedTime. It gives a newest-first order only
// if earlier inserts kept that order; with an empty list the result is 0.
int CPreviewItemList::TopPlaceFor(std::int64_t nCreatedTime) const {
    const auto it = std::find_if(m_items.begin(), m_items.end(), [nCreatedTime](const auto& item) {
        return item->m_nCreatedTime <= nCreatedTime;
    });
    return static_cast<int>(it - m_items.begin());
}

// Returns the first match only, so a second item with the same id is never found here.
int CPreviewItemList::FindItem(std::int64_t nFileId) const {
    const auto it = std::find_if(m_items.begin(), m_items.end(), [nFileId](const auto& item) {
        return item->m_nFileId == nFileId;
    });
    return it != m_items.end() ? static_cast<int>(it - m_items.begin()) : -1;
}

std::int64_t CPreviewItemList::FileIdAt(int nIndex) const {
    const PreviewItem* item = Item(nIndex);
    return item != nullptr ? item->m_nFileId : 0;
}

QString CPreviewItemList::ItemPath(int nIndex) const {
    const PreviewItem* item = Item(nIndex);
    return item != nullptr ? item->m_strLocalPath : QString();
}

// Keeps the fast path when the index still holds the item. For example, id 77 drawn at index 3,
// with one capture inserted above it since, is found at 4. Id 0 is refused because FileIdAt also
// returns 0 outside the list, which would otherwise match.
int CPreviewItemList::ResolveItem(int nIndex, std::int64_t nItemId) const {
    if (nItemId == 0) return -1;
    return FileIdAt(nIndex) == nItemId ? nIndex : FindItem(nItemId);
}

// Clearing happens only after the index is known to be valid, so a bad index leaves the old
// selection intact.
void CPreviewItemList::SelectItem(int nIndex, bool bKeep) {
    PreviewItem* item = Item(nIndex);
    if (item == nullptr) return;
    if (!bKeep) ClearSelection();
    item->m_pCell->m_bSelected = true;
}

void CPreviewItemList::ClearSelection() {
    for (auto& item : m_items) item->m_pCell->m_bSelected = false;
}

int CPreviewItemList::FirstSelected() const {
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [](const auto& item) { return item->m_pCell->m_bSelected; });
    return it != m_items.end() ? static_cast<int>(it - m_items.begin()) : -1;
}

// Goes through Item, which cannot return null here because i stays below Count().
std::vector<int> CPreviewItemList::Selected() const {
    std::vector<int> selected;
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->m_pCell->m_bSelected) selected.push_back(i);
    return selected;
}

bool CPreviewItemList::MarkCopied(int nIndex) {
    PreviewItem* item = Item(nIndex);
    if (item == nullptr) return false;
    item->m_pCell->m_bCopied = true;
    return true;
}

// The item stays in the list, and the returned pointer stays valid until RemoveMarked erases it.
PreviewItem* CPreviewItemList::MarkForRemoval(int nIndex) {
    PreviewItem* item = Item(nIndex);
    if (item != nullptr) item->m_nRemove = 1;
    return item;
}

bool CPreviewItemList::HasMarked() const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const auto& item) { return item->m_nRemove != 0; });
}

// Erase returns the next position, so unmarked items are skipped without advancing twice. The
// revision rises once for each removed item.
bool CPreviewItemList::RemoveMarked(std::vector<std::int64_t>* pRemoved) {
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
        // Thumbnails are keyed by the local path and kept only for image captures.
        if (item.m_nKind == kKindImage && m_pThumbnails != nullptr)
            m_pThumbnails->Remove(item.m_strLocalPath);
        if (m_pDataSet != nullptr) m_pDataSet->RemoveLocalFile(item.m_nFileId);
        if (pRemoved != nullptr) pRemoved->push_back(item.m_nFileId);
        // Erasing destroys the item together with the cell it owns.
        it = m_items.erase(it);
        removed = true;
        ++m_nRevision;
    }
    return removed;
}
