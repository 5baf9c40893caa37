#include "common/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace quillory::common {
namespace {

constexpr std::string_view kDot = ".";
constexpr std::string_view kPart = ".quillory-part-";
constexpr std::string_view kNew = ".quillory-new-";
constexpr std::size_t kNameMax = kFileNameMaxBytes - kDot.size() - kPart.size() - kPartRandomLength;

constexpr int kMarkedNameTries = 100;

bool IsRandomLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Links the file open as fd under a name, through its descriptor alone where the system lets
// any owner do so, else through its entry in /proc.
bool LinkOpenFile(int fd, const char* pszName) {
    static std::atomic<bool> s_bEmptyPathRefused{false};
    if (!s_bEmptyPathRefused.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, pszName, AT_EMPTY_PATH) == 0) return true;
        if (errno != ENOENT && errno != EPERM) return false;
    }
    const std::string strSelf = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, strSelf.c_str(), AT_FDCWD, pszName, AT_SYMLINK_FOLLOW) != 0)
        return false;
    // Only now is the refusal known to be the system's, not a missing folder's.
    s_bEmptyPathRefused.store(true, std::memory_order_relaxed);
    return true;
}

std::string MarkedName(const std::string& strPrefix) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The letters need only differ from others' (the caller refuses any name in use). One engine
    // per thread: seeding one per file cost more than the rest of making the name.
    thread_local std::minstd_rand random(static_cast<std::uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    std::string strPath = strPrefix;
    for (std::size_t i = 0; i < kPartRandomLength; ++i)
        strPath += kLetters[random() % (sizeof kLetters - 1)];
    return strPath;
}

}  // namespace

std::string PartFilePrefix(std::string_view targetName) {
    std::size_t nKept = std::min(targetName.size(), kNameMax);
    while (nKept > 0 && nKept < targetName.size() &&
           (static_cast<unsigned char>(targetName[nKept]) & 0xC0) == 0x80) {
        --nKept;
    }
    std::string prefix(kDot);
    prefix += targetName.substr(0, nKept);
    prefix += kPart;
    return prefix;
}

std::string ReplacementFilePrefix(std::string_view targetName) {
    return std::string(targetName) + std::string(kNew);
}

int CreateMarkedFile(const std::filesystem::path& folder, std::string_view prefix,
                     std::string& strPath, unsigned nMode) {
    const std::string strPrefix = (folder / std::string(prefix)).string();
    for (int nTry = 0; nTry < kMarkedNameTries; ++nTry) {
        strPath = MarkedName(strPrefix);
        const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(nMode));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsMarkedFileName(std::string_view fileName, std::string_view prefix) {
    if (fileName.size() != prefix.size() + kPartRandomLength || !fileName.starts_with(prefix))
        return false;
    const std::string_view random = fileName.substr(prefix.size());
    return std::all_of(random.begin(), random.end(), IsRandomLetter);
}

int CreatePartFile(const std::filesystem::path& target, std::string& strPath) {
    return CreateMarkedFile(target.parent_path(), PartFilePrefix(target.filename().string()),
                            strPath);
}

int CreateUnnamedFile(const std::filesystem::path& folder, unsigned nMode) {
    // The file is named through its descriptor's entry in /proc; without it, it could not be.
    static const bool s_bNameable = ::access("/proc/self/fd", X_OK) == 0;
    if (!s_bNameable) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(nMode));
}

bool NameUnnamedFile(int fd, const std::filesystem::path& target) {
    return LinkOpenFile(fd, target.c_str());
}

bool PlaceUnnamedFile(int fd, const std::filesystem::path& target) {
    if (NameUnnamedFile(fd, target)) return true;
    if (errno != EEXIST) return false;
    // Something is there already: the new copy takes a marked name first and replaces it in
    // one rename, so that what was there stays whole until then.
    const std::string strPrefix =
        (target.parent_path() / PartFilePrefix(target.filename().string())).string();
    for (int nTry = 0; nTry < kMarkedNameTries; ++nTry) {
        const std::string strPath = MarkedName(strPrefix);
        if (!LinkOpenFile(fd, strPath.c_str())) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(strPath.c_str(), target.c_str()) == 0) return true;
        const int nError = errno;
        ::unlink(strPath.c_str());
        errno = nError;
        return false;
    }
    errno = EEXIST;
    return false;
}

std::optional<PartFileName> ParsePartFileName(std::string_view fileName) {
    const std::size_t nFixed = kDot.size() + kPart.size() + kPartRandomLength;
    if (fileName.size() <= nFixed || fileName.size() > kFileNameMaxBytes) return std::nullopt;
    if (!fileName.starts_with(kDot)) return std::nullopt;
    const std::string_view prefix = fileName.substr(0, fileName.size() - kPartRandomLength);
    if (!prefix.ends_with(kPart) || !IsMarkedFileName(fileName, prefix)) return std::nullopt;
    const std::string_view name =
        prefix.substr(kDot.size(), prefix.size() - kDot.size() - kPart.size());
    // At most three bytes are given back to keep a UTF-8 sequence whole.
    return PartFileName{name, name.size() + 3 >= kNameMax};
}

}  // namespace quillory::common
