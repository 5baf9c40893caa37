// The item panel's keys without a window: every key with no items, one and
// ten, in the narrow panel and the wide window, where the page sizes differ.
#include <string>
#include <vector>

#include <Qt>
#include <gtest/gtest.h>

#include "mainwnd/panel_keys.h"
#include "mainwnd/panel_layout.h"
#include <uikit/item_kind.h>

namespace {

using A = PanelKeyAction;

// The main window's panel in its two modes (867 pixels high): the narrow one
// shows 1 column × 5 whole rows, the wide one 7 columns × 3 rows.
PanelKeyState State(bool bWide, int nCount, int nFirstSelected, int nSelectedCount = 1,
                    int nKind = kKindText) {
    // The layout is computed at scroll offset 0 for the panel's real width and height, so each
    // case pages by the same column and per-screen counts that the window would use.
    CPanelLayout layout;
    layout.Compute(bWide ? 1517 : 196, 867, nCount, 0, bWide);
    PanelKeyState state;
    state.nCount = nCount;
    state.nFirstSelected = nFirstSelected;
    // With nothing selected (index −1), the selected count and the kind are forced to 0, so the
    // cases for an empty or unselected panel never need to pass them.
    state.nSelectedCount = nFirstSelected < 0 ? 0 : nSelectedCount;
    state.nColumns = layout.Columns();
    state.nPerScreen = layout.PerScreen();
    state.nFirstSelectedKind = nFirstSelected < 0 ? 0 : nKind;
    return state;
}

// One key press: the key and its modifiers, the panel state it arrives in, and the command that
// CPanelKeys::ForKey must return for it.
struct KeyCase {
    std::string name;
    int key;
    Qt::KeyboardModifiers modifiers;
    PanelKeyState state;
    PanelKeyCommand expected;
};

const Qt::KeyboardModifiers kNo = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// The target defaults to −1 and keep to false, which is what commands that name no item expect.
PanelKeyCommand Cmd(A action, int target = -1, bool keep = false) {
    return PanelKeyCommand{action, target, keep};
}

std::vector<KeyCase> Cases() {
    std::vector<KeyCase> cases;
    for (const bool wide : {false, true}) {
        // These must match what State gets from CPanelLayout: a page is 1 × 5 = 5 items narrow and
        // 7 × 3 = 21 wide, and Down moves by one column count. If the layout's grid changes, these
        // numbers and the expectations built from them change with it.
        const int page = wide ? 21 : 5;
        const int columns = wide ? 7 : 1;
        auto add = [&](const std::string& name, int key, Qt::KeyboardModifiers modifiers,
                       PanelKeyState state, PanelKeyCommand expected) {
            // The mode is prefixed to the name so a failure message tells which of the two runs it
            // came from.
            cases.push_back({(wide ? "wide " : "narrow ") + name, key, modifiers, state, expected});
        };
        // No items: the moving keys stay in the panel, the others find nothing.
        for (const int key : {int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_PageUp),
                              int(Qt::Key_PageDown), int(Qt::Key_Up), int(Qt::Key_Down)})
            add("empty move", key, kNo, State(wide, 0, -1), Cmd(A::kStay));
        add("empty Enter", Qt::Key_Return, kNo, State(wide, 0, -1), Cmd(A::kStay));
        add("empty Delete", Qt::Key_Delete, kNo, State(wide, 0, -1), Cmd(A::kStay));
        add("empty Ctrl+A", Qt::Key_A, kCtrl, State(wide, 0, -1), Cmd(A::kStay));
        add("empty Ctrl+C", Qt::Key_C, kCtrl, State(wide, 0, -1), Cmd(A::kStay));
        // Unlike the keys above, Space and Escape give kNone even with no items, so they go on to
        // the window instead of staying in the panel.
        add("empty Space", Qt::Key_Space, kNo, State(wide, 0, -1), Cmd(A::kNone));
        add("empty Escape", Qt::Key_Escape, kNo, State(wide, 0, -1), Cmd(A::kNone));

        // One item, not selected yet and selected.
        add("one Home", Qt::Key_Home, kNo, State(wide, 1, -1), Cmd(A::kSelect, 0));
        add("one End", Qt::Key_End, kNo, State(wide, 1, -1), Cmd(A::kSelect, 0));
        add("one PageDown", Qt::Key_PageDown, kNo, State(wide, 1, -1), Cmd(A::kSelect, 0));
        // From item 0, PageUp gives max(0 − page, 0) = 0, so it selects the same item again.
        add("one PageUp", Qt::Key_PageUp, kNo, State(wide, 1, 0), Cmd(A::kSelect, 0));
        // The arrows have always needed two items.
        add("one Down", Qt::Key_Down, kNo, State(wide, 1, 0), Cmd(A::kStay));
        add("one Enter unselected", Qt::Key_Return, kNo, State(wide, 1, -1), Cmd(A::kStay));
        add("one Enter", Qt::Key_Return, kNo, State(wide, 1, 0), Cmd(A::kOpen, 0));
        add("one keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, State(wide, 1, 0),
            Cmd(A::kOpen, 0));
        add("one Delete", Qt::Key_Delete, kNo, State(wide, 1, 0), Cmd(A::kDelete));
        add("one Ctrl+A", Qt::Key_A, kCtrl, State(wide, 1, -1), Cmd(A::kSelectAll));
        add("one Ctrl+C text", Qt::Key_C, kCtrl, State(wide, 1, 0, 1, kKindText), Cmd(A::kCopy, 0));
        add("one Ctrl+C picture", Qt::Key_C, kCtrl, State(wide, 1, 0, 1, kKindImage),
            Cmd(A::kCopy, 0));
        // Only text and pictures are copied; Ctrl+C on a recording stays in the panel and does
        // nothing.
        add("one Ctrl+C recording", Qt::Key_C, kCtrl, State(wide, 1, 0, 1, kKindRecording),
            Cmd(A::kStay));
        add("one Space recording", Qt::Key_Space, kNo, State(wide, 1, 0, 1, kKindRecording),
            Cmd(A::kPlayPause, 0));
        add("one Space text", Qt::Key_Space, kNo, State(wide, 1, 0, 1, kKindText), Cmd(A::kNone));
        add("one Escape", Qt::Key_Escape, kNo, State(wide, 1, 0), Cmd(A::kClearSelection));

        // Ten items.
        add("ten Home", Qt::Key_Home, kNo, State(wide, 10, 6), Cmd(A::kSelect, 0));
        add("ten End", Qt::Key_End, kNo, State(wide, 10, 2), Cmd(A::kSelect, 9));
        // Only Ctrl+End sets keep; the plain End above leaves it false.
        add("ten Ctrl+End keeps", Qt::Key_End, kCtrl, State(wide, 10, 2), Cmd(A::kSelect, 9, true));
        // With nothing selected, PageDown lands on the last item of the first page: 5 − 1 = 4
        // narrow, and min(21 − 1, 9) = 9 wide.
        add("ten PageDown unselected", Qt::Key_PageDown, kNo, State(wide, 10, -1),
            Cmd(A::kSelect, std::min(page - 1, 9)));
        // Narrow: 3 + 5 = 8. Wide: 3 + 21 = 24, which is clamped to the last item, 9.
        add("ten PageDown", Qt::Key_PageDown, kNo, State(wide, 10, 3),
            Cmd(A::kSelect, std::min(3 + page, 9)));
        add("ten PageDown at the end", Qt::Key_PageDown, kNo, State(wide, 10, 9),
            Cmd(A::kSelect, 9));
        // Narrow: 8 − 5 = 3. Wide: 8 − 21 is negative and clamps to 0.
        add("ten PageUp", Qt::Key_PageUp, kNo, State(wide, 10, 8),
            Cmd(A::kSelect, std::max(8 - page, 0)));
        add("ten PageUp unselected", Qt::Key_PageUp, kNo, State(wide, 10, -1), Cmd(A::kSelect, 0));
        // Down moves by one row: 1 + 1 = 2 narrow, 1 + 7 = 8 wide.
        add("ten Down", Qt::Key_Down, kNo, State(wide, 10, 1),
            Cmd(A::kSelect, std::min(1 + columns, 9)));
        add("ten Up from the top", Qt::Key_Up, kNo, State(wide, 10, 0), Cmd(A::kStay));
        add("ten Right", Qt::Key_Right, kNo, State(wide, 10, 4), Cmd(A::kSelect, 5));
        // Four items are selected from index 3 on, and Enter opens only the first of them.
        add("ten Enter opens the first selected", Qt::Key_Return, kNo, State(wide, 10, 3, 4),
            Cmd(A::kOpen, 3));
        add("ten Delete", Qt::Key_Delete, kNo, State(wide, 10, 3, 4), Cmd(A::kDelete));
        add("ten Ctrl+A", Qt::Key_A, kCtrl, State(wide, 10, 3), Cmd(A::kSelectAll));
        add("ten Escape", Qt::Key_Escape, kNo, State(wide, 10, 3, 4), Cmd(A::kClearSelection));

        // Typing and the search's shortcut go on to the window.
        add("ten letter", Qt::Key_A, kNo, State(wide, 10, 3), Cmd(A::kNone));
        add("ten Shift letter", Qt::Key_C, Qt::ShiftModifier, State(wide, 10, 3), Cmd(A::kNone));
        add("ten Ctrl+F", Qt::Key_F, kCtrl, State(wide, 10, 3), Cmd(A::kNone));
        add("ten Tab", Qt::Key_Tab, kNo, State(wide, 10, 3), Cmd(A::kNone));
        // Alt makes Home no longer a panel key, so it goes on to the window.
        add("ten Alt+Home", Qt::Key_Home, Qt::AltModifier, State(wide, 10, 3), Cmd(A::kNone));
    }
    return cases;
}

