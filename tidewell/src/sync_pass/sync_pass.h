// One sync pass: brings the file set in line with the product folder's listing.
#pragma once

#include <chrono>
#include <cstdint>

#include "sync_pass/free_space.h"

namespace Harbor {
class IVaultIOlayout;
enum class FailureKind : int;
}  // namespace Harbor
class ITidewellClient;

namespace tidewell {

class CFileSet;
class CPassReport;

struct SyncPassOptions {
    // Least time between two saves of "profile.cfg" while a pass runs.
    std::chrono::milliseconds saveInterval{1000};
    // The I/O layer's reason for the failure it reported last on this thread, if it gives one.
    const char16_t* (*ioFailure)() = nullptr;
    // The kind of that failure.
    Harbor::FailureKind (*ioFailureKind)() = nullptr;
    // Asked before each download; null: the file system's own count.
    IFreeSpaceProbe* pFreeSpace = nullptr;
    // Downloads pause for the rest of the pass once free space is below this.
    std::int64_t nDiskReserveBytes = kDiskReserveBytes;
};

// 1 when the pass completed and its records are saved (also when it held downloads back for
// want of space); 0 when the client asked to stop, the listing failed, or "profile.cfg" could
// not be written. pReport, when given, is begun afresh and receives the pass's progress, the
// captures it could not download, and "STEP failed: REASON" for the last failure it met (also
// one it went on after, such as a download) with the kind of the pass's outcome.
int RunSyncPass(CFileSet& files, Harbor::IVaultIOlayout* io, ITidewellClient* client,
                const SyncPassOptions& options = {}, CPassReport* pReport = nullptr);

}  // namespace tidewell
