#include "more_menu_pad.h"

#include <algorithm>

#include <uikit/ui_strings.h>

CMoreMenuPad::CMoreMenuPad(QWidget* parent, IPadHost* pPanel, FolderChooser chooseFolder)
    : CActionPad(parent, pPanel, kBackground, std::move(chooseFolder)) {
    AddButton(IDC_DELETE, 189, 191, 190, IDS_DELETE, QPoint(12, 8));
    AddButton(IDC_EXPORT, 198, 200, 199, IDS_EXPORT, QPoint(77, 8));
}

void CMoreMenuPad::AddItem(int nIndex) {
    const bool listed = std::any_of(m_items.begin(), m_items.end(),
                                    [nIndex](const auto& item) { return item.first == nIndex; });
    if (listed) return;
    m_items.emplace_back(nIndex, m_pPanel != nullptr ? m_pPanel->ItemId(nIndex) : 0);
}

std::vector<int> CMoreMenuPad::Items() const {
    std::vector<int> positions;
    for (const auto& item : m_items) positions.push_back(item.first);
    return positions;
}

void CMoreMenuPad::OnDelete() {
    if (m_pPanel != nullptr) {
        // Each id is resolved at its turn: a deletion only marks, so positions
        // hold, but a report may have moved them since the pad was filled.
        for (const auto& [nIndex, nItemId] : m_items) {
            if (nIndex == -1) continue;
            const int index = m_pPanel->ResolveItem(nIndex, nItemId);
            if (index < 0) continue;
            m_pPanel->DeleteItem(index);
            m_pPanel->RepaintPanel();
        }
    }
    ShowPad(false, true);
}

void CMoreMenuPad::OnExport() { ExportItems(m_items); }
