// One sync pass: brings the file set in line with the product folder's listing.
#pragma once

#include <chrono>
#include <string>

namespace Harbor {
class IVaultIOlayout;
}
class ITidewellClient;

namespace tidewell {

class CFileSet;

struct SyncPassOptions {
    // Least time between two saves of "profile.cfg" while a pass runs.
    std::chrono::milliseconds saveInterval{1000};
    // The I/O layer's reason for the failure it reported last on this thread, if it gives one.
    const char16_t* (*ioFailure)() = nullptr;
};

// 1 when the pass completed and its records are saved; 0 when the client asked to stop,
// the listing failed, or "profile.cfg" could not be written. pFailure, when given, receives
// "STEP failed: REASON" for the last failure the pass met (also one it went on after, such
// as a download), or an empty text.
int RunSyncPass(CFileSet& files, Harbor::IVaultIOlayout* io, ITidewellClient* client,
                const SyncPassOptions& options = {}, std::u16string* pFailure = nullptr);

}  // namespace tidewell
