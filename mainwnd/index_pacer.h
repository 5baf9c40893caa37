// CIndexPacer: when the text index may read. A first sync brings captures
// faster than the window thread can show them; reading their texts at the
// same time would take a core from the window thread and the sync. So while
// captures keep arriving the index reads only in short slices far apart, and
// reads freely once they have stopped arriving for a moment.
#pragma once

#include <chrono>
#include <optional>

class CIndexPacer {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Duration = std::chrono::milliseconds;

    struct Timing {
        // Arrivals this far apart are no longer a burst.
        Duration settle{150};
        // Reading allowed inside a burst, and the pause between two slices.
        Duration slice{5};
        Duration gap{500};
    };

    CIndexPacer() = default;
    explicit CIndexPacer(Timing timing) : m_timing(timing) {}

    void Arrived(TimePoint now) { m_tpLastArrival = now; }

    // Nothing: read now. Otherwise the time to ask again (an arrival may
    // also be a reason to ask again).
    std::optional<TimePoint> NextRead(TimePoint now);

private:
    Timing m_timing;
    std::optional<TimePoint> m_tpLastArrival;
    std::optional<TimePoint> m_tpSliceStart;
    std::optional<TimePoint> m_tpSliceEnd;
};
