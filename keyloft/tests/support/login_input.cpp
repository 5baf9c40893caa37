/*
 * Synthetic input for the login window. Keys and typed characters go to the window's focus widget,
 * or to the window itself when nothing has focus, which is where the active window would route
 * them. Clicks go through skintest's move, press and release at a control's centre. FindLoginFrm
 * finds the shown window.
 */
#include "login_input.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QTest>

#include "login_frm.h"
#include "skin_test_util.h"

namespace logintest {

namespace {
QWidget* Target(CLoginFrm& frm) {
    QWidget* focus = frm.focusWidget();
    return focus != nullptr ? focus : &frm;
}
}  // namespace

void Key(CLoginFrm& frm, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(Target(frm), key, modifiers);
}

void Type(CLoginFrm& frm, const QString& text) {
    // One key per character, carrying its text (QTest's own helper knows ASCII only).
    for (const QChar ch : text) {
        // Key code 0 with the character as the event text lets characters such as ë or 林 reach the
        // edit.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        // The target is looked up again for every event, so a focus change partway through the
        // text is followed.
        QApplication::sendEvent(Target(frm), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(Target(frm), &release);
    }
}

void Click(QWidget* control) {
    const QPoint centre = control->rect().center();
    skintest::Move(control, centre);
    skintest::Press(control, centre);
    skintest::Release(control, centre);
}

CLoginFrm* FindLoginFrm() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* frm = qobject_cast<CLoginFrm*>(widget);
        // Only a visible CLoginFrm counts, so a hidden window left over from an earlier run is
        // passed over.
        if (frm != nullptr && frm->isVisible()) return frm;
    }
    return nullptr;
}

}  // namespace logintest
