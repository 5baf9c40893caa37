// Records what a viewer asks of its item panel.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "viewers/viewer_host.h"

// Each ShowViewerPad appends (index, id), HideActionPads is counted, and SetItemTag appends a Tag;
// both pad rects return whatever the test set, empty by default.
struct FakeViewerHost : IViewerHost {
    void ShowViewerPad(int nIndex, std::int64_t nItemId) override {
        padRequests.emplace_back(nIndex, nItemId);
    }
    void HideActionPads() override { ++hideRequests; }
    QRect SinglePadRect() const override { return padRect; }
    QRect ListPadRect() const override { return listPadRect; }
    void SetItemTag(int nIndex, std::int64_t nItemId, const QString& strTag) override {
        tags.push_back({nIndex, nItemId, strTag});
    }

    struct Tag {
        int nIndex;
        std::int64_t nItemId;
        QString strTag;
    };

    std::vector<std::pair<int, std::int64_t>> padRequests;
    int hideRequests = 0;
    QRect padRect;
    QRect listPadRect;
    std::vector<Tag> tags;
};
