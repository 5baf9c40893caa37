// The item panel as the sync client sees it. Called on the window thread only.
#pragma once

#include <cstdint>

#include <QString>

class IPreviewItems {
public:
    // Index of the first item with this file id, or -1.
    virtual int FindItem(std::int64_t nFileId) const = 0;
    // True when the item at nIndex has a cell, which is refreshed.
    virtual bool RefreshCell(int nIndex) = 0;
    // nPosition -1 appends; 0, the top where reports go, places the item
    // among the others newest first by nCreatedTime (above those not newer);
    // any other value inserts before that index.
    virtual void InsertItem(const QString& strLocalPath, int nKind, std::int64_t nFileId,
                            std::int64_t nCreatedTime, int nPosition, bool bLoaded) = 0;
    // The capture was renamed: its local copy moved to strLocalPath.
    virtual void SetItemFile(int nIndex, const QString& strLocalPath, int nKind) = 0;
    virtual void MarkItemForRemoval(int nIndex, bool bRedraw) = 0;
    virtual void MarkItemLoaded(std::int64_t nFileId) = 0;
    // The whole main window must be drawn again.
    virtual void InvalidateView() = 0;

protected:
    ~IPreviewItems() = default;
};
