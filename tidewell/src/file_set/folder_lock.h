// An account folder held by one pass at a time, across processes: the program and
// quillory-sync must never run passes on one folder at once.
#pragma once

#include <string>

namespace tidewell {

class CFolderLock {
public:
    // In the account folder, beside "profile.cfg": never in Data, so the listing and the
    // cleaner of temporary files never meet it. It exists only while a pass holds it.
    static constexpr const char* kFileName = ".quillory-pass.lock";

    enum class Result { Held, Busy, Failed };

    CFolderLock() = default;
    ~CFolderLock() { Release(); }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the folder without waiting. The kernel's flock ends with its holder, so a
    // killed process leaves nothing behind that could be mistaken for a holder.
    Result TryLock(const std::u16string& folder);
    void Release();
    // Whether another holder has the folder now, without making the lock file.
    static bool IsHeldElsewhere(const std::u16string& folder);
    bool Held() const { return m_fd >= 0; }
    // Why the latest TryLock failed (Failed), in words.
    const std::string& Error() const { return m_strError; }

private:
    int m_fd = -1;
    std::string m_strPath;
    std::string m_strError;
};

}  // namespace tidewell
