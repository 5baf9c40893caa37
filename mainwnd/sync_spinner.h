// The turn of the sync button's icon: it turns while a pass runs and, once
// the pass is over, finishes its turn so that it stops upright.
#pragma once

class CSyncSpinner {
public:
    static constexpr int kStepDegrees = 5;

    // A pass began: the icon turns.
    void Start() { m_bSpinning = true; }
    // One tick of the spinner timer; bSyncing says whether a pass still runs.
    // True when the icon has stopped with this tick (the timer is to stop and
    // the whole window to be drawn again).
    bool Tick(bool bSyncing);

    int Angle() const { return m_nAngle; }
    bool IsSpinning() const { return m_bSpinning; }

private:
    int m_nAngle = 0;
    bool m_bSpinning = false;
};
