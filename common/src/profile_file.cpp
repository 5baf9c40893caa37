/*
 * Reads a profile file whole, and replaces it so that readers see either the old bytes or the new
 * ones. ReplaceProfileFile writes into a marked temporary file beside the target, flushes it to
 * disk and renames it over the target, then flushes the folder. On any failure it unlinks the
 * temporary file. IsReplacementLeftover and RemoveReplacementLeftovers recognise and delete marked
 * files that an interrupted replacement can leave, using the same prefix that ReplaceProfileFile
 * builds.
 */
#include "common/profile_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>

#include "common/part_file.h"

namespace quillory::common {

std::optional<std::string> ReadProfileFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char chunk[64 * 1024];
    // The last read is short: it sets failbit, yet gcount() still holds the bytes it got, so the
    // loop appends them before it stops. An empty file yields an empty string, not nullopt.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
}

static bool WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // write() may take fewer bytes than asked, so the loop resumes at the first unwritten byte; a
    // call interrupted by a signal is retried.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

static std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

bool ReplaceProfileFile(const std::filesystem::path& path, const std::string& bytes,
                        std::string* pstrError) {
    std::string temp;
    const int fd =
        CreateMarkedFile(path.parent_path().empty() ? "." : path.parent_path(),
                         ReplacementFilePrefix(path.filename().string()), temp,
                         0600);  // the records and the remembered password are the user's alone
    if (fd < 0) {
        if (pstrError)
            *pstrError = "cannot create a file beside " + path.string() + ": " + ErrorText(errno);
        return false;
    }
    int error = 0;
    // errno is taken at the first failure, and a later close() error is kept only when nothing
    // failed before, so the message names the first cause.
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // The temporary is renamed over the target only after writing, flushing and closing all
    // succeed, so a crash leaves either the old file or the complete new one.
    if (error != 0) {
        if (pstrError) *pstrError = "cannot write " + temp + ": " + ErrorText(error);
    } else if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        if (pstrError)
            *pstrError = "cannot rename " + temp + " to " + path.string() + ": " + ErrorText(error);
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or flushed does not fail the call, because the target already
    // holds the new bytes.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool IsReplacementLeftover(const std::filesystem::path& path, std::string_view fileName) {
    return IsMarkedFileName(fileName, ReplacementFilePrefix(path.filename().string()));
}

int RemoveReplacementLeftovers(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::directory_iterator it(path.parent_path().empty() ? "." : path.parent_path(),
                                           ec);
    int removed = 0;
    // An unreadable folder or an iteration error ends the loop quietly and returns the count so
    // far; a missing folder gives 0.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        // Only regular files with the marked name are removed. is_regular_file follows links, so
        // links are checked separately and never deleted.
        if (!IsReplacementLeftover(path, name) || !it->is_regular_file(statError) ||
            it->is_symlink(statError))
            continue;
        if (std::filesystem::remove(it->path(), statError)) ++removed;
    }
    return removed;
}

}  // namespace quillory::common
