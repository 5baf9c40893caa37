#include "panel_keys.h"

#include <algorithm>

#include <uikit/item_kind.h>

#include "panel_layout.h"

namespace {

using Action = PanelKeyAction;

PanelKeyCommand Do(Action action, int nTarget = -1, bool bKeep = false) {
    return PanelKeyCommand{action, nTarget, bKeep};
}

// Where a moving key goes; -1 when it has nowhere to go.
int MoveTarget(int nKey, const PanelKeyState& state) {
    const int count = state.nCount;
    if (count <= 0) return -1;
    const int first = state.nFirstSelected;
    const int columns = std::max(state.nColumns, 1);
    // A panel lower than one row still pages by a row.
    const int page = std::max(state.nPerScreen, columns);
    switch (nKey) {
        case Qt::Key_Home:
            return 0;
        case Qt::Key_End:
            return count - 1;
        case Qt::Key_PageDown:
            // From no selection: the last item of the first screen.
            return std::min(first < 0 ? page - 1 : first + page, count - 1);
        case Qt::Key_PageUp:
            return std::max(first < 0 ? 0 : first - page, 0);
        default:
            return CPanelLayout::ArrowTarget(nKey, first, count, columns);
    }
}

bool IsMoveKey(int nKey) {
    switch (nKey) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

}  // namespace

PanelKeyCommand CPanelKeys::ForKey(int nKey, Qt::KeyboardModifiers modifiers,
                                   const PanelKeyState& state) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Alt and Meta combinations belong to the desktop and the window.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return Do(Action::kNone);
    const bool selected = state.nFirstSelected >= 0 && state.nFirstSelected < state.nCount;

    if (IsMoveKey(nKey)) {
        const int target = MoveTarget(nKey, state);
        // Kept from the window above even with nowhere to go.
        if (target < 0) return Do(Action::kStay);
        return Do(Action::kSelect, target, ctrl);
    }
    if (ctrl) {
        if (nKey == Qt::Key_A) return Do(state.nCount > 0 ? Action::kSelectAll : Action::kStay);
        if (nKey == Qt::Key_C) {
            // The pad copies text clips and pictures; a recording's pad has no Copy.
            const bool copies = selected && (state.nFirstSelectedKind == kKindText ||
                                             state.nFirstSelectedKind == kKindImage);
            return copies ? Do(Action::kCopy, state.nFirstSelected) : Do(Action::kStay);
        }
        return Do(Action::kNone);
    }
    switch (nKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return selected ? Do(Action::kOpen, state.nFirstSelected) : Do(Action::kStay);
        case Qt::Key_Delete:
            return state.nSelectedCount > 0 ? Do(Action::kDelete) : Do(Action::kStay);
        case Qt::Key_Space:
            // Only for a recording: otherwise a space is typing, the search's.
            if (selected && state.nFirstSelectedKind == kKindRecording)
                return Do(Action::kPlayPause, state.nFirstSelected);
            return Do(Action::kNone);
        case Qt::Key_Escape:
            // With nothing selected Escape goes on to the window (and the search).
            return state.nSelectedCount > 0 ? Do(Action::kClearSelection) : Do(Action::kNone);
        default:
            return Do(Action::kNone);
    }
}
