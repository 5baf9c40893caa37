// What a screen reader reads of the skinned controls and of drawn parts:
// names, roles, states and values, asked in process through QAccessible.
#include <QAccessible>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include "skin/accessibility.h"
#include "skin/controls.h"
#include "skin/scrollbar.h"

#include "accessible_tree.h"
#include "skin_test_util.h"

namespace {

// Reports a missing interface as a non-fatal failure and still returns null; callers that go on to
// use it guard with ASSERT_NE first.
QAccessibleInterface* Of(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr);
    return iface;
}

class SkinAccessibilityTest : public testing::Test {
protected:
    SkinAccessibilityTest() { window.resize(200, 200); }
    QWidget window;
};

TEST_F(SkinAccessibilityTest, ControlsReadTheirNamesAndRoles) {
    // The string splits at the newline. With a caption before it, the caption is the name and the
    // rest is the description. With nothing before it, the text after becomes the name and the
    // description stays empty, as the checks below expect.
    CTransButton tipped(1, &window, QStringLiteral("\nSynchronization"));
    CTransButton captioned(2, &window, QStringLiteral("Sign in\nSigns in with the account"));
    CTransButton named(3, &window, QStringLiteral("\nTip"));
    // An explicit accessible name wins over the name taken from the string.
    named.setAccessibleName(QStringLiteral("Own name"));
    COwnEdit edit(4, &window);
    edit.setText(QStringLiteral("typed"));
    COwnStatic label(5, &window, QStringLiteral("Signed out"));

    struct Case {
        QObject* control;
        QAccessible::Role role;
        QString name;
    };
    // The edit's name is expected to be empty; its typed content is read through the text
    // interface at the end instead.
    const Case cases[] = {
        {&tipped, QAccessible::Button, QStringLiteral("Synchronization")},
        {&captioned, QAccessible::Button, QStringLiteral("Sign in")},
        {&named, QAccessible::Button, QStringLiteral("Own name")},
        {&edit, QAccessible::EditableText, QString()},
        {&label, QAccessible::StaticText, QStringLiteral("Signed out")},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* iface = Of(c.control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role) << c.name.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    }
    EXPECT_EQ(Of(&captioned)->text(QAccessible::Description),
              QStringLiteral("Signs in with the account"));
    EXPECT_EQ(Of(&tipped)->text(QAccessible::Description), QString());
    QAccessibleTextInterface* text = Of(&edit)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("typed"));
}

TEST_F(SkinAccessibilityTest, ButtonStatesFollowPressAndSet) {
    window.show();
    CTransButton button(7, &window, QStringLiteral("\nPlay/Pause"));
    button.SetImage(false, CTransButton::kNormal, skintest::Solid(10, 10, 0xFFFF0000));
    button.resize(10, 10);
    button.show();
    QAccessibleInterface* iface = Of(&button);
    ASSERT_NE(iface, nullptr);
    EXPECT_FALSE(iface->state().pressed);
    EXPECT_FALSE(iface->state().checkable);

    // The press at (5,5) lies inside the button, which was resized to 10×10 above.
    skintest::Press(&button, {5, 5});
    EXPECT_TRUE(iface->state().pressed);
    skintest::Release(&button, {5, 5});
    EXPECT_FALSE(iface->state().pressed);

    // A toggle reads its set: set B is on.
    button.SetAccessibleKind(CTransButton::kAccessibleToggle);
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);
    // The log starts after the kind change, so only the image-set switch is counted: exactly one
    // StateChanged, named after the button.
    skintest::AccessibleEventLog events;
    button.SetImageSet(true);
    EXPECT_TRUE(iface->state().checked);
    EXPECT_EQ(events.NamesOf(QAccessible::StateChanged), QStringList{"Play/Pause"});
}

TEST_F(SkinAccessibilityTest, PressActionSendsTheCommand) {
    CTransButton button(9, &window, QStringLiteral("\nClose"));
    QSignalSpy commands(&button, &CTransButton::command);
    QAccessibleActionInterface* action = Of(&button)->actionInterface();
    ASSERT_NE(action, nullptr);
    // The press action emits command with the button's id, 9 here.
    action->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 9);

    button.setEnabled(false);
    // A disabled button ignores the action, so the count stays at one.
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(commands.count(), 1);
}

