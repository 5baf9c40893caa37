#include "file_set/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/utf16.h"

namespace tidewell {

namespace {

std::string LockPath(const std::u16string& folder) {
    return (ToPath(folder) / CFolderLock::kFileName).string();
}

}  // namespace

CFolderLock::Result CFolderLock::TryLock(const std::u16string& folder) {
    Release();
    m_strError.clear();
    const std::string path = LockPath(folder);
    // A holder removes the file as it lets go: the file locked must still be the one the
    // name stands for, or another start would hold a lock on a file no one else can see.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_strError = "cannot open " + path + ": " + std::strerror(errno);
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return Result::Busy;
            m_strError = "cannot lock " + path + ": " + std::strerror(error);
            return Result::Failed;
        }
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_fd = fd;
            m_strPath = path;
            return Result::Held;
        }
        ::close(fd);
    }
    m_strError = "cannot lock " + path + ": it keeps being replaced";
    return Result::Failed;
}

bool CFolderLock::IsHeldElsewhere(const std::u16string& folder) {
    const int fd = ::open(LockPath(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void CFolderLock::Release() {
    if (m_fd < 0) return;
    // Removed while still held, so no one can lock the old file after this.
    ::unlink(m_strPath.c_str());
    ::close(m_fd);  // drops the flock
    m_fd = -1;
}

}  // namespace tidewell
