// What the viewers do alike as windows: the screen they place themselves
// on, their keys, and when their pad timer acts.
#pragma once

#include <functional>

#include <QRect>

class QKeyEvent;
class QWidget;

// The primary screen's full and available geometry; empty without a screen.
QRect PrimaryScreenGeometry();
QRect PrimaryWorkArea();

// Escape is the viewer's close (the dialog's cancel) and Enter does nothing
// (its OK): true, with the event taken, for these two; false for any other.
bool TakeViewerKey(QKeyEvent* event, const std::function<void()>& close);

// Whether this program is in front of the others.
bool ProgramInFront();

// The pad timer acts only while the viewer shows and this program is in
// front of the others; it runs only then too (CShownTimer).
bool PadTimerMayAct(const QWidget& viewer);
