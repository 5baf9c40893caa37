/*
 * Measures the free space on the folder's file system through statvfs, and reads the download
 * reserve, which the environment may set in megabytes.
 */
#include "sync_pass/free_space.h"

#include <sys/statvfs.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "text/utf16.h"

namespace tidewell {

std::int64_t CStatvfsFreeSpace::FreeBytes(const std::u16string& folder) {
    struct statvfs info {};
    if (::statvfs(ToUtf8(folder).c_str(), &info) != 0) return -1;
    // f_bavail counts the blocks left to unprivileged writers, each f_frsize bytes. The product is
    // capped at the int64 maximum so it never reads as negative.
    const unsigned long long nBytes =
        static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(nBytes > kMax ? kMax : nBytes);
}

IFreeSpaceProbe& DefaultFreeSpaceProbe() {
    static CStatvfsFreeSpace s_probe;
    return s_probe;
}

std::int64_t DiskReserveFromEnvironment() {
    const char* pszValue = std::getenv("QUILLORY_DISK_RESERVE_MB");
    if (!pszValue || !*pszValue) return kDiskReserveBytes;
    const char* pszEnd = pszValue + std::strlen(pszValue);
    std::int64_t nMegabytes = 0;
    const auto [ptr, ec] = std::from_chars(pszValue, pszEnd, nMegabytes);
    // Trailing text, a negative number or an overflowing shift falls back to the default. For
    // example, "64" gives 64 << 20 = 67108864 bytes.
    if (ec != std::errc() || ptr != pszEnd || nMegabytes < 0 || nMegabytes > (INT64_MAX >> 20))
        return kDiskReserveBytes;
    return nMegabytes << 20;
}

}  // namespace tidewell
