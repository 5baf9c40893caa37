// The search under the main window's header: typing or Ctrl+F opens it in
// both modes, the panel makes room for it and shows what matches, the kind
// filters choose one kind, and Escape or clearing the field closes it with
// the whole list back where it was. The header keeps its designed look
// while no search is open.
#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/capture_text_index.h"
#include "mainwnd/main_layout.h"
#include "mainwnd/preview_dlg.h"
#include "mainwnd/quillory_dlg.h"
#include "mainwnd/search_bar.h"
#include <skin/controls.h>
#include <uikit/item_kind.h>
#include <uikit/ui_strings.h>

#include "window_test_util.h"

using namespace mainwnd::test;
using tidewell::test::FakeDataSet;

namespace {

// The fixture fills 30 records with ids 1 to 30, and i % 3 picks the kind. There are 10 receipts
// (.jpg, i = 0, 3 … 27), 10 memos (.m4a) and 10 sketches (.png).
class SearchFieldTest : public testing::Test {
protected:
    SearchFieldTest() : dlg(MakeServices(&dataSet, &log)) {
        for (int i = 0; i < 30; ++i)
            dataSet.records.push_back({i + 1,
                                       (i % 3 == 0   ? u"receipt" + Number(i) + u".jpg"
                                        : i % 3 == 1 ? u"memo" + Number(i) + u".m4a"
                                                     : u"sketch" + Number(i) + u".png"),
                                       1000 - i});
    }
    static std::u16string Number(int i) { return QString::number(i).toStdU16String(); }

    // Wide mode is switched on before OnInitDialog. The helper returns once the timer kCShown has
    // stopped, so the geometry checks that follow see the dialog after that timer's work.
    void Show(bool wide) {
        if (wide) dlg.SetDisplayMode(true);
        dlg.OnInitDialog();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !dlg.Timer(CQuilloryDlg::kTimerShown).isActive(); }));
    }
    CSearchBar& Bar() { return *dlg.SearchBar(); }
    CPreviewDlg& Panel() { return *dlg.Panel(); }
    // This is the panel's place from the layout at the dialog's current size, which is where it
    // must stand whenever no search is open.
    QRect DesignedPanel() const { return CMainLayout::PanelRect(dlg.width(), dlg.height()); }

    FakeDataSet dataSet;
    ServiceLog log;
    CQuilloryDlg dlg;
};

TEST_F(SearchFieldTest, TypingOpensTheFieldWithTheKeyAndTheListFollowsInBothModes) {
    // Both modes share one dialog. The narrow round runs Show, and the wide round only switches
    // the mode of the dialog that is already shown.
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        if (wide) dlg.SetDisplayMode(true);
        if (!wide) Show(false);
        EXPECT_FALSE(Bar().IsOpen());
        EXPECT_FALSE(Bar().Field().isVisible());
        EXPECT_EQ(Panel().geometry(), DesignedPanel());

        // Keys typed into the panel open the bar carrying those keys, and "rec" matches the 10
        // receipts.
        QTest::keyClicks(&Panel(), QStringLiteral("rec"));
        ASSERT_TRUE(Bar().IsOpen());
        EXPECT_EQ(Bar().Field().text(), QStringLiteral("rec"));
        EXPECT_EQ(Panel().Shown().Count(), 10);
        // adjusted moves only the top edge, so the panel gives up kSearchBarHeight pixels to the
        // bar and keeps its bottom.
        EXPECT_EQ(Panel().geometry(),
                  DesignedPanel().adjusted(0, CMainLayout::kSearchBarHeight, 0, 0));
        // The bar stands under the header, inside the window.
        const QRect bar = CMainLayout::SearchBarRect(dlg.width());
        EXPECT_TRUE(bar.contains(Bar().FieldRect()));
        for (const auto kind : {CaptureKindFilter::kAll, CaptureKindFilter::kRecordings})
            EXPECT_TRUE(bar.contains(Bar().FilterButton(kind)->geometry()));

        QTest::keyClicks(&Bar().Field(), QStringLiteral("eipt2"));
        // The field now reads "receipt2". There is no receipt2, because i = 2 gives 2 % 3 = 2,
        // which is sketch2.
        EXPECT_EQ(Panel().Shown().Count(), 3);  // receipt21, receipt24, receipt27
        // Escape clears the filter as well as closing the bar, so all 30 come back and the panel
        // returns to its designed place.
        QTest::keyClick(&Bar().Field(), Qt::Key_Escape);
        EXPECT_FALSE(Bar().IsOpen());
        EXPECT_FALSE(Panel().Shown().IsFiltering());
        EXPECT_EQ(Panel().Shown().Count(), 30);
        EXPECT_EQ(Panel().geometry(), DesignedPanel());
    }
}

