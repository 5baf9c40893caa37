// The fatal-signal handler and what it reads. Everything the handler touches
// is prepared at install, so a crash needs no allocation and no lock.
#pragma once

#include <sys/types.h>

#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

namespace crashreporter {

struct CrashSettings {
    static constexpr std::size_t kTextBytes = 512;
    // Leaves room for "/crash-<time>-<pid>-<n>.txt" within PATH_MAX.
    static constexpr std::size_t kFolderBytes = PATH_MAX - 64;

    char szAppName[kTextBytes];
    char szAppVersion[kTextBytes];
    char szReportFolder[kFolderBytes];  // absolute, no trailing '/'
    char szExecutable[PATH_MAX];        // may be empty
};

// The settings storage an install may fill: never the one a handler could be
// reading at that moment. Installs must not run concurrently.
CrashSettings& SpareSettings();

// Makes the settings current and installs the handlers for the fatal signals
// on an alternate stack for the calling thread. False with strError set when
// the stack or a handler cannot be set up.
bool ActivateCrashHandler(CrashSettings& settings, std::string& strError);

// Opens a new report file "crash-<time>-<pid>.txt" in the report folder (a
// numbered variant when that name is taken) and copies its path into
// szPath. Returns the descriptor, or -1 with errno set.
int OpenReportFile(const CrashSettings& settings, std::int64_t nTime, pid_t pid, char* szPath,
                   std::size_t nPathBytes);

// Writes the report's text for one signal. pContext is the handler's
// ucontext (used to start the backtrace at the faulting frame) or nullptr.
// Async-signal-safe once a backtrace has been taken in the process.
void WriteReport(int fd, int nSignal, const siginfo_t* pInfo, const void* pContext,
                 const CrashSettings& settings, std::int64_t nTime, pid_t pid);

}  // namespace crashreporter
