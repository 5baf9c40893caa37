/*
 * Handles fatal signals by writing a text crash report and then letting the signal end the
 * process. ActivateCrashHandler prepares an alternate signal stack with a guard page, loads the
 * unwinder in advance, publishes the settings and installs OnFatalSignal for each fatal signal.
 * Settings live in two slots: the caller fills the one SpareSettings returns and passes it in,
 * while a running handler keeps reading the active slot. The first thread to claim
 * g_reportingThread opens a fresh report file and writes the report. It then prints a note to
 * standard error and dies by the signal.
 */
#include "crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "report_text.h"
#include "signal_names.h"

namespace crashreporter {

namespace {

constexpr int kMaxFrames = 64;
// About five seconds in all.
constexpr int kOtherThreadWaitTicks = 100;  // of 50 ms each
// The handler runs on this stack, so it can still work when the thread's own stack is exhausted.
constexpr std::size_t kAltStackBytes = 256 * 1024;

// The active slot and the spare; see SpareSettings.
CrashSettings g_settings[2];
std::atomic<const CrashSettings*> g_pActive{nullptr};
// The thread writing the report; 0 while no fatal signal has arrived.
std::atomic<pid_t> g_reportingThread{0};
// An atomic that is not lock-free could take a lock that the interrupted code already holds.
static_assert(std::atomic<const CrashSettings*>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free,
              "the handler may only use lock-free atomics");

// Allocated once and kept for the life of the process; later activations reuse it.
void* g_pAltStack = nullptr;
std::size_t g_nAltStackBytes = 0;

void AppendSignalLine(CReportText& text, int nSignal) {
    text.Append("Signal: ");
    text.AppendDecimal(nSignal);
    text.AppendChar(' ');
    text.Append(SignalName(nSignal));
    const char* pszWords = SignalDescription(nSignal);
    // The description is left out, parentheses and all, when it is empty.
    if (*pszWords) {
        text.Append(" (");
        text.Append(pszWords);
        text.AppendChar(')');
    }
    text.AppendChar('\n');
}

void AppendOrigin(CReportText& text, int nSignal, const siginfo_t& info) {
    if (info.si_code <= 0) {
        // kill(), raise(), abort(), sigqueue(): nothing faulted.
        text.Append("Sent by: process ");
        text.AppendDecimal(info.si_pid);
        text.AppendChar('\n');
        return;
    }
    text.Append("Cause: ");
    // When this signal and code have no known text, the raw code number is written.
    if (const char* pszCause = FaultCauseText(nSignal, info.si_code)) {
        text.Append(pszCause);
    } else {
        text.Append("code ");
        text.AppendDecimal(info.si_code);
    }
    text.AppendChar('\n');
    // For these two signals si_addr is the memory address that faulted; for the others it points
    // at the faulting instruction.
    if (nSignal == SIGSEGV || nSignal == SIGBUS) {
        text.Append("Fault address: ");
    } else {
        text.Append("Instruction address: ");
    }
    text.AppendHex(reinterpret_cast<std::uintptr_t>(info.si_addr));
    text.AppendChar('\n');
}

// The frame the signal interrupted, so the listing can start there rather
// than inside the handler.
const void* InterruptedAddress(const void* pContext) {
    // Without a context, or on another architecture, the listing starts at the innermost frame.
    if (!pContext) return nullptr;
    const auto* uc = static_cast<const ucontext_t*>(pContext);
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return nullptr;
#endif
}

// Writes /crash-<time>-<pid>.txt at offset nAt, adding -<attempt> before .txt from the second
// attempt on; time 42, pid 7 and attempt 2 give /crash-42-7-2.txt. A name that is too long is cut
// so the terminator still fits: with 16 bytes and nAt 10, only 5 name bytes are kept. nAt must be
// below nPathBytes.
void AppendFileName(char* szPath, std::size_t nPathBytes, std::size_t nAt, std::int64_t nTime,
                    pid_t pid, int nAttempt) {
    CReportText name;
    name.Append("/crash-");
    name.AppendDecimal(nTime);
    name.AppendChar('-');
    name.AppendDecimal(pid);
    if (nAttempt > 1) {
        name.AppendChar('-');
        name.AppendDecimal(nAttempt);
    }
    name.Append(".txt");
    std::size_t n = name.Size();
    if (nAt + n >= nPathBytes) n = nPathBytes - nAt - 1;
    std::memcpy(szPath + nAt, name.Data(), n);
    szPath[nAt + n] = '\0';
}

// Ends the process by the signal's default action, so the parent sees the
// signal the program died of.
void DieBy(int nSignal) {
    // The signal is blocked while its handler runs, so the default action is restored and the
    // signal unblocked; raise() then ends the process at once with that signal.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(nSignal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, nSignal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(nSignal);
}

void OnFatalSignal(int nSignal, siginfo_t* pInfo, void* pContext) {
    const pid_t self = gettid();
    pid_t owner = 0;
    // On failure compare_exchange_strong stores the current owner in owner. That tells a second
    // thread apart from the reporting thread faulting again.
    if (!g_reportingThread.compare_exchange_strong(owner, self)) {
        if (owner != self) {
            // Another thread is reporting and will end the process; let it
            // finish, but not forever.
            const timespec tick{0, 50 * 1000 * 1000};
            for (int i = 0; i < kOtherThreadWaitTicks; ++i) nanosleep(&tick, nullptr);
        }
        // A fault inside the report itself ends the process at once.
        DieBy(nSignal);
        return;
    }

    // With no settings published nothing is written, but the process still dies by the signal.
    const CrashSettings* pSettings = g_pActive.load();
    if (pSettings) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const pid_t pid = getpid();
        // Static, so it takes no space on the alternate stack; only the thread that won the claim
        // reaches here.
        static char szPath[PATH_MAX];
        const int fd = OpenReportFile(*pSettings, now.tv_sec, pid, szPath, sizeof szPath);
        // Saved at once, since later calls may change errno before the note uses it.
        const int nOpenError = errno;
        if (fd >= 0) {
            WriteReport(fd, nSignal, pInfo, pContext, *pSettings, now.tv_sec, pid);
            fsync(fd);
            close(fd);
        }

        CReportText note;
        // An empty program name falls back to a generic one.
        note.Append(*pSettings->szAppName ? pSettings->szAppName : "The program");
        note.Append(" ended by ");
        note.Append(SignalName(nSignal));
        if (fd >= 0) {
            note.Append("; crash report: ");
            note.Append(szPath);
        } else {
            note.Append("; no crash report could be written into ");
            note.Append(pSettings->szReportFolder);
            note.Append(" (errno ");
            note.AppendDecimal(nOpenError);
            note.AppendChar(')');
        }
        note.AppendChar('\n');
        note.WriteTo(STDERR_FILENO);
    }
    DieBy(nSignal);
}

}  // namespace

