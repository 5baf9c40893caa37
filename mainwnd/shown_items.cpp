/*
 * Maps shown positions to list positions over the panel's list and back, matching lazily. A new
 * query or kind goes through Rematch, which swaps in the matcher, marks the view stale and clears
 * the selection of items now left out. Every reader calls Sync, which runs Refilter only when the
 * view is stale or the list's revision has moved. Refilter walks either the whole list or, when
 * the new matcher only narrows the last one, the previous shown positions alone. It caches each
 * file's normalised name and title in m_names.
 */
#include "shown_items.h"

#include <algorithm>

#include <QFileInfo>

#include <uikit/item_kind.h>

#include "preview_item_list.h"

CShownItems::CShownItems(CPreviewItemList& items, Sources sources)
    : m_items(items), m_sources(std::move(sources)) {}

void CShownItems::SetQuery(const QString& strQuery) {
    CCaptureMatcher matcher = m_matcher;
    matcher.SetQuery(strQuery);
    Rematch(matcher);
}

void CShownItems::SetKindFilter(CaptureKindFilter kind) {
    CCaptureMatcher matcher = m_matcher;
    matcher.SetKindFilter(kind);
    Rematch(matcher);
}

void CShownItems::Rematch(const CCaptureMatcher& matcher) {
    // Only a result that is up to date with the list can be narrowed.
    m_bNarrowing = m_matcher.IsActive() && !m_bStale && m_nRevision == m_items.Revision() &&
                   matcher.Narrows(m_matcher);
    m_matcher = matcher;
    // While a filter is on, DeselectHidden's ShownIndex calls sync at once, so the view is matched
    // with the new matcher before this returns.
    m_bStale = true;
    DeselectHidden();
}

void CShownItems::DeselectHidden() {
    if (!IsFiltering()) return;
    for (const int index : m_items.Selected())
        if (ShownIndex(index) < 0) m_items.Item(index)->m_pCell->m_bSelected = false;
}

int CShownItems::Count() const {
    if (!IsFiltering()) return m_items.Count();
    Sync();
    return static_cast<int>(m_vecShown.size());
}

int CShownItems::ListIndex(int nShown) const {
    if (!IsFiltering()) return nShown >= 0 && nShown < m_items.Count() ? nShown : -1;
    Sync();
    if (nShown < 0 || nShown >= static_cast<int>(m_vecShown.size())) return -1;
    return m_vecShown[static_cast<size_t>(nShown)];
}

int CShownItems::ShownIndex(int nListIndex) const {
    if (!IsFiltering()) return nListIndex >= 0 && nListIndex < m_items.Count() ? nListIndex : -1;
    Sync();
    // m_vecShown is ascending, so a binary search finds the position: with shown {2, 5, 9}, list 5
    // gives 1 and list 6 gives -1.
    const auto it = std::lower_bound(m_vecShown.begin(), m_vecShown.end(), nListIndex);
    if (it == m_vecShown.end() || *it != nListIndex) return -1;
    return static_cast<int>(it - m_vecShown.begin());
}

int CShownItems::FirstSelectedShown() const {
    for (const int index : m_items.Selected())
        if (const int shown = ShownIndex(index); shown >= 0) return shown;
    return -1;
}

void CShownItems::ForgetNames(std::int64_t nFileId) {
    // 0 clears every cached name. Either way the view goes stale, so the next read matches again
    // with fresh names.
    if (nFileId == 0)
        m_names.clear();
    else
        m_names.remove(nFileId);
    m_bStale = true;
}

void CShownItems::Sync() const {
    if (!m_bStale && m_nRevision == m_items.Revision()) return;
    Refilter();
}

void CShownItems::Refilter() const {
    // Rematch checked the revision already; it is checked again because the list may have changed
    // between then and this Sync, and old positions would then point at other items.
    const bool bNarrowing = m_bNarrowing && m_nRevision == m_items.Revision();
    m_bNarrowing = false;
    std::vector<int> candidates;
    // The previous positions become the candidates; they are ascending, so the new m_vecShown
    // stays ascending too.
    if (bNarrowing) candidates.swap(m_vecShown);
    m_vecShown.clear();
    m_bAwaitsText = false;
    m_bStale = false;
    m_nRevision = m_items.Revision();
    const int count = bNarrowing ? static_cast<int>(candidates.size()) : m_items.Count();
    for (int k = 0; k < count; ++k) {
        const int i = bNarrowing ? candidates[static_cast<size_t>(k)] : k;
        const PreviewItem& item = *m_items.Item(i);
        if (!m_matcher.MatchesKind(item.m_nKind)) continue;
        const Names& names = NamesOf(item.m_nFileId, item.m_strLocalPath);
        std::optional<QByteArray> text;
        // Text is fetched only for text captures and only when there are words to match. A missing
        // answer marks the result as awaiting text, and the item is then matched on its name and
        // title alone.
        if (item.m_nKind == kKindText && !m_matcher.Words().isEmpty() && m_sources.text) {
            text = m_sources.text(item.m_nFileId);
            if (!text) m_bAwaitsText = true;
        }
        if (m_matcher.Matches(item.m_nKind, names.strName, names.strTitle, text ? &*text : nullptr))
            m_vecShown.push_back(i);
    }
}

const CShownItems::Names& CShownItems::NamesOf(std::int64_t nFileId, const QString& strPath) const {
    auto it = m_names.find(nFileId);
    // Each file id is normalised once and kept until ForgetNames drops it.
    if (it == m_names.end()) {
        Names names;
        names.strName = NormalizeForSearch(QFileInfo(strPath).fileName());
        if (m_sources.title) names.strTitle = NormalizeForSearch(m_sources.title(nFileId));
        it = m_names.insert(nFileId, std::move(names));
    }
    return *it;
}
