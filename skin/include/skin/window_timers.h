// Timers that run only while they have something to do: a timer that ticks
// with nothing to do wakes the whole program for nothing, many times a
// second, for as long as it runs.
#pragma once

#include <functional>

#include <QObject>

class QTimer;
class QWidget;

// Starts a timer that is not running; a running one keeps its beat (start()
// would begin its interval again, and a caller that wakes it on every
// repaint would then never see it tick).
void KeepRunning(QTimer& timer);

// Runs a window's timer only while the window is shown and `wanted` (when
// given) holds; looked at again whenever the window is shown or hidden, the
// program comes to the front or leaves it, and on Update(). The timer keeps
// its interval and what it is connected to. Declare it after the timer, so it
// goes first.
class CShownTimer : public QObject {
    Q_OBJECT

public:
    CShownTimer(QWidget& window, QTimer& timer, std::function<bool()> wanted = {});

    // Starts or stops the timer for the state the window and `wanted` are in.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    QTimer& m_timer;
    std::function<bool()> m_fnWanted;
};
