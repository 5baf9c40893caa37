// The login window driven offscreen by synthetic keys and clicks, with a fake
// IKeyloft: focus and tab order, what reaches OnLogin, hints, the refusal in
// the archive's language, the busy check, the shadow calls, dragging, and the
// password never being drawn in clear.
#include <memory>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "fake_keyloft.h"
#include "login_frm.h"
#include "login_input.h"
#include "skin_test_util.h"

using namespace logintest;

namespace {

// Each test builds windows over one FakeKeyloft. Open replaces any earlier window, so a loop can
// reopen freely, but the keyloft keeps its records and its answer hook until a test clears or
// replaces them.
class LoginFrmTest : public ::testing::Test {
protected:
    void Open(const char16_t* archive = u"1033.zip") {
        frm = std::make_unique<CLoginFrm>(&keyloft, CLoginTexts::ForArchive(archive));
        frm->show();
        // Activated as the window system would activate it, so the window starts out with its
        // initial focus.
        frm->activateWindow();
    }
    QWidget* Focus() const { return frm->focusWidget(); }
    QImage Composed() {
        // Pending invalidations are flushed first, so the layered image read next holds the latest
        // paint.
        frm->FlushInvalidate();
        return frm->LayeredImage();
    }
    // Account, Tab, password, Enter: the way a user signs in.
    void SignIn(const QString& account, const QString& password) {
        Type(*frm, account);
        Key(*frm, Qt::Key_Tab);
        Type(*frm, password);
        Key(*frm, Qt::Key_Return);
    }

    FakeKeyloft keyloft;
    std::unique_ptr<CLoginFrm> frm;
};

TEST_F(LoginFrmTest, FocusStartsInTheAccountFieldAndTabWalksToThePasswordAndTheButton) {
    // Tab walks account, password, button; Shift+Tab walks back the same way.
    Open();
    EXPECT_EQ(Focus(), &frm->AccountEdit());
    Key(*frm, Qt::Key_Tab);
    EXPECT_EQ(Focus(), &frm->PasswordEdit());
    Key(*frm, Qt::Key_Tab);
    EXPECT_EQ(Focus(), &frm->SignInButton());
    Key(*frm, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), &frm->PasswordEdit());
    Key(*frm, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), &frm->AccountEdit());
}

TEST_F(LoginFrmTest, TypedTextsReachOnLoginExactlyOnce) {
    Open();
    // Mixed scripts, a dot, a space and @ must reach OnLogin unchanged and in a single call.
    SignIn(QStringLiteral(u"zoë.林@example"), QStringLiteral(u"p@ss wörd"));
    ASSERT_EQ(keyloft.logins.size(), 1u);
    EXPECT_EQ(keyloft.logins[0].account, u"zoë.林@example");
    EXPECT_EQ(keyloft.logins[0].password, u"p@ss wörd");
}

TEST_F(LoginFrmTest, SpaceOrEnterOnTheFocusedButtonSignsIn) {
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Enter}) {
        // The fixture's keyloft serves both keys, so its log is cleared for each round; Open gives
        // a fresh window.
        keyloft.logins.clear();
        Open();
        Type(*frm, QStringLiteral("ann"));
        Key(*frm, Qt::Key_Tab);
        Type(*frm, QStringLiteral("pw"));
        Key(*frm, Qt::Key_Tab);
        ASSERT_EQ(Focus(), &frm->SignInButton());
        // Space and the keypad Enter key, both sent to the focused button.
        Key(*frm, key);
        EXPECT_EQ(keyloft.logins.size(), 1u) << key;
    }
}

