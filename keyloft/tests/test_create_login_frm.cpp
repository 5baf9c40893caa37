// CreateLoginFrm end to end: it shows the window centred on the work area,
// runs it modally, and returns non-zero only once OnLogin accepted; giving
// up (Escape, the close button) returns 0, also while a check runs, unless
// that check is then accepted.
#include <functional>

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include "fake_keyloft.h"
#include "login_frm.h"
#include "login_input.h"

using namespace logintest;

namespace {

// Runs CreateLoginFrm while `drive` acts on the shown window from the event
// loop; a window left open after a while is closed so the test cannot hang.
// With `account`, the window for that account only (CreateLoginFrmFor).
int RunLogin(FakeKeyloft& keyloft, const std::function<void(CLoginFrm&)>& drive,
             const char16_t* archive = u"1033.zip", const char16_t* uiFolder = u"/nonexistent/UI",
             const char16_t* account = nullptr) {
    // Set only once drive has run, so the check after the call catches a window that was never
    // found.
    bool driven = false;
    QTimer start;
    start.setSingleShot(true);
    // A zero single-shot fires only once CreateLoginFrm's modal loop turns, so drive acts on the
    // window while that call is still blocked.
    QObject::connect(&start, &QTimer::timeout, [&] {
        CLoginFrm* frm = FindLoginFrm();
        EXPECT_NE(frm, nullptr);
        if (frm == nullptr) return;
        driven = true;
        drive(*frm);
    });
    start.start(0);
    QTimer guard;
    guard.setSingleShot(true);
    // After 20 seconds the guard fails the test and closes any shown window through OnClose, so
    // the modal call returns instead of hanging the run.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the login window was still open";
        if (CLoginFrm* frm = FindLoginFrm()) frm->OnClose();
    });
    guard.start(20000);
    // Blocks in the window's loop until it closes; both timers fire from inside that loop.
    const int result = account ? CreateLoginFrmFor(uiFolder, archive, &keyloft, account)
                               : CreateLoginFrm(uiFolder, archive, &keyloft);
    EXPECT_TRUE(driven);
    // Once the call returns, no visible login window may remain.
    EXPECT_EQ(FindLoginFrm(), nullptr);
    return result;
}

TEST(CreateLoginFrm, ShowsTheWindowCentredWithTheAccountFieldFocusedAndReturnsNonZeroOnAcceptance) {
    FakeKeyloft keyloft;
    // Only the password "right" gets 0, which is acceptance; "wrong" gets 1, so the first Enter
    // must leave the window open.
    keyloft.answer = [](const FakeKeyloft::Login& l) { return l.password == u"right" ? 0 : 1; };
    QWidget* window = nullptr;
    const int result = RunLogin(
        keyloft,
        [&](CLoginFrm& frm) {
            window = &frm;
            EXPECT_EQ(frm.size(), QSize(536, 510));
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            // Centred within one pixel either way, which allows for rounding when window and work
            // area differ in odd sizes.
            EXPECT_LE(std::abs(frm.geometry().center().x() - area.center().x()), 1);
            EXPECT_LE(std::abs(frm.geometry().center().y() - area.center().y()), 1);
            EXPECT_EQ(frm.focusWidget(), &frm.AccountEdit());
            // ë is not ASCII, so this shows that Type's per-character events reach the account
            // field.
            Type(frm, QStringLiteral(u"zoë"));
            Key(frm, Qt::Key_Tab);
            Type(frm, QStringLiteral("wrong"));
            Key(frm, Qt::Key_Return);
            EXPECT_TRUE(frm.isVisible());
            Type(frm, QStringLiteral("right"));
            Key(frm, Qt::Key_Return);
        },
        nullptr);
    EXPECT_NE(result, 0);
    // Two calls: the refused try and the accepted one.
    ASSERT_EQ(keyloft.logins.size(), 2u);
    EXPECT_EQ(keyloft.logins[1].account, u"zoë");
    EXPECT_EQ(keyloft.logins[1].password, u"right");
    // The first shadow call shows this window's shadow and the last hides it, so the shadow goes
    // away when the window closes.
    ASSERT_FALSE(keyloft.shadows.empty());
    EXPECT_EQ(keyloft.shadows.front().window, window);
    EXPECT_EQ(keyloft.shadows.front().show, 1);
    EXPECT_EQ(keyloft.shadows.back().window, window);
    EXPECT_EQ(keyloft.shadows.back().show, 0);
}

