/*
 * Keeps the pass counters in atomics so other threads can read progress without locking, and
 * guards the failed-download text with a mutex. BeginPass resets everything except the free bytes.
 */
#include "sync_pass/pass_report.h"

namespace tidewell {

void CPassReport::BeginPass() {
    // -1 stands for a total not yet counted.
    m_nNewTotal = -1;
    m_nNewDone = 0;
    m_nFailedDownloads = 0;
    std::lock_guard lock(m_listMutex);
    m_strFailedDownloads.clear();
    strFailure.clear();
    kind = kTidewellNoFailure;
}

void CPassReport::SetNewTotal(int nTotal) { m_nNewTotal = nTotal; }

void CPassReport::AddNewDone() {
    // fetch_add returns the old count, so nDone is this call's own number. On failure the exchange
    // reloads nTotal, so the loop raises the total to nDone: a total of 3, or of -1, becomes 4
    // once a fourth capture is stored.
    const int nDone = m_nNewDone.fetch_add(1) + 1;
    int nTotal = m_nNewTotal.load();
    while (nTotal < nDone && !m_nNewTotal.compare_exchange_weak(nTotal, nDone)) {
    }
}

void CPassReport::AddFailedDownload(std::u16string_view name, std::u16string_view reason) {
    {
        std::lock_guard lock(m_listMutex);
        m_strFailedDownloads.append(name).append(u": ").append(reason).append(u"\n");
    }
    m_nFailedDownloads.fetch_add(1);
}

void CPassReport::SetFreeBytes(std::int64_t nFreeBytes) { m_nFreeBytes = nFreeBytes; }

// Each field is loaded separately, so a snapshot may mix values from slightly different moments.
TidewellSyncProgress CPassReport::Progress() const {
    TidewellSyncProgress progress{};
    progress.nNewTotal = m_nNewTotal.load();
    progress.nNewDone = m_nNewDone.load();
    progress.nFailedDownloads = m_nFailedDownloads.load();
    progress.nFreeBytes = m_nFreeBytes.load();
    return progress;
}

std::u16string CPassReport::FailedDownloads() const {
    std::lock_guard lock(m_listMutex);
    return m_strFailedDownloads;
}

}  // namespace tidewell
