// One capture shown by the item panel; the panel owns its items.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "media_player.h"

struct PreviewItem {
    QString m_strLocalPath;  // the data set's "Data" folder joined with the file name
    std::unique_ptr<CMediaPlayer> m_pCell;  // what the item shows; owned by the item
    QString m_strTime;                      // the created time as shown under the item
    int m_nKind = 0;                        // ItemKind: 1 text, 2 image, 4 recording, 0 other
    std::int64_t m_nFileId = 0;
    std::int64_t m_nCreatedTime = 0;  // seconds since 1970: the panel's order, newest first
    int m_nRemove = 0;                // 1: removed at the next rendering
};
