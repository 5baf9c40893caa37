// The account card: its picture and controls, where it appears, its fades,
// and what logout, help, Escape, Enter and deactivation do.
#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/logout_dlg.h"
#include "mainwnd/quillory_dlg.h"
#include <uikit/ui_strings.h>

#include "skin_test_util.h"
#include "window_test_util.h"

using namespace mainwnd::test;
using tidewell::test::FakeDataSet;

namespace {

class AccountCardTest : public testing::Test {
protected:
    // The help tests pass their own language id, and the others use the default. The main window
    // at (1654, 36), 215×967, is what the card's position is measured from.
    explicit AccountCardTest(int languageId = 1033)
        : dlg(MakeServices(&dataSet, &log, languageId)), card(*dlg.AccountCard()) {
        dlg.setGeometry(1654, 36, 215, 967);
        dlg.show();
    }

    void Show() { card.ShowCard(&dlg, QStringLiteral("someone@quillory.example")); }

    FakeDataSet dataSet;
    ServiceLog log;
    CQuilloryDlg dlg;
    CLogoutDlg& card;
};

// Showing runs 0, 3, … 99, which is 34 values. Hiding is the same sequence reversed, 99 down to 0.
TEST(AccountCardFades, ShowingRisesAndHidingFallsByThreePercent) {
    std::vector<int> show;
    for (int p = 0; p <= 99; p += 3) show.push_back(p);
    const std::vector<int> hide(show.rbegin(), show.rend());
    EXPECT_EQ(show.size(), 34u);
    EXPECT_EQ(CLogoutDlg::FadeSequence(true), show);
    EXPECT_EQ(CLogoutDlg::FadeSequence(false), hide);
}

// The card's pixel size and control positions are fixed, and the card is hidden until ShowCard is
// called.
TEST_F(AccountCardTest, IsBuiltFromItsPictureAndControls) {
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(card.size(), QSize(252, 131));
    EXPECT_TRUE(card.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(card.LogoutButton().pos(), QPoint(50, 42));
    EXPECT_EQ(card.LogoutButton().size(), QSize(152, 44));
    EXPECT_EQ(card.LogoutButton().Caption(), UiString(IDS_LOGOUT));
    EXPECT_EQ(card.LogoutButton().Tip(), UiString(IDS_LOGOUT));
    EXPECT_EQ(card.HelpButton().pos(), QPoint(210, 90));
    EXPECT_EQ(card.HelpButton().size(), QSize(25, 25));
    EXPECT_EQ(card.HelpButton().Tip(), UiString(IDS_HELP));
    EXPECT_EQ(card.HelpLabel().pos(), QPoint(170, 95));
}

// With the window at x 1654, width 215, the card lands at x 1634, 235 left of the window's right
// edge. It lands at y 111, 75 below the window's top. 252 is 99 % of 255, truncated from 252.45.
TEST_F(AccountCardTest, AppearsUnderTheMainWindowsTopRightCornerAndFadesIn) {
    Show();
    EXPECT_EQ(card.pos(), QPoint(1654 + 215 - 235, 36 + 75));
    EXPECT_TRUE(card.isVisible());
    EXPECT_TRUE(card.IsShown());
    EXPECT_EQ(card.LastFade(), CLogoutDlg::FadeSequence(true));
    EXPECT_EQ(card.LayeredAlpha(), 252);  // 99 %
    EXPECT_EQ(card.HelpLabel().text(), UiString(IDS_HELP));
    EXPECT_EQ(card.LayeredImage().size(), QSize(252, 131));
    // The card follows the window wherever it stands.
    dlg.move(300, 200);
    Show();
    EXPECT_EQ(card.pos(), QPoint(300 + 215 - 235, 200 + 75));
}

// The label's x is (252 − text width) / 2 and its y is 15. An id wider than 252 gives a negative
// x, and the label keeps its size instead of growing.
TEST_F(AccountCardTest, TheAccountIdIsCentredEvenWhenTooLong) {
    Show();
    COwnStatic& text = card.AccountText();
    const int width = QFontMetrics(text.DrawFont()).horizontalAdvance(text.text());
    EXPECT_EQ(text.pos(), QPoint((252 - width) / 2, 15));

    const QSize before = text.size();
    const QString longId = QStringLiteral("a.very.long.account.name.for.testing@quillory.example");
    card.ShowCard(&dlg, longId);
    const int longWidth = QFontMetrics(text.DrawFont()).horizontalAdvance(longId);
    ASSERT_GT(longWidth, 252);
    EXPECT_EQ(text.pos(), QPoint((252 - longWidth) / 2, 15));
    EXPECT_LT(text.x(), 0);
    EXPECT_EQ(text.size(), before);
}

// changed counts the differing pixels inside and outside area. The line must alter more than 50
// pixels inside its rectangle, widened by 1, and none elsewhere. The second string becomes the
// card's tooltip.
TEST_F(AccountCardTest, AStatusLineOnThePasswordIsDrawnUnderTheSeparatorWithItsReasonAsTip) {
    // Pixels that differ inside and outside the line's place.
    const auto changed = [](const QImage& a, const QImage& b, const QRect& area) {
        int inside = 0, outside = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) ++(area.contains(x, y) ? inside : outside);
        return std::pair{inside, outside};
    };
    Show();
    const QImage plain = card.LayeredImage().copy();
    card.SetStatusLine(QStringLiteral("The password is stored in a file readable only by you"),
                       QStringLiteral("The password is stored ...: the keyring is locked"));
    const QImage withLine = card.LayeredImage().copy();
    // A glyph's smoothed edge may touch the pixel beside the rectangle.
    const auto [inside, outside] =
        changed(plain, withLine, card.StatusLineRect().adjusted(-1, -1, 1, 1));
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);  // the logout and help controls keep their places
    EXPECT_EQ(card.toolTip(), QStringLiteral("The password is stored ...: the keyring is locked"));
    // Nothing to say (the keyring holds it): the card as designed.
    card.SetStatusLine({}, {});
    EXPECT_EQ(changed(plain, card.LayeredImage(), card.rect()).first, 0);
}