CrashSettings& SpareSettings() {
    // Before any activation the active pointer is null, so slot 0 is returned. Once slot 0 is
    // active, slot 1 is returned, and then back again.
    return g_pActive.load() == &g_settings[0] ? g_settings[1] : g_settings[0];
}

int OpenReportFile(const CrashSettings& settings, std::int64_t nTime, pid_t pid, char* szPath,
                   std::size_t nPathBytes) {
    std::size_t nFolder = 0;
    // The folder is copied only as far as leaves one byte for the terminator, which keeps
    // AppendFileName's offset in range.
    while (settings.szReportFolder[nFolder] && nFolder + 1 < nPathBytes) {
        szPath[nFolder] = settings.szReportFolder[nFolder];
        ++nFolder;
    }
    // O_EXCL never opens an existing report. Only a name clash moves on to the next suffix; any
    // other error returns -1 with errno set, and so do nine clashes in a row.
    for (int attempt = 1; attempt <= 9; ++attempt) {
        AppendFileName(szPath, nPathBytes, nFolder, nTime, pid, attempt);
        const int fd = open(szPath, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void WriteReport(int fd, int nSignal, const siginfo_t* pInfo, const void* pContext,
                 const CrashSettings& settings, std::int64_t nTime, pid_t pid) {
    CReportText text;
    text.Append("Crash report\n");
    text.Append("Program: ");
    text.Append(settings.szAppName);
    text.AppendChar(' ');
    text.Append(settings.szAppVersion);
    text.AppendChar('\n');
    if (*settings.szExecutable) {
        text.Append("Executable: ");
        text.Append(settings.szExecutable);
        text.AppendChar('\n');
    }
    text.WriteTo(fd);

    text.Append("Process: ");
    text.AppendDecimal(pid);
    text.Append("\nThread: ");
    text.AppendDecimal(gettid());
    text.Append("\nTime: ");
    text.AppendDecimal(nTime);
    text.Append(" (");
    text.AppendUtcDateTime(nTime);
    text.Append(")\n");
    AppendSignalLine(text, nSignal);
    if (pInfo) AppendOrigin(text, nSignal, *pInfo);

    void* frames[kMaxFrames];
    const int nFrames = backtrace(frames, kMaxFrames);
    // The listing starts at the interrupted instruction when it is among the frames, hiding the
    // handler's own frames; otherwise it starts at the innermost frame.
    int nFirst = 0;
    if (const void* pInterrupted = InterruptedAddress(pContext)) {
        for (int i = 0; i < nFrames; ++i) {
            if (frames[i] == pInterrupted) {
                nFirst = i;
                break;
            }
        }
    }
    text.Append("Backtrace (innermost first):\n");
    // backtrace_symbols_fd writes straight to fd, so the heading is sent first and the end line
    // after it.
    text.WriteTo(fd);
    backtrace_symbols_fd(frames + nFirst, nFrames - nFirst, fd);
    text.Append("End of report\n");
    text.WriteTo(fd);
}

bool ActivateCrashHandler(CrashSettings& settings, std::string& strError) {
    if (!g_pAltStack) {
        const long nPage = sysconf(_SC_PAGESIZE);
        const long nMinimum = sysconf(_SC_MINSIGSTKSZ);
        // The fixed size is enlarged by the system's minimum signal stack size when sysconf
        // reports one.
        const std::size_t nBytes =
            kAltStackBytes + static_cast<std::size_t>(nMinimum > 0 ? nMinimum : 0);
        // One inaccessible page below the stack, so overrunning it faults
        // instead of corrupting what lies there.
        void* pMapping = mmap(nullptr, nBytes + nPage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pMapping == MAP_FAILED) {
            strError =
                "no memory for the crash handler's stack: " + std::system_category().message(errno);
            return false;
        }
        mprotect(pMapping, nPage, PROT_NONE);
        g_pAltStack = static_cast<char*>(pMapping) + nPage;
        g_nAltStackBytes = nBytes;
    }
    stack_t current{};
    // sigaltstack applies to the calling thread only. The stack is set there only when that thread
    // is not already using this one.
    if (sigaltstack(nullptr, &current) != 0 || current.ss_sp != g_pAltStack) {
        stack_t ours{};
        ours.ss_sp = g_pAltStack;
        ours.ss_size = g_nAltStackBytes;
        if (sigaltstack(&ours, nullptr) != 0) {
            strError = "the crash handler's stack could not be set: " +
                       std::system_category().message(errno);
            return false;
        }
    }

    // The first backtrace loads the unwinder, which allocates; a crash must
    // find it loaded.
    void* frames[2];
    backtrace(frames, 2);

    // Stored before sigaction, so a signal arriving during installation already finds these
    // settings. On a later install this switches the active slot.
    g_pActive.store(&settings);

    for (const int nSignal : kFatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        // SA_ONSTACK runs the handler on the alternate stack. SA_RESETHAND restores the default
        // action on entry, so a second signal of the same kind during the report ends the process.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        if (sigaction(nSignal, &action, nullptr) != 0) {
            strError = std::string("the handler for ") + SignalName(nSignal) +
                       " could not be set: " + std::system_category().message(errno);
            return false;
        }
        // A sanitizer runtime may keep a signal to itself and ignore the
        // call quietly (AddressSanitizer with allow_user_segv_handler=0).
        struct sigaction current {};
        if (sigaction(nSignal, nullptr, &current) != 0 || !(current.sa_flags & SA_SIGINFO) ||
            current.sa_sigaction != OnFatalSignal) {
            strError = std::string("the handler for ") + SignalName(nSignal) +
                       " was not accepted: another handler in the process keeps that signal";
            return false;
        }
    }
    return true;
}

}  // namespace crashreporter
