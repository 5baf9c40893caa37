// Synthetic keyboard input for the login window: keys go where the window's
// focus is, as the window system would send them to the active window.
#pragma once

#include <functional>

#include <QString>
#include <Qt>

class QWidget;
class CLoginFrm;

namespace logintest {

void Key(CLoginFrm& frm, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Type(CLoginFrm& frm, const QString& text);
// A full left click in the middle of a child control.
void Click(QWidget* control);
// The shown login window, if there is one.
CLoginFrm* FindLoginFrm();

}  // namespace logintest