// Under this setting each fade is a single step: 99 when showing and 0 on Escape.
TEST_F(AccountCardTest, WithReducedMotionTheCardAppearsAndGoesAtOnce) {
    skintest::ScopedMotionSetting reduced(QStringLiteral("false\n"));
    Show();
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(card.LastFade(), std::vector<int>{99});
    EXPECT_EQ(card.LayeredAlpha(), 252);  // 99 %
    QTest::keyClick(&card, Qt::Key_Escape);
    EXPECT_EQ(card.LastFade(), std::vector<int>{0});
    EXPECT_EQ(card.LayeredAlpha(), 0);
}

// Escape only fades the card. The card stays visible, nothing is logged out and the main window
// keeps running.
TEST_F(AccountCardTest, EscapeFadesItOutWithoutLoggingOut) {
    Show();
    QTest::keyClick(&card, Qt::Key_Escape);
    EXPECT_FALSE(card.IsShown());
    EXPECT_EQ(card.LastFade(), CLogoutDlg::FadeSequence(false));
    EXPECT_EQ(card.LayeredAlpha(), 0);
    // Faded out, it stays on screen, transparent.
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(log.nLogouts, 0);
    EXPECT_FALSE(dlg.IsEnded());
}

// Render(false, 40) sets the alpha directly. A second deactivation that leaves ConstantAlpha(40)
// in place proves that no new fade ran.
TEST_F(AccountCardTest, LosingActivationFadesItOut) {
    Show();
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&card, &deactivate);
    EXPECT_FALSE(card.IsShown());
    EXPECT_EQ(card.LayeredAlpha(), 0);
    EXPECT_EQ(card.LastFade(), CLogoutDlg::FadeSequence(false));
    // Once faded, a further deactivation renders nothing more.
    card.Painter().Render(false, 40);
    QCoreApplication::sendEvent(&card, &deactivate);
    EXPECT_EQ(card.LayeredAlpha(), GdiPlug::ConstantAlpha(40));
    EXPECT_EQ(log.nLogouts, 0);
}

// Move, press and release at one point inside the button make a full click. It logs out once, ends
// the main window's run with IDOK and fades the card out.
TEST_F(AccountCardTest, TheLogoutButtonLogsOutAndEndsTheMainWindowsRun) {
    Show();
    CTransButton& logout = card.LogoutButton();
    skintest::Move(&logout, {20, 20});
    skintest::Press(&logout, {20, 20});
    skintest::Release(&logout, {20, 20});
    EXPECT_EQ(log.nLogouts, 1);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.Exec(), CQuilloryDlg::IDOK);
    EXPECT_FALSE(card.IsShown());
    EXPECT_EQ(card.LastFade(), CLogoutDlg::FadeSequence(false));
}

TEST_F(AccountCardTest, EnterLogsOut) {
    Show();
    QTest::keyClick(&card, Qt::Key_Return);
    EXPECT_EQ(log.nLogouts, 1);
    EXPECT_TRUE(dlg.IsEnded());
}

// A card faded by Escape still gets the keys, yet Enter does nothing. Once shown again, two Enters
// give exactly one logout.
TEST_F(AccountCardTest, EnterOnACardFadedOutDoesNotLogOut) {
    // Escape leaves the card on screen, transparent, and still holding the keys.
    Show();
    QTest::keyClick(&card, Qt::Key_Escape);
    QTest::keyClick(&card, Qt::Key_Return);
    EXPECT_EQ(log.nLogouts, 0);
    EXPECT_FALSE(dlg.IsEnded());
    // A second Enter after a logout starts no second copy.
    Show();
    QTest::keyClick(&card, Qt::Key_Enter);
    QTest::keyClick(&card, Qt::Key_Enter);
    EXPECT_EQ(log.nLogouts, 1);
}

struct HelpCase {
    int languageId;
    const char* file;
};

class AccountCardHelpTest : public AccountCardTest, public testing::WithParamInterface<HelpCase> {
protected:
    AccountCardHelpTest() : AccountCardTest(GetParam().languageId) {}
};

// The help command opens the file for the language and hides the card completely rather than
// fading it. It neither logs out nor ends the window's run.
TEST_P(AccountCardHelpTest, OpensTheHelpFileOfTheLanguage) {
    Show();
    card.HelpButton().command(CLogoutDlg::IDC_HELP);
    EXPECT_EQ(log.helpFiles, QStringList{QString::fromLatin1(GetParam().file)});
    EXPECT_EQ(CLogoutDlg::HelpFileFor(GetParam().languageId), GetParam().file);
    EXPECT_FALSE(card.isVisible());
    EXPECT_FALSE(card.IsShown());
    EXPECT_EQ(log.nLogouts, 0);
    EXPECT_FALSE(dlg.IsEnded());
}

// 1028 and 2052 map to Quillory.chm, and 3076 and 1033 map to Quillory_Help_EN.chm.
INSTANTIATE_TEST_SUITE_P(Languages, AccountCardHelpTest,
                         testing::Values(HelpCase{1028, "Quillory.chm"},
                                         HelpCase{2052, "Quillory.chm"},
                                         HelpCase{3076, "Quillory_Help_EN.chm"},
                                         HelpCase{1033, "Quillory_Help_EN.chm"}));

}  // namespace