TEST_F(SkinAccessibilityTest, SliderButtonCarriesItsValue) {
    CTransButton knob(12, &window, QStringLiteral("\nPlay Progress"));
    knob.SetAccessibleKind(CTransButton::kAccessibleSlider);
    skintest::AccessibleEventLog events;
    // Arguments are the current value, then the maximum, as read back below: 12.5 of 45.
    knob.SetAccessibleValue(12.5, 45);
    knob.SetAccessibleValue(12.5, 45);  // no change, nothing to say
    EXPECT_EQ(events.NamesOf(QAccessible::ValueChanged), QStringList{"Play Progress"});
    QAccessibleInterface* iface = Of(&knob);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Slider);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Play Progress"));
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 45);
    // A push button has no value.
    CTransButton push(13, &window, QStringLiteral("\nStop"));
    // A button not switched to the slider kind offers no value interface.
    EXPECT_EQ(Of(&push)->valueInterface(), nullptr);
}

TEST_F(SkinAccessibilityTest, DrawnPartsFollowTheWidgetChildren) {
    CTransButton button(1, &window, QStringLiteral("\nClose"));
    std::vector<AccessiblePart> parts(2);
    parts[0].role = QAccessible::ListItem;
    parts[0].strName = QStringLiteral("first");
    parts[0].state.selected = true;
    parts[0].rect = QRect(10, 10, 50, 40);
    parts[1].role = QAccessible::Graphic;
    parts[1].strName = QStringLiteral("second");
    // The provider captures parts by reference, so the drawn children are read from the vector
    // each time they are asked for; the edits at the end rely on this.
    SetAccessibleParts(&window, QAccessible::List, [&parts] { return parts; });

    QAccessibleInterface* owner = Of(&window);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->role(), QAccessible::List);
    // Real widget children come first, then the drawn parts: index 0 is the button, and 1 and 2
    // are the parts.
    ASSERT_EQ(owner->childCount(), 3);
    EXPECT_EQ(owner->child(0)->object(), &button);
    QAccessibleInterface* first = owner->child(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("first"));
    EXPECT_TRUE(first->state().selected);
    EXPECT_EQ(first->parent(), owner);
    EXPECT_EQ(owner->indexOfChild(first), 1);
    EXPECT_EQ(first->rect().size(), QSize(50, 40));
    // AccessiblePartInterface counts parts alone, so part 0 is owner child 1, and the same
    // interface is returned both ways.
    EXPECT_EQ(AccessiblePartInterface(&window, 0), first);
    EXPECT_EQ(owner->child(2)->text(QAccessible::Name), QStringLiteral("second"));

    // The parts are read as they are now: a part that went is no longer valid.
    parts[0].state.selected = false;
    EXPECT_FALSE(first->state().selected);
    parts.pop_back();
    EXPECT_EQ(owner->childCount(), 2);
    // After pop_back only part 0 remains, so part index 1 gives null and the owner counts the
    // button plus one part.
    EXPECT_EQ(AccessiblePartInterface(&window, 1), nullptr);
}

TEST_F(SkinAccessibilityTest, ScrollBarPartReadsTheFirstLineShown) {
    CSkinScrollBar bar(&window);
    SkinScrollInfo info;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 20;
    info.nPos = 30;
    bar.SetScrollInfo(info);
    // The scroll info maps to a value range: value nPos = 30, minimum nMin = 0, maximum nMax −
    // nPage + 1 = 99 − 20 + 1 = 80.
    const AccessiblePart part = ScrollBarPart(bar);
    EXPECT_EQ(part.role, QAccessible::ScrollBar);
    EXPECT_TRUE(part.bHasValue);
    EXPECT_EQ(part.dValue, 30);
    EXPECT_EQ(part.dMinimum, 0);
    EXPECT_EQ(part.dMaximum, 80);  // the last first line: 100 lines, 20 a page
}

}  // namespace
