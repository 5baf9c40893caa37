// What the viewers and the action pads use of the item panel that owns
// them. Items are addressed by position, as the panel lists them, together
// with their file id: a sync report can insert items at the top while a
// viewer or pad is open, so the panel re-resolves a position whose item no
// longer carries that id.
#pragma once

#include <cstdint>

#include <QRect>
#include <QString>

class IViewerHost {
public:
    virtual ~IViewerHost() = default;

    // Shows the item's pad beside the viewer that asks and keeps it there.
    virtual void ShowViewerPad(int nIndex, std::int64_t nItemId) = 0;
    virtual void HideActionPads() = 0;
    // The single-item pad's window on the screen; empty while it is hidden.
    virtual QRect SinglePadRect() const = 0;
    // The list pad's, the one beside a recording; empty while it is hidden.
    virtual QRect ListPadRect() const = 0;
    // Stores strTag as the tag of the item (nIndex, nItemId) and asks for a
    // sync, which takes it to the cloud.
    virtual void SetItemTag(int nIndex, std::int64_t nItemId, const QString& strTag) = 0;
};

class IPadHost {
public:
    virtual ~IPadHost() = default;

    // The current position of the item (nIndex, nItemId) names: nIndex when
    // it still holds that item, else where the item went; -1 when it is gone.
    virtual int ResolveItem(int nIndex, std::int64_t nItemId) const = 0;
    // The item's local file; empty for a position outside the list.
    virtual QString ItemPath(int nIndex) const = 0;
    virtual std::int64_t ItemId(int nIndex) const = 0;
    // Marks the item for removal (its viewer closes) and repaints.
    virtual void DeleteItem(int nIndex) = 0;
    virtual void MarkItemCopied(int nIndex) = 0;
    virtual void RepaintPanel() = 0;
};