TEST(CreateLoginFrm, EscapeOrTheCloseButtonReturnsZeroWithoutASignIn) {
    // Three ways to give up: Escape, a click on the close button after some typing, and a plain
    // close event.
    const std::function<void(CLoginFrm&)> ways[] = {
        [](CLoginFrm& frm) { Key(frm, Qt::Key_Escape); },
        [](CLoginFrm& frm) {
            Type(frm, QStringLiteral("ann"));
            Click(&frm.CloseButton());
        },
        [](CLoginFrm& frm) { frm.close(); },
    };
    for (const auto& way : ways) {
        FakeKeyloft keyloft;
        // The hook would accept anything, so a 0 result together with no recorded login shows that
        // OnLogin was never reached.
        keyloft.answer = [](const FakeKeyloft::Login&) { return 0; };
        EXPECT_EQ(RunLogin(keyloft, way), 0);
        EXPECT_TRUE(keyloft.logins.empty());
        ASSERT_FALSE(keyloft.shadows.empty());
        EXPECT_EQ(keyloft.shadows.back().show, 0);
    }
}

TEST(CreateLoginFrm, GivingUpDuringTheCheckHidesAtOnceAndReturnsWhatTheCheckDecided) {
    struct Case {
        bool closeButton;
        int onLogin;
        bool nonZero;
    };
    // Every pairing of the two ways of giving up with OnLogin's two answers; the result follows
    // the answer, not the giving up.
    const Case cases[] = {{false, 0, true}, {false, 1, false}, {true, 0, true}, {true, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "close button " << c.closeButton << ", OnLogin " << c.onLogin);
        FakeKeyloft keyloft;
        bool hiddenInside = false;
        bool shadowHiddenInside = false;
        CLoginFrm* shown = nullptr;
        // The hook runs its own event loop, as a check on a helper thread would, and gives up from
        // inside it, so the window gets Escape or the close click while OnLogin is still running.
        keyloft.answer = [&](const FakeKeyloft::Login&) {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                if (c.closeButton)
                    Click(&shown->CloseButton());
                else
                    Key(*shown, Qt::Key_Escape);
                // Read before OnLogin returns: the window and its shadow must already be hidden at
                // that point.
                hiddenInside = !shown->isVisible();
                shadowHiddenInside = !keyloft.shadows.empty() && keyloft.shadows.back().show == 0;
                loop.quit();
            });
            loop.exec();
            return c.onLogin;
        };
        const int result = RunLogin(keyloft, [&](CLoginFrm& frm) {
            shown = &frm;
            Type(frm, QStringLiteral("ann"));
            Key(frm, Qt::Key_Tab);
            Type(frm, QStringLiteral("pw"));
            Key(frm, Qt::Key_Return);
        });
        EXPECT_EQ(result != 0, c.nonZero);
        EXPECT_TRUE(hiddenInside);
        EXPECT_TRUE(shadowHiddenInside);
        // Exactly one check, even though the window was given up during it.
        EXPECT_EQ(keyloft.logins.size(), 1u);
    }
}

// Signing in again: the id stands fixed, the password field has the focus, and typing
// and Enter sign in that account.
TEST(CreateLoginFrm, ForOneAccountTheIdIsFixedAndThePasswordFocused) {
    FakeKeyloft keyloft;
    keyloft.answer = [](const FakeKeyloft::Login& l) { return l.password == u"right" ? 0 : 1; };
    // Passing an account makes RunLogin call CreateLoginFrmFor instead of CreateLoginFrm.
    const int result = RunLogin(
        keyloft,
        [&](CLoginFrm& frm) {
            EXPECT_EQ(frm.AccountEdit().text(), QStringLiteral("ann@quillory.example"));
            EXPECT_EQ(frm.focusWidget(), &frm.PasswordEdit());
            Type(frm, QStringLiteral("right"));
            Key(frm, Qt::Key_Return);
        },
        u"1033.zip", u"/nonexistent/UI", u"ann@quillory.example");
    EXPECT_NE(result, 0);
    ASSERT_EQ(keyloft.logins.size(), 1u);
    // The account given to CreateLoginFrmFor is the one sent, although nothing was typed into that
    // field.
    EXPECT_EQ(keyloft.logins[0].account, u"ann@quillory.example");
}

}  // namespace
