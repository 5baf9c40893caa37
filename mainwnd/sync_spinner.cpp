/*
 * Turns the icon 5 degrees a tick; it stops only upright, after syncing ends.
 */
#include "sync_spinner.h"

bool CSyncSpinner::Tick(bool bSyncing) {
    m_nAngle += kStepDegrees;
    if (m_nAngle > 360) m_nAngle -= 360;
    if (!bSyncing && m_nAngle % 360 == 0) {
        m_bSpinning = false;
        return true;
    }
    return false;
}
