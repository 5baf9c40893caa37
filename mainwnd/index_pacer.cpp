/*
 * Answers each NextRead from three remembered times. When no arrival has come within settle, it
 * clears the slice and allows reading. During a burst it opens a slice, closes it once slice has
 * passed, and returns the next time to ask until gap runs out.
 */
#include "index_pacer.h"

#include <algorithm>

std::optional<CIndexPacer::TimePoint> CIndexPacer::NextRead(TimePoint now) {
    if (!m_tpLastArrival || now - *m_tpLastArrival >= m_timing.settle) {
        m_tpSliceStart.reset();
        m_tpSliceEnd.reset();
        return std::nullopt;
    }
    if (m_tpSliceStart) {
        if (now - *m_tpSliceStart < m_timing.slice) return std::nullopt;
        m_tpSliceStart.reset();
        m_tpSliceEnd = now;
    }
    if (!m_tpSliceEnd || now - *m_tpSliceEnd >= m_timing.gap) {
        m_tpSliceStart = now;
        return std::nullopt;
    }
    return std::min(*m_tpLastArrival + m_timing.settle, *m_tpSliceEnd + m_timing.gap);
}
