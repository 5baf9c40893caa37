/*
 * Checks, without making anything, that a folder exists, is a directory that can be listed, and
 * holds a regular profile.cfg from which one byte can be read. It returns the first problem found
 * as a sentence, or an empty string when all checks pass. Reading one byte catches a profile.cfg
 * that exists but cannot be opened or read, which the status checks alone would not show. An empty
 * profile.cfg passes, because a read of zero bytes is not an error.
 */
#include "account_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillory_sync {
namespace {

std::string ErrorText(int nError) {
    return std::error_code(nError, std::generic_category()).message();
}

}  // namespace

std::string AccountFolderProblem(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    // An error while asking for the status is reported the same way as a folder that is not there.
    if (ec || !std::filesystem::exists(status))
        return "the account folder " + folder.string() + " does not exist";
    if (!std::filesystem::is_directory(status)) return folder.string() + " is not a folder";
    std::filesystem::directory_iterator entries(folder, ec);
    if (ec) return "the account folder " + folder.string() + " cannot be read: " + ec.message();

    const std::filesystem::path profile = folder / "profile.cfg";
    if (!std::filesystem::exists(profile, ec))
        return folder.string() + " holds no profile.cfg: no sync has run in it";
    if (!std::filesystem::is_regular_file(profile, ec)) return profile.string() + " is not a file";
    const int fd = ::open(profile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return profile.string() + " cannot be read: " + ErrorText(errno);
    char byte = 0;
    const ssize_t nRead = ::read(fd, &byte, 1);
    // errno is saved before close, because close may overwrite it.
    const int nError = errno;
    ::close(fd);
    if (nRead < 0) return profile.string() + " cannot be read: " + ErrorText(nError);
    return {};
}

}  // namespace quillory_sync