std::string Describe(const PanelKeyCommand& c) {
    // The action is printed as its integer value, so a mismatch shows both commands in full.
    return "action " + std::to_string(static_cast<int>(c.action)) + " target " +
           std::to_string(c.nTarget) + (c.bKeep ? " keep" : "");
}

TEST(PanelKeys, EachKeyWithNoneOneAndTenItemsInBothModes) {
    for (const KeyCase& c : Cases()) {
        const PanelKeyCommand got = CPanelKeys::ForKey(c.key, c.modifiers, c.state);
        // EXPECT rather than ASSERT lets the loop go on, so every failing case is reported in one
        // run.
        EXPECT_EQ(got, c.expected)
            << c.name << ": got " << Describe(got) << ", expected " << Describe(c.expected);
    }
}

TEST(PanelKeys, PageKeysMoveByWhatOneScreenShowsInEachMode) {
    // 60 items: a page is 5 in the narrow panel, 21 in the wide window.
    EXPECT_EQ(CPanelKeys::ForKey(Qt::Key_PageDown, kNo, State(false, 60, 10)).nTarget, 15);
    // Wide: 10 + 21 = 31. Narrow, on the line above: 10 + 5 = 15.
    EXPECT_EQ(CPanelKeys::ForKey(Qt::Key_PageDown, kNo, State(true, 60, 10)).nTarget, 31);
    // 30 − 21 = 9.
    EXPECT_EQ(CPanelKeys::ForKey(Qt::Key_PageUp, kNo, State(true, 60, 30)).nTarget, 9);
    // A panel lower than one row still pages by a row.
    PanelKeyState low = State(true, 60, 10);
    // Per screen is set to 0 after State, as if the panel were lower than one row. Paging then
    // moves by one row of 7 columns instead: 10 + 7 = 17.
    low.nPerScreen = 0;
    EXPECT_EQ(CPanelKeys::ForKey(Qt::Key_PageDown, kNo, low).nTarget, 17);
}

}  // namespace
