// The login window's state without a window: when OnLogin is called, the
// busy flag against a second check, giving up before and during a check.
#include <gtest/gtest.h>

#include "fake_keyloft.h"
#include "login_flow.h"

namespace {

using Outcome = CLoginFlow::Outcome;

TEST(LoginFlow, EmptyFieldsNeverReachOnLogin) {
    struct Case {
        std::u16string account;
        std::u16string password;
        Outcome expected;
    };
    // An empty account wins over an empty password: both empty gives NoAccount.
    const Case cases[] = {
        {u"", u"", Outcome::NoAccount},
        {u"", u"secret", Outcome::NoAccount},
        {u"ann", u"", Outcome::NoPassword},
    };
    for (const Case& c : cases) {
        FakeKeyloft keyloft;
        CLoginFlow flow(&keyloft);
        bool announced = false;
        // The announce callback runs only when a check starts, so no hint may trigger it.
        EXPECT_EQ(flow.Submit(c.account, c.password, [&] { announced = true; }), c.expected);
        EXPECT_TRUE(keyloft.logins.empty());
        EXPECT_FALSE(announced);
        // A hint leaves the flow open for another try.
        EXPECT_FALSE(flow.IsFinished());
    }
}

TEST(LoginFlow, RefusalKeepsTheWindowAndAcceptanceEndsItWithNonZero) {
    FakeKeyloft keyloft;
    keyloft.answer = [](const FakeKeyloft::Login& l) { return l.password == u"right" ? 0 : 1; };
    CLoginFlow flow(&keyloft);

    EXPECT_EQ(flow.Submit(u"ann", u"wrong"), Outcome::Refused);
    EXPECT_FALSE(flow.IsFinished());
    // Result stays 0 until an acceptance.
    EXPECT_EQ(flow.Result(), 0);

    EXPECT_EQ(flow.Submit(u"ann", u"right"), Outcome::Accepted);
    EXPECT_TRUE(flow.IsFinished());
    EXPECT_NE(flow.Result(), 0);
    ASSERT_EQ(keyloft.logins.size(), 2u);
    EXPECT_EQ(keyloft.logins[1].account, u"ann");
    EXPECT_EQ(keyloft.logins[1].password, u"right");

    // Done: nothing more is checked.
    EXPECT_EQ(flow.Submit(u"ann", u"right"), Outcome::Ignored);
    // Still two: the ignored submit never reached OnLogin.
    EXPECT_EQ(keyloft.logins.size(), 2u);
}

TEST(LoginFlow, TheCheckIsAnnouncedBeforeOnLoginRuns) {
    FakeKeyloft keyloft;
    bool announced = false;
    bool announcedFirst = false;
    // Records whether the announce callback had already run when OnLogin was entered.
    keyloft.answer = [&](const FakeKeyloft::Login&) {
        announcedFirst = announced;
        return 1;
    };
    CLoginFlow flow(&keyloft);
    flow.Submit(u"ann", u"pw", [&] { announced = true; });
    EXPECT_TRUE(announcedFirst);
}

TEST(LoginFlow, ASecondSubmitWhileOnLoginRunsIsIgnored) {
    FakeKeyloft keyloft;
    CLoginFlow flow(&keyloft);
    Outcome inner = Outcome::Accepted;
    // Calls Submit again from inside OnLogin, as a second Enter could through a nested event loop.
    keyloft.answer = [&](const FakeKeyloft::Login&) {
        EXPECT_TRUE(flow.IsBusy());
        inner = flow.Submit(u"ann", u"pw");
        return 1;
    };
    EXPECT_EQ(flow.Submit(u"ann", u"pw"), Outcome::Refused);
    EXPECT_EQ(inner, Outcome::Ignored);
    EXPECT_EQ(keyloft.logins.size(), 1u);
    // The busy flag clears once OnLogin returns, also after a refusal.
    EXPECT_FALSE(flow.IsBusy());
}

TEST(LoginFlow, GivingUpWhenIdleEndsWithZero) {
    FakeKeyloft keyloft;
    CLoginFlow flow(&keyloft);
    // With no check running, giving up ends the flow at once with 0, and later submits are
    // ignored.
    flow.GiveUp();
    EXPECT_TRUE(flow.IsFinished());
    EXPECT_EQ(flow.Result(), 0);
    EXPECT_EQ(flow.Submit(u"ann", u"pw"), Outcome::Ignored);
    EXPECT_TRUE(keyloft.logins.empty());
}

TEST(LoginFlow, GivingUpDuringACheckEndsWhenOnLoginReturnsWithItsAnswer) {
    struct Case {
        int onLogin;
        Outcome outcome;
        int result;
    };
    // After a give-up, a refusal (1) ends as Abandoned with 0, but an acceptance (0) still ends as
    // Accepted with a non-zero result.
    const Case cases[] = {{1, Outcome::Abandoned, 0}, {0, Outcome::Accepted, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onLogin);
        FakeKeyloft keyloft;
        CLoginFlow flow(&keyloft);
        bool finishedInside = true;
        // GiveUp during the check must not finish the flow yet; the flow finishes only when
        // OnLogin returns.
        keyloft.answer = [&](const FakeKeyloft::Login&) {
            flow.GiveUp();
            finishedInside = flow.IsFinished();
            return c.onLogin;
        };
        EXPECT_EQ(flow.Submit(u"ann", u"pw"), c.outcome);
        EXPECT_FALSE(finishedInside);
        EXPECT_TRUE(flow.IsFinished());
        // Only whether the result is zero is compared, not its value.
        EXPECT_EQ(flow.Result() != 0, c.result != 0);
    }
}

}  // namespace
