/*
 * Builds the single-item pad with delete, copy and export buttons and acts on the item the panel
 * last set. Each action first resolves the stored position and id to the item's current position,
 * so an item that moved is still found and one that is gone is skipped.
 */
#include "menu_pad.h"

#include <QGuiApplication>

#include <uikit/ui_strings.h>

#include "capture_export.h"

CMenuPad::CMenuPad(QWidget* parent, IPadHost* pPanel, FolderChooser chooseFolder)
    : CActionPad(parent, pPanel, kBackground, std::move(chooseFolder)) {
    AddButton(IDC_DELETE, 189, 191, 190, IDS_DELETE, QPoint(13, 8));
    auto* copy = AddButton(IDC_COPY, 194, 193, 192, IDS_COPY, QPoint(78, 8));
    connect(copy, &CTransButton::command, this, [this] { OnCopy(); });
    AddButton(IDC_EXPORT, 198, 200, 199, IDS_EXPORT, QPoint(143, 8));
}

void CMenuPad::SetItem(int nIndex, std::int64_t nItemId) {
    m_nIndex = nIndex;
    m_nItemId = nItemId;
}

int CMenuPad::CurrentIndex() const {
    if (m_nIndex == -1 || m_pPanel == nullptr) return -1;
    return m_pPanel->ResolveItem(m_nIndex, m_nItemId);
}

void CMenuPad::OnDelete() {
    if (m_nIndex == -1) return;
    const int index = CurrentIndex();
    if (index >= 0) {
        m_pPanel->DeleteItem(index);
        m_pPanel->RepaintPanel();
    }
    // The pad is hidden whether or not the item was still there.
    ShowPad(false, true);
}

void CMenuPad::OnCopy() {
    if (m_nIndex == -1) return;
    const int index = CurrentIndex();
    if (index >= 0) {
        m_pPanel->MarkItemCopied(index);
        CopyCaptureToClipboard(m_pPanel->ItemPath(index), QGuiApplication::clipboard());
        m_pPanel->RepaintPanel();
    }
    ShowPad(false, true);
}

void CMenuPad::OnExport() {
    if (m_nIndex == -1) return;
    // Position and id go together, so ExportItems can find the item again.
    ExportItems({{m_nIndex, m_nItemId}});
}
