// Where a data set gets its I/O managers from: Ferrolink in the library, a fake in tests.
#pragma once

namespace Harbor {
class IVaultIOlayout;
enum class FailureKind : int;
}  // namespace Harbor

namespace tidewell {

struct IOManagerSource {
    Harbor::IVaultIOlayout* (*acquire)() = nullptr;
    void (*release)(Harbor::IVaultIOlayout*) = nullptr;
    // Why the calling thread's latest failed I/O operation failed, in words; may be null.
    const char16_t* (*lastFailure)() = nullptr;
    // The kind of that failure; may be null.
    Harbor::FailureKind (*lastFailureKind)() = nullptr;
};

}  // namespace tidewell
