#include "common/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

bool IsRandomLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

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
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string strPrefix = (folder / std::string(prefix)).string();
    // The letters need only differ from others' (O_EXCL refuses any name in use). One engine
    // per thread: seeding one per file cost more than the rest of making the name.
    thread_local std::minstd_rand random(static_cast<std::uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    for (int nTry = 0; nTry < 100; ++nTry) {
        strPath = strPrefix;
        for (std::size_t i = 0; i < kPartRandomLength; ++i)
            strPath += kLetters[random() % (sizeof kLetters - 1)];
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
    const std::string strSelf = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, strSelf.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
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
