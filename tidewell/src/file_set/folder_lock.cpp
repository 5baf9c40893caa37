#include "file_set/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/utf16.h"

namespace tidewell {

CFolderLock::Result CFolderLock::TryLock(const std::u16string& folder) {
    Release();
    m_strError.clear();
    const std::string path = (ToPath(folder) / kFileName).string();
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
    m_fd = fd;
    return Result::Held;
}

void CFolderLock::Release() {
    if (m_fd < 0) return;
    ::close(m_fd);  // drops the flock
    m_fd = -1;
}

}  // namespace tidewell
