// CMoreMenuPad: the pad of a recording or of a Ctrl multi-selection:
// delete and export, for every listed item in list order.
#pragma once

#include "action_pad.h"

class CMoreMenuPad : public CActionPad {
    Q_OBJECT

public:
    static constexpr int IDD = 258;
    static constexpr unsigned kBackground = 259;  // 139 × 66

    CMoreMenuPad(QWidget* parent, IPadHost* pPanel, FolderChooser chooseFolder = {});

    void ClearItems() { m_items.clear(); }
    // Adds the item at nIndex (its id read from the panel now); an index
    // already listed is ignored.
    void AddItem(int nIndex);
    // The listed positions, in the order they were added.
    std::vector<int> Items() const;

    void OnDelete() override;
    void OnExport() override;

private:
    std::vector<std::pair<int, std::int64_t>> m_items;
};
