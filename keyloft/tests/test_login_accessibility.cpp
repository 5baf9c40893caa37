// What a screen reader reads of the login window: its fields named by their
// labels, its buttons, and a refusal spoken as it appears.
#include <memory>

#include <QAccessible>
#include <gtest/gtest.h>

#include "accessible_tree.h"
#include "fake_keyloft.h"
#include "login_frm.h"
#include "login_input.h"

using namespace logintest;
using skintest::AccessibleEventLog;
using skintest::FindAccessible;

namespace {

TEST(LoginAccessibility, FieldsButtonsAndTheStatusLineAreNamed) {
    FakeKeyloft keyloft;
    // Built directly rather than through CreateLoginFrm, so the test needs no modal loop.
    CLoginFrm frm(&keyloft, CLoginTexts::ForArchive(u"1033.zip"));
    frm.show();
    struct Row {
        QAccessible::Role role;
        QString name;
    };
    // Fields are found by their label texts and the close button by its localized tip; the last
    // row is the account label itself.
    const Row rows[] = {
        {QAccessible::EditableText, QStringLiteral("Account")},
        {QAccessible::EditableText, QStringLiteral("Password")},
        {QAccessible::Button, QStringLiteral("Sign in")},
        {QAccessible::Button, frm.Texts().m_strCloseTip},
        {QAccessible::StaticText, QStringLiteral("Account")},
    };
    for (const Row& row : rows) {
        QAccessibleInterface* iface = FindAccessible(&frm, row.role, row.name);
        ASSERT_NE(iface, nullptr) << row.name.toStdString();
        // Each element must be visible to the reader as well as present in the tree.
        EXPECT_FALSE(iface->state().invisible) << row.name.toStdString();
    }
    // The close-button row only means something when the tip is non-empty.
    EXPECT_FALSE(frm.Texts().m_strCloseTip.isEmpty());
    QAccessibleInterface* password =
        FindAccessible(&frm, QAccessible::EditableText, QStringLiteral("Password"));
    // The password field must be marked as a password edit, so a reader does not speak its
    // letters.
    EXPECT_TRUE(password->state().passwordEdit);
}

TEST(LoginAccessibility, ARefusalIsReadAndAnnounced) {
    FakeKeyloft keyloft;
    keyloft.answer = [](const FakeKeyloft::Login&) { return 1; };
    CLoginFrm frm(&keyloft, CLoginTexts::ForArchive(u"1033.zip"));
    frm.show();
    frm.activateWindow();
    // Created after show, so only events caused by the sign-in are logged.
    AccessibleEventLog events;
    Type(frm, QStringLiteral("ann"));
    Key(frm, Qt::Key_Tab);
    Type(frm, QStringLiteral("wrong"));
    Key(frm, Qt::Key_Return);

    const QString refused = QStringLiteral("The account or password is incorrect.");
    // An assertion here, so a wrong status text stops the test before the tree and the alerts are
    // checked.
    ASSERT_EQ(frm.StatusText(), refused);
    EXPECT_NE(FindAccessible(&frm, QAccessible::StaticText, refused), nullptr);
    // Only the refusal, not the checking line before it.
    EXPECT_EQ(events.NamesOf(QAccessible::Alert), QStringList{refused});
}

}  // namespace
