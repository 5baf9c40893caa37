// What a pass tells its caller beyond its result: why it failed and of what kind, how far it is,
// and which captures it could not download. The progress and the list are read by other threads
// while the pass runs; the failure is read by the pass's own thread once it has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include <tidewell/tidewell.h>

namespace tidewell {

class CPassReport {
public:
    // A new pass: nothing known, nothing failed. The free bytes stay those of the last check.
    void BeginPass();

    void SetNewTotal(int nTotal);
    // One more capture stored; a total that counted short grows with it.
    void AddNewDone();
    void AddFailedDownload(std::u16string_view name, std::u16string_view reason);
    void SetFreeBytes(std::int64_t nFreeBytes);

    TidewellSyncProgress Progress() const;
    // "NAME: REASON" lines, each ended by a line break.
    std::u16string FailedDownloads() const;

    // The pass's own thread only.
    std::u16string strFailure;  // "STEP failed: REASON", or empty
    TidewellFailureKind kind = kTidewellNoFailure;

private:
    std::atomic<int> m_nNewTotal{-1};
    std::atomic<int> m_nNewDone{0};
    std::atomic<int> m_nFailedDownloads{0};
    std::atomic<std::int64_t> m_nFreeBytes{-1};
    mutable std::mutex m_listMutex;
    std::u16string m_strFailedDownloads;
};

}  // namespace tidewell
