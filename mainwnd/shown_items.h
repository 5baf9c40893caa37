// CShownItems: the captures the panel shows while a search or kind filter is
// on, as a view over the panel's list (positions into it, never copies of
// the items). Without a filter every item is shown at its own position. The
// panel lays out, hit-tests and scrolls over shown positions and hands list
// positions (and ids) to everything that acts on a capture. Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "capture_matcher.h"

class CPreviewItemList;

class CShownItems {
public:
    // Where the view reads what it matches besides the file name; either
    // may be empty. title: a capture's title (tag), as typed. text: its
    // normalised text contents in UTF-8, nothing while they are not known yet.
    struct Sources {
        std::function<QString(std::int64_t nFileId)> title;
        std::function<std::optional<QByteArray>(std::int64_t nFileId)> text;
    };

    explicit CShownItems(CPreviewItemList& items, Sources sources = {});

    // A new query or kind: the view follows at once, and selected items it
    // leaves out are no longer selected (actions on the selection reach only
    // what is shown).
    void SetQuery(const QString& strQuery);
    void SetKindFilter(CaptureKindFilter kind);
    const CCaptureMatcher& Matcher() const { return m_matcher; }
    bool IsFiltering() const { return m_matcher.IsActive(); }

    // The shown items; the list's inserts and removals are followed on the next call.
    int Count() const;
    // The list position of the shown item at nShown; -1 outside.
    int ListIndex(int nShown) const;
    // The shown position of the list's item nListIndex; -1 when it is left out.
    int ShownIndex(int nListIndex) const;
    // The first selected item's shown position, -1 when none is shown.
    int FirstSelectedShown() const;

    // What captures hold changed (text indexed, a title stored): match again.
    void Invalidate() { m_bStale = true; }
    // A capture's name or title changed: read them again (0: every capture).
    void ForgetNames(std::int64_t nFileId = 0);
    // Whether the last matching met a text capture whose contents were not
    // known yet (it was matched on its name and title only).
    bool AwaitsText() const {
        Sync();
        return m_bAwaitsText;
    }

private:
    struct Names {
        QString strName;
        QString strTitle;
    };
    void Sync() const;
    void Refilter() const;
    // The new matcher: matched against what the last one showed when it only
    // narrows it, else against the whole list.
    void Rematch(const CCaptureMatcher& matcher);
    void DeselectHidden();
    const Names& NamesOf(std::int64_t nFileId, const QString& strPath) const;

    CPreviewItemList& m_items;
    Sources m_sources;
    CCaptureMatcher m_matcher;
    // Matched lazily: a report may change the list between two drawings.
    mutable std::vector<int> m_vecShown;  // list positions, ascending
    mutable std::uint64_t m_nRevision = 0;
    mutable bool m_bStale = true;
    mutable bool m_bAwaitsText = false;
    // m_vecShown still holds what the previous matcher showed, and the new
    // one only narrows it: the next matching looks at those items alone.
    mutable bool m_bNarrowing = false;
    mutable QHash<std::int64_t, Names> m_names;  // normalised
};
