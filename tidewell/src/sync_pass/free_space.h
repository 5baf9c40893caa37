// How much room the account folder's file system has left for downloads.
#pragma once

#include <cstdint>
#include <string>

namespace tidewell {

// Downloads pause while the file system has less than this free.
inline constexpr std::int64_t kDiskReserveBytes = std::int64_t(200) << 20;

class IFreeSpaceProbe {
public:
    virtual ~IFreeSpaceProbe() = default;
    // Bytes an unprivileged writer may still use on the folder's file system; -1 when unknown.
    virtual std::int64_t FreeBytes(const std::u16string& folder) = 0;
};

// The file system's own count (statvfs).
class CStatvfsFreeSpace final : public IFreeSpaceProbe {
public:
    std::int64_t FreeBytes(const std::u16string& folder) override;
};

IFreeSpaceProbe& DefaultFreeSpaceProbe();

// QUILLORY_DISK_RESERVE_MB when it holds a whole number of MB (a test's small file system),
// else kDiskReserveBytes.
std::int64_t DiskReserveFromEnvironment();

}  // namespace tidewell
