// An item panel for the pads: a list of (id, path) and a record of what
// the pads asked for.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "viewers/viewer_host.h"

struct FakePadHost : IPadHost {
    struct Item {
        std::int64_t id;
        QString path;
    };

    // The index is trusted only when the id stored there matches; otherwise the item is found by
    // id, so a moved item is still found, and a vanished id gives −1.
    int ResolveItem(int nIndex, std::int64_t nItemId) const override {
        if (nIndex >= 0 && nIndex < static_cast<int>(items.size()) && items[nIndex].id == nItemId)
            return nIndex;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].id == nItemId) return static_cast<int>(i);
        return -1;
    }
    QString ItemPath(int nIndex) const override {
        // pathRequests is mutable so this const call can record the order of requests, which the
        // export tests check.
        pathRequests.push_back(nIndex);
        return Valid(nIndex) ? items[nIndex].path : QString();
    }
    std::int64_t ItemId(int nIndex) const override { return Valid(nIndex) ? items[nIndex].id : 0; }
    // at() throws std::out_of_range for an index outside items.
    void DeleteItem(int nIndex) override { deleted.push_back(items.at(nIndex).id); }
    void MarkItemCopied(int nIndex) override { copied.push_back(items.at(nIndex).id); }
    void RepaintPanel() override { ++repaints; }

    bool Valid(int nIndex) const { return nIndex >= 0 && nIndex < static_cast<int>(items.size()); }

    std::vector<Item> items;
    mutable std::vector<int> pathRequests;
    std::vector<std::int64_t> deleted;
    std::vector<std::int64_t> copied;
    int repaints = 0;
};