TEST_F(SearchFieldTest, CtrlFOpensAnEmptyFieldAndOtherKeysDoNot) {
    Show(false);
    // None of these keys, Ctrl+A included, opens the bar.
    for (const auto& [key, modifiers] :
         std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_F5, Qt::NoModifier},
                                                                {Qt::Key_A, Qt::ControlModifier},
                                                                {Qt::Key_Space, Qt::NoModifier},
                                                                {Qt::Key_Tab, Qt::NoModifier}}) {
        QTest::keyClick(&Panel(), key, modifiers);
        EXPECT_FALSE(Bar().IsOpen()) << key;
    }
    // Ctrl+F goes to the dialog rather than the panel, and it opens the field with no text and no
    // filter.
    QTest::keyClick(&dlg, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar().IsOpen());
    EXPECT_TRUE(Bar().Field().text().isEmpty());
    EXPECT_FALSE(Panel().Shown().IsFiltering());
    // Typing then clearing the field closes it, as Escape does.
    QTest::keyClicks(&Bar().Field(), QStringLiteral("me"));
    EXPECT_EQ(Panel().Shown().Count(), 10);
    // The first Backspace leaves "m" and the field stays open. The second empties the field, which
    // closes it just as Escape does.
    QTest::keyClick(&Bar().Field(), Qt::Key_Backspace);
    EXPECT_TRUE(Bar().IsOpen());
    QTest::keyClick(&Bar().Field(), Qt::Key_Backspace);
    EXPECT_FALSE(Bar().IsOpen());
    EXPECT_EQ(Panel().Shown().Count(), 30);
}

TEST_F(SearchFieldTest, EscapeGivesBackTheListAtItsScrollPosition) {
    Show(false);
    // The -480 delta is four wheel notches of 120, which scrolls the narrow list down.
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -480), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&Panel(), &wheel);
    dlg.ComposeFrame();
    const int offset = Panel().Layout().ScrollOffset();
    ASSERT_GT(offset, 0);
    QTest::keyClicks(&Panel(), QStringLiteral("sketch"));
    // Filtering starts the shown list at the top. The earlier offset is kept and comes back on
    // Escape, together with the first index, which is offset divided by the row pitch.
    EXPECT_EQ(Panel().Layout().ScrollOffset(), 0);
    dlg.ComposeFrame();
    QTest::keyClick(&Bar().Field(), Qt::Key_Escape);
    dlg.ComposeFrame();
    EXPECT_EQ(Panel().Layout().ScrollOffset(), offset);
    EXPECT_EQ(Panel().Layout().FirstIndex(), offset / CPanelLayout::kNarrowRowPitch);
}

TEST_F(SearchFieldTest, TheKindFiltersChooseOneKindAndTellScreenReadersWhichOne) {
    Show(true);
    // Ctrl+F opens the bar, so the kind buttons exist and can be clicked.
    QTest::keyClick(&dlg, Qt::Key_F, Qt::ControlModifier);
    CTransButton* pictures = Bar().FilterButton(CaptureKindFilter::kPictures);
    CTransButton* all = Bar().FilterButton(CaptureKindFilter::kAll);
    QTest::mouseClick(pictures, Qt::LeftButton);
    EXPECT_EQ(Bar().Kind(), CaptureKindFilter::kPictures);
    // The pictures kind keeps the .jpg receipts and the .png sketches and drops the .m4a memos.
    // The uppercase "SKETCH" then narrows to 10 because case is folded.
    EXPECT_EQ(Panel().Shown().Count(), 20);  // receipts and sketches
    QTest::keyClicks(&Bar().Field(), QStringLiteral("SKETCH"));
    EXPECT_EQ(Panel().Shown().Count(), 10);

    // The kind buttons present as radio buttons named from the UI strings, and only the chosen one
    // reports checked.
    QAccessibleInterface* chosen = QAccessible::queryAccessibleInterface(pictures);
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(all);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->role(), QAccessible::RadioButton);
    EXPECT_EQ(chosen->text(QAccessible::Name), UiString(IDS_FILTER_PICTURES));
    EXPECT_TRUE(chosen->state().checked);
    EXPECT_FALSE(other->state().checked);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&Bar().Field());
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), UiString(IDS_SEARCH));

    // Escape resets the kind to kAll, moves the set state back to the All button and hides the
    // filter buttons.
    QTest::keyClick(&Bar().Field(), Qt::Key_Escape);
    EXPECT_EQ(Bar().Kind(), CaptureKindFilter::kAll);
    EXPECT_TRUE(all->IsSetB());
    EXPECT_FALSE(pictures->IsSetB());
    EXPECT_FALSE(pictures->isVisible());
}

TEST_F(SearchFieldTest, NoMatchShowsItsLineInThePanelAndTheBarInTheHeader) {
    Show(false);
    // copy() keeps each frame's pixels as they were when composed, so the two frames can be
    // compared.
    const QImage closed = dlg.ComposeFrame().copy();
    QTest::keyClicks(&Panel(), QStringLiteral("zebra"));
    EXPECT_EQ(Panel().Shown().Count(), 0);
    const QImage open = dlg.ComposeFrame().copy();
    // The header above the bar is as designed; the bar and the line differ.
    EXPECT_EQ(open.copy(0, 0, dlg.width(), CMainLayout::kHeaderHeight),
              closed.copy(0, 0, dlg.width(), CMainLayout::kHeaderHeight));
    // QRect's right and bottom are inclusive, so the scan covers every pixel of rc.
    const auto differs = [&](const QRect& rc) {
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x)
                if (open.pixel(x, y) != closed.pixel(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(differs(Bar().FieldRect()));
    const QRect panel = Panel().geometry();
    // The panel's top 40 pixels hold the no-match line.
    EXPECT_TRUE(differs(QRect(panel.left(), panel.top(), panel.width(), 40)));
    // Nothing below the line: no card is drawn.
    const QImage empty = open.copy(panel.left(), panel.top() + 60, panel.width(), 300);
    // The top-left pixel of the region starting 60 pixels into the panel gives the background.
    // Every pixel except the rightmost 20 columns must equal it.
    const QRgb body = empty.pixel(0, 0);
    int other = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width() - 20; ++x) other += empty.pixel(x, y) != body;
    EXPECT_EQ(other, 0);
}

}  // namespace
