/*
 * Holds the player's pure arithmetic: it turns engine seconds into non-negative ints and clock
 * text, position over duration into a groove width in whole-percent steps, and a knob x into
 * seconds.
 */
#include "rec_player_layout.h"

#include <cmath>
#include <limits>

int CRecPlayerLayout::WholeSeconds(double dSeconds) {
    // The negated test also sends NaN to 0.
    if (!(dSeconds > 0)) return 0;
    if (dSeconds >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(dSeconds);
}

QString CRecPlayerLayout::TimeText(int nSeconds) {
    const int s = nSeconds > 0 ? nSeconds : 0;
    if (s < 3600) return QString::asprintf("%02d:%02d", s / 60, s % 60);
    // For example, 3725 s gives "01:02:05"; 59 s gives "00:59".
    return QString::asprintf("%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
}

int CRecPlayerLayout::ProgressX(double dPosition, double dDuration) {
    if (!(dDuration > 0) || !std::isfinite(dPosition) || !std::isfinite(dDuration)) return 0;
    // For example, 30 s of 90 s is 33 %, which gives 33·430/100 = 141 px.
    const double percent = std::trunc(dPosition * 100.0 / dDuration);
    if (!(percent > 0)) return 0;
    if (percent >= 100) return kGroove;
    return static_cast<int>(percent) * kGroove / 100;
}

double CRecPlayerLayout::DragSeconds(int x, double dDuration) {
    return (x - kDragOrigin) * dDuration / kGroove;
}
