// Raising and activating top-level windows where the platform can. The
// offscreen and minimal platforms (tests, benchmarks, headless runs) keep
// no stacking order and warn on every raise; the windows raise themselves
// on every fade step, so those warnings would bury everything else.
#pragma once

class QWidget;

// Whether the platform keeps a stacking order that raise() changes.
bool PlatformRaisesWindows();

// On a platform without a stacking order, drops its "does not support raise()" warning: Qt
// raises every window it shows itself, so the warning would come with each show of a card,
// a pad or a viewer. Every other message goes on as before.
void QuietenRaiseWarnings();

// Brings `window` to the top of the stacking order, where there is one.
void RaiseWindow(QWidget& window);

// Gives `window` the activation, unless it never takes the focus (asking
// for it then does nothing but warn).
void ActivateWindow(QWidget& window);
