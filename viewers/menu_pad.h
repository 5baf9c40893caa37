// CMenuPad: the pad of one text clip or picture: delete, copy, export.
#pragma once

#include "action_pad.h"

class CMenuPad : public CActionPad {
    Q_OBJECT

public:
    static constexpr int IDD = 187;
    static constexpr unsigned kBackground = 256;  // 206 × 66

    CMenuPad(QWidget* parent, IPadHost* pPanel, FolderChooser chooseFolder = {});

    // The item the pad acts on; -1 for none. The id tells the item apart
    // when a report moved it.
    void SetItem(int nIndex, std::int64_t nItemId);

    void OnDelete() override;
    void OnCopy();
    void OnExport() override;

    int m_nIndex = -1;
    std::int64_t m_nItemId = 0;

private:
    // The item's current position; -1 when none or gone.
    int CurrentIndex() const;
};