TEST_F(LoginFrmTest, AnEmptyFieldShowsAHintFocusesItAndChecksNothing) {
    struct Case {
        QString account;
        QString password;
        QString hint;
        bool focusAccount;
    };
    const Case cases[] = {
        {{}, {}, QStringLiteral("Please enter your account."), true},
        {{}, QStringLiteral("pw"), QStringLiteral("Please enter your account."), true},
        {QStringLiteral("ann"), {}, QStringLiteral("Please enter your password."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        Open();
        // setText bypasses typing; the button takes the focus so that Return acts on it.
        frm->AccountEdit().setText(c.account);
        frm->PasswordEdit().setText(c.password);
        frm->SignInButton().setFocus();
        Key(*frm, Qt::Key_Return);
        EXPECT_TRUE(keyloft.logins.empty());
        EXPECT_EQ(frm->StatusText(), c.hint);
        // The hint moves the focus to the empty field, the account field when both are empty.
        EXPECT_EQ(Focus(), c.focusAccount ? static_cast<QWidget*>(&frm->AccountEdit())
                                          : static_cast<QWidget*>(&frm->PasswordEdit()));
        EXPECT_TRUE(frm->isVisible());
    }
}

TEST_F(LoginFrmTest, ARefusalIsShownInTheArchivesLanguageAndOnlyThePasswordIsCleared) {
    struct Case {
        const char16_t* archive;
        QString checking;
        QString refused;
    };
    // Each archive selects its texts; the last two archives both get the English lines.
    const Case cases[] = {
        {u"1028.zip", QStringLiteral(u"正在登入…"), QStringLiteral(u"帳號或密碼不正確。")},
        {u"2052.zip", QStringLiteral(u"正在登录…"), QStringLiteral(u"账号或密码不正确。")},
        {u"1033.zip", QStringLiteral(u"Signing in…"),
         QStringLiteral(u"The account or password is incorrect.")},
        {u"3076.zip", QStringLiteral(u"Signing in…"),
         QStringLiteral(u"The account or password is incorrect.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.archive).toStdString());
        // Cleared for each archive, so each round counts its own calls.
        keyloft.logins.clear();
        Open(c.archive);
        QString during;
        // Reads the status line while OnLogin runs, so the checking text must already be set
        // before the call.
        keyloft.answer = [&](const FakeKeyloft::Login&) {
            during = frm->StatusText();
            return 1;
        };
        SignIn(QStringLiteral("ann"), QStringLiteral("wrong"));
        ASSERT_EQ(keyloft.logins.size(), 1u);
        EXPECT_EQ(during, c.checking);
        EXPECT_EQ(frm->StatusText(), c.refused);
        // After a refusal the account stays, the password is emptied, and the focus goes to the
        // password field for a retry.
        EXPECT_EQ(frm->AccountEdit().text(), QStringLiteral("ann"));
        EXPECT_TRUE(frm->PasswordEdit().text().isEmpty());
        EXPECT_EQ(Focus(), &frm->PasswordEdit());
        EXPECT_TRUE(frm->isVisible());

        // The fields take input again, and the next try is checked.
        Type(*frm, QStringLiteral("again"));
        // Typing again clears the refusal line.
        EXPECT_TRUE(frm->StatusText().isEmpty());
        Key(*frm, Qt::Key_Return);
        ASSERT_EQ(keyloft.logins.size(), 2u);
        EXPECT_EQ(keyloft.logins[1].password, u"again");
    }
}

// Not every failed sign-in is about the password: the line says why, and a
// password that may well be right stays typed.
TEST_F(LoginFrmTest, EachKindOfFailureHasItsLineAndOnlyARefusalClearsThePassword) {
    struct Case {
        int answer;
        const char16_t* archive;
        QString line;
        bool cleared;
    };
    // Answers 2 to 4 each have their own line and keep the password typed; the unlisted answer 9
    // is shown and cleared like the refusal 1.
    const Case cases[] = {
        {1, u"1033.zip", QStringLiteral(u"The account or password is incorrect."), true},
        {2, u"1033.zip",
         QStringLiteral(u"The service cannot be reached. Check the network and try again."), false},
        {3, u"1033.zip",
         QStringLiteral(u"The service's certificate is not trusted; the password was not sent."),
         false},
        {4, u"1033.zip", QStringLiteral(u"The service answered with an error. Try again later."),
         false},
        {2, u"2052.zip", QStringLiteral(u"无法连接到服务，请检查网络后重试。"), false},
        {3, u"1028.zip", QStringLiteral(u"服務的憑證不受信任，未送出密碼。"), false},
        {4, u"2052.zip", QStringLiteral(u"服务返回错误，请稍后重试。"), false},
        {9, u"1033.zip", QStringLiteral(u"The account or password is incorrect."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Open(c.archive);
        keyloft.answer = [&](const FakeKeyloft::Login&) { return c.answer; };
        SignIn(QStringLiteral("ann"), QStringLiteral("right"));
        EXPECT_EQ(frm->StatusText(), c.line);
        EXPECT_EQ(frm->PasswordEdit().text().isEmpty(), c.cleared);
        // Every failure puts the focus on the password field, whether it was cleared or not.
        EXPECT_EQ(Focus(), &frm->PasswordEdit());
        EXPECT_TRUE(frm->isVisible());
    }
}

TEST_F(LoginFrmTest, ALockedAccountIsShownAndCannotBeChanged) {
    Open();
    // Locking fills the account, makes it read-only and moves the focus to the password field, so
    // the "x" typed below changes nothing.
    frm->LockAccount(QStringLiteral("ann@quillory.example"));
    EXPECT_EQ(Focus(), &frm->PasswordEdit());
    frm->AccountEdit().setFocus();
    Type(*frm, QStringLiteral("x"));
    EXPECT_EQ(frm->AccountEdit().text(), QStringLiteral("ann@quillory.example"));
    // A refusal gives the fields back, which is why the lock is checked again at the end.
    keyloft.answer = [&](const FakeKeyloft::Login&) { return 1; };
    frm->PasswordEdit().setFocus();
    Type(*frm, QStringLiteral("pw"));
    Key(*frm, Qt::Key_Return);
    ASSERT_EQ(keyloft.logins.size(), 1u);
    EXPECT_EQ(keyloft.logins[0].account, u"ann@quillory.example");
    // Still locked after a refusal gave the fields back.
    EXPECT_TRUE(frm->AccountEdit().isReadOnly());
}

TEST_F(LoginFrmTest, TheCheckingLineIsOnScreenBeforeOnLoginRunsAndTheFieldsAreInert) {
    Open();
    Type(*frm, QStringLiteral("ann"));
    Key(*frm, Qt::Key_Tab);
    Type(*frm, QStringLiteral("pw"));
    // Composed before the sign-in, while the status line is still empty.
    const QImage before = Composed();
    QImage shown;
    bool readOnly = false;
    keyloft.answer = [&](const FakeKeyloft::Login&) {
        // No event loop turned since the sign-in: what the window shows now
        // was composed before OnLogin was called.
        shown = frm->LayeredImage();
        // Typed while the check runs; both fields must be read-only at that moment.
        Type(*frm, QStringLiteral("xyz"));
        readOnly = frm->AccountEdit().isReadOnly() && frm->PasswordEdit().isReadOnly();
        return 1;
    };
    Key(*frm, Qt::Key_Return);
    ASSERT_EQ(keyloft.logins.size(), 1u);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(keyloft.logins[0].password, u"pw");
    const QRect line = CLoginFrm::kStatusLine;
    // The status line area changed without a turn of the event loop, so the checking text was
    // painted before OnLogin was called.
    EXPECT_NE(shown.copy(line), before.copy(line));
    // At least one pixel must be dark enough to be text, not only a changed background.
    const QRect bounds = skintest::BoundsOf(shown.copy(line), [&](QRgb px) {
        return qRed(px) < 0xB0;  // ink on the light body
    });
    EXPECT_FALSE(bounds.isEmpty());
}

TEST_F(LoginFrmTest, EnterAndClicksWhileOnLoginRunsStartNoSecondCheck) {
    Open();
    keyloft.answer = [&](const FakeKeyloft::Login&) {
        // The program signs in on a helper thread and keeps the loop turning.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            // Return, keypad Enter and a button click all arrive while OnLogin runs; the busy
            // window must ignore each of them.
            Key(*frm, Qt::Key_Return);
            Key(*frm, Qt::Key_Enter);
            Click(&frm->SignInButton());
            loop.quit();
        });
        loop.exec();
        return 1;
    };
    SignIn(QStringLiteral("ann"), QStringLiteral("pw"));
    EXPECT_EQ(keyloft.logins.size(), 1u);
    // The outer check's refusal is still what shows once the ignored input has passed.
    EXPECT_EQ(frm->StatusText(), QStringLiteral("The account or password is incorrect."));
}

TEST_F(LoginFrmTest, TheSignInButtonChecksOnceAndTheCloseButtonGivesUp) {
    Open();
    frm->AccountEdit().setText(QStringLiteral("ann"));
    frm->PasswordEdit().setText(QStringLiteral("pw"));
    // One click gives one check; the hook is unset, so it refuses and the window stays. The close
    // button then hides it and ends the flow with 0.
    Click(&frm->SignInButton());
    EXPECT_EQ(keyloft.logins.size(), 1u);
    Click(&frm->CloseButton());
    EXPECT_FALSE(frm->isVisible());
    EXPECT_TRUE(frm->Flow().IsFinished());
    EXPECT_EQ(frm->Flow().Result(), 0);
    EXPECT_EQ(keyloft.logins.size(), 1u);
}

TEST_F(LoginFrmTest, TheShadowFollowsShowMoveAndHide) {
    Open();
    ASSERT_FALSE(keyloft.shadows.empty());
    EXPECT_EQ(keyloft.shadows.front().window, frm.get());
    EXPECT_EQ(keyloft.shadows.front().show, 1);

    // Cleared so that only calls caused by the move are counted.
    keyloft.shadows.clear();
    frm->move(frm->pos() + QPoint(17, 9));
    // Waits, since the move's shadow call may only come after the event loop turns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !keyloft.shadows.empty(); }));
    for (const auto& s : keyloft.shadows) {
        EXPECT_EQ(s.window, frm.get());
        EXPECT_EQ(s.show, 1);
    }

    keyloft.shadows.clear();
    frm->hide();
    // Hiding calls ShowShadow exactly once, with 0, before hide returns.
    ASSERT_EQ(keyloft.shadows.size(), 1u);
    EXPECT_EQ(keyloft.shadows[0].window, frm.get());
    EXPECT_EQ(keyloft.shadows[0].show, 0);
}

TEST_F(LoginFrmTest, DraggingTheTopAreaMovesTheWindowAndItsShadowButTheBodyDoesNot) {
    Open();
    // Lets the shown window settle before its position is read.
    QTest::qWait(50);
    const QPoint start = frm->pos();
    keyloft.shadows.clear();

    // Offscreen there is no window manager: the window follows the pointer.
    skintest::Press(frm.get(), QPoint(200, 20));
    // Pressing at y 20 in the top area and moving by (30, 40) must move the window by the same
    // (30, 40).
    skintest::Move(frm.get(), QPoint(230, 60), Qt::LeftButton);
    skintest::Release(frm.get(), QPoint(230, 60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->pos() == start + QPoint(30, 40); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !keyloft.shadows.empty(); }));
    EXPECT_EQ(keyloft.shadows.back().show, 1);

    const QPoint moved = frm->pos();
    // A drag from (200, 200) starts in the body, so the window must stay where it is.
    skintest::Press(frm.get(), QPoint(200, 200));
    skintest::Move(frm.get(), QPoint(260, 260), Qt::LeftButton);
    skintest::Release(frm.get(), QPoint(260, 260));
    QTest::qWait(50);
    EXPECT_EQ(frm->pos(), moved);
}

TEST_F(LoginFrmTest, ThePasswordIsDrawnAsBulletsWhateverItsLetters) {
    Open();
    const QRect password = CLoginFrm::kPasswordField;
    const QRect account = CLoginFrm::kAccountField;
    // Focus first, then text, then compose, so each image shows the field as the user would see
    // it.
    auto drawn = [&](CLoginEdit& edit, const QString& text) {
        edit.setFocus();
        edit.setText(text);
        return Composed();
    };
    const QImage empty = drawn(frm->PasswordEdit(), {});
    const QImage wide = drawn(frm->PasswordEdit(), QStringLiteral("WWWWWWWW"));
    const QImage narrow = drawn(frm->PasswordEdit(), QStringLiteral("iiiiiiii"));
    EXPECT_NE(wide.copy(password), empty.copy(password));
    // W and i differ in width, so equal pixels for eight of each mean the field draws one fixed
    // mark per character rather than the letters.
    EXPECT_EQ(wide.copy(password), narrow.copy(password));

    // The same letters in the account field do show.
    const QImage wideAccount = drawn(frm->AccountEdit(), QStringLiteral("WWWWWWWW"));
    const QImage narrowAccount = drawn(frm->AccountEdit(), QStringLiteral("iiiiiiii"));
    // The account field draws the letters, so the equality above does not come from text that is
    // never drawn at all.
    EXPECT_NE(wideAccount.copy(account), narrowAccount.copy(account));
}

TEST_F(LoginFrmTest, TheFieldsLieOnTheFieldFramesOfTheBackground) {
    Open();
    const QImage* background = frm->Painter().Background();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(frm->size(), QSize(CLoginFrm::kWidth, CLoginFrm::kHeight));
    for (const QRect& field : {CLoginFrm::kAccountField, CLoginFrm::kPasswordField}) {
        // Inside the frame where text runs: the light field; just above and
        // below the frame: the darker body.
        const int luma = qGray(background->pixel(field.right() - 20, field.center().y()));
        // The field must be more than 8 grey levels lighter than the body 6 pixels above the frame
        // and 8 pixels below it.
        EXPECT_GT(luma, qGray(background->pixel(field.center().x(), field.top() - 6)) + 8);
        EXPECT_GT(luma, qGray(background->pixel(field.center().x(), field.bottom() + 8)) + 8);
    }
    // Each edit must lie inside its drawn frame.
    EXPECT_TRUE(CLoginFrm::kAccountField.contains(frm->AccountEdit().geometry()));
    EXPECT_TRUE(CLoginFrm::kPasswordField.contains(frm->PasswordEdit().geometry()));
}

}  // namespace
