// Each case crashes a forked child on purpose and reads what it left behind.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crashreporter/crashreporter.h"
#include <testing/temp_folder.h>

#include "support/child_process.h"

using namespace crashreporter::test;
using quillory::test::TempFolder;

namespace {

// Faults the sanitizers must not turn into reports of their own: the
// hardware has to raise them.
__attribute__((noinline, no_sanitize("undefined"))) void WriteThroughNull() {
    volatile int* volatile pTarget = nullptr;
    *pTarget = 1;
}

volatile int g_nQuotient;

__attribute__((noinline, no_sanitize("undefined"))) void DivideByZero() {
    // Not 1 / x, which compilers turn into a comparison; kept, so the
    // division cannot be dropped as unused.
    volatile int nDividend = 7;
    volatile int nZero = 0;
    g_nQuotient = nDividend / nZero;
}

void* g_pProtectedPage = nullptr;

__attribute__((noinline)) void WriteToProtectedPage() {
    *static_cast<volatile char*>(g_pProtectedPage) = 1;
}

// Touches a mapping of an empty file: the page exists in the mapping but has
// no file behind it.
__attribute__((noinline)) void ReadPastEndOfMappedFile() {
    char path[] = "/tmp/crashreporter-bus-XXXXXX";
    const int fd = ::mkstemp(path);
    ::unlink(path);
    void* p = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    (void)*static_cast<volatile char*>(p);
}

volatile int g_nNeverReached = -1;

__attribute__((noinline)) int Recurse(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == g_nNeverReached) return 0;
    return Recurse(depth + 1) + pad[0];
}

std::u16string U16(const std::filesystem::path& path) {
    const std::string s = path.string();  // ASCII under the temp folder
    return std::u16string(s.begin(), s.end());
}

}  // namespace

// A report folder and the child that crashes into it.
class Crash : public ::testing::Test {
protected:
    TempFolder m_root;
    std::filesystem::path m_folder = m_root.path() / "Dump";
    int m_nStatus = 0;
    pid_t m_childPid = 0;
    std::time_t m_before = 0, m_after = 0;

    // The clock the handler stamps its report with: time() reads a coarser one, which may
    // still show the last second when the report already has the next.
    static std::time_t Now() {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec;
    }

    // Installs the reporter in a child, then runs the fault.
    void CrashWith(void (*fault)()) {
        m_before = Now();
        m_nStatus = RunInChild([&] {
            InstallRecord record(U16(m_folder));
            if (crInstall(&record.info()) != 0) return 90;
            crSetOption(9, 95);
            fault();
            return 91;
        });
        m_after = Now();
    }

    // The one report the child left; fails the test unless there is exactly one.
    std::string OnlyReport(std::filesystem::path* pPath = nullptr) {
        const auto files = FilesIn(m_folder);
        EXPECT_EQ(files.size(), 1u);
        if (files.size() != 1) return {};
        if (pPath) *pPath = files[0];
        return ReadText(files[0]);
    }

    void ExpectDiedOfAndReported(int signal, const char* name) {
        ASSERT_TRUE(WIFSIGNALED(m_nStatus)) << DescribeStatus(m_nStatus);
        EXPECT_EQ(WTERMSIG(m_nStatus), signal) << DescribeStatus(m_nStatus);
        std::filesystem::path path;
        const std::string report = OnlyReport(&path);
        EXPECT_NE(report.find("Program: Quillory 1.0.0\n"), std::string::npos) << report;
        EXPECT_NE(report.find("Signal: " + std::to_string(signal) + " " + name), std::string::npos)
            << report;
        EXPECT_NE(report.find("End of report\n"), std::string::npos) << report;

        // The file's name and the report carry the same moment and process.
        const std::string fileName = path.filename().string();
        const std::size_t dash = fileName.find('-', 6);
        ASSERT_TRUE(fileName.rfind("crash-", 0) == 0 && dash != std::string::npos &&
                    fileName.size() > dash + 5 && fileName.substr(fileName.size() - 4) == ".txt")
            << fileName;
        const std::string seconds = fileName.substr(6, dash - 6);
        const std::string pid = fileName.substr(dash + 1, fileName.size() - 4 - dash - 1);
        EXPECT_GE(std::stoll(seconds), m_before);
        EXPECT_LE(std::stoll(seconds), m_after);
        EXPECT_NE(report.find("\nTime: " + seconds + " ("), std::string::npos) << report;
        EXPECT_NE(report.find("\nProcess: " + pid + "\n"), std::string::npos) << report;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        EXPECT_GE(BacktraceLines(report).size(), 1u) << report;
    }

    static std::vector<std::string> BacktraceLines(const std::string& report) {
        std::vector<std::string> lines;
        const std::size_t begin = report.find("Backtrace (innermost first):\n");
        const std::size_t end = report.find("End of report\n");
        if (begin == std::string::npos || end == std::string::npos) return lines;
        std::size_t at = report.find('\n', begin) + 1;
        while (at < end) {
            const std::size_t next = report.find('\n', at);
            const std::string line = report.substr(at, next - at);
            if (line.find("[0x") != std::string::npos) lines.push_back(line);
            at = next + 1;
        }
        return lines;
    }
};

struct RealFault {
    const char* name;
    void (*fault)();
    int signal;
    const char* signalName;
    const char* detail;  // a line the report must hold
};

void PrintTo(const RealFault& fault, std::ostream* os) { *os << fault.name; }

class RealFaults : public Crash, public ::testing::WithParamInterface<RealFault> {};

TEST_P(RealFaults, AreReportedOnceAndStillEndTheProcessByTheirSignal) {
    const RealFault& c = GetParam();
    g_pProtectedPage = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    CrashWith(c.fault);
    ExpectDiedOfAndReported(c.signal, c.signalName);
    std::string detail = c.detail;
    if (detail == "<page>") {
        char text[64];
        std::snprintf(text, sizeof text, "Fault address: %p\n", g_pProtectedPage);
        detail = text;
    }
    EXPECT_NE(OnlyReport().find(detail), std::string::npos) << OnlyReport();
    ::munmap(g_pProtectedPage, 4096);
}

// In the sanitizer tree AddressSanitizer has its own SIGSEGV, SIGBUS and
// SIGFPE handlers; by default it honours the program's later sigaction, so
// the install replaces them and these run unchanged there. Run with
// ASAN_OPTIONS=allow_user_segv_handler=0 (or handle_segv=2) it keeps those
// signals, and crInstall then refuses with a text naming the signal.
INSTANTIATE_TEST_SUITE_P(
    Crash, RealFaults,
    ::testing::Values(
        RealFault{"NullWrite", WriteThroughNull, SIGSEGV, "SIGSEGV", "Fault address: 0x0\n"},
        RealFault{"ProtectedPage", WriteToProtectedPage, SIGSEGV, "SIGSEGV", "<page>"},
        RealFault{"MappedFileEnd", ReadPastEndOfMappedFile, SIGBUS, "SIGBUS",
                  "Cause: no such physical address"},
        RealFault{"Trap", [] { __builtin_trap(); }, SIGILL, "SIGILL", "Instruction address: 0x"},
        RealFault{"DivideByZero", DivideByZero, SIGFPE, "SIGFPE",
                  "Cause: integer divide by zero\n"},
        RealFault{"Abort", [] { std::abort(); }, SIGABRT, "SIGABRT", "Sent by: process "},
        RealFault{"StackOverflow", [] { Recurse(0); }, SIGSEGV, "SIGSEGV", "Fault address: 0x"}),
    [](const ::testing::TestParamInfo<RealFault>& info) { return std::string(info.param.name); });

TEST_F(Crash, TheBacktraceStartsAtTheFaultingFunction) {
    CrashWith(WriteThroughNull);
    const std::vector<std::string> lines = BacktraceLines(OnlyReport());
    ASSERT_FALSE(lines.empty());
    // The test program's frames, not the handler's in the library, come first.
    EXPECT_EQ(lines[0].find("libcrashreporter"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(program_invocation_name), std::string::npos) << lines[0];
}

TEST_F(Crash, EveryHandledSignalRaisedByTheProgramIsReported) {
    const std::pair<int, const char*> signals[] = {{SIGSEGV, "SIGSEGV"},
                                                   {SIGBUS, "SIGBUS"},
                                                   {SIGILL, "SIGILL"},
                                                   {SIGFPE, "SIGFPE"},
                                                   {SIGABRT, "SIGABRT"}};
    static int s_nSignal;
    for (const auto& [signal, name] : signals) {
        SCOPED_TRACE(name);
        s_nSignal = signal;
        CrashWith([] { raise(s_nSignal); });
        ExpectDiedOfAndReported(signal, name);
        EXPECT_NE(OnlyReport().find("Sent by: process "), std::string::npos);
        std::filesystem::remove_all(m_folder);
    }
}

TEST_F(Crash, NothingIsReportedWithoutASuccessfulInstall) {
    std::filesystem::create_directories(m_folder);
    const int notInstalled = RunInChild([] { return raise(SIGABRT); });
    EXPECT_TRUE(WIFSIGNALED(notInstalled) && WTERMSIG(notInstalled) == SIGABRT)
        << DescribeStatus(notInstalled);

    const int refused = RunInChild([&] {
        InstallRecord record(U16(m_folder));
        record.info().cb = 100;
        if (crInstall(&record.info()) == 0) return 90;
        return raise(SIGABRT);
    });
    EXPECT_TRUE(WIFSIGNALED(refused) && WTERMSIG(refused) == SIGABRT) << DescribeStatus(refused);
    EXPECT_TRUE(FilesIn(m_folder).empty());
}

TEST_F(Crash, ALaterInstallReplacesTheFolderAndARefusedOneKeepsIt) {
    const std::filesystem::path first = m_root.path() / "First";
    const std::filesystem::path second = m_root.path() / "Second";
    const int status = RunInChild([&] {
        InstallRecord one(U16(first));
        InstallRecord two(U16(second));
        if (crInstall(&one.info()) != 0 || crInstall(&two.info()) != 0) return 90;
        InstallRecord refused(U16(m_root.path() / "Third"));
        refused.info().cb = 0;
        if (crInstall(&refused.info()) == 0) return 91;
        return raise(SIGFPE);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGFPE) << DescribeStatus(status);
    EXPECT_TRUE(FilesIn(first).empty());
    EXPECT_EQ(FilesIn(second).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(m_root.path() / "Third"));
}

// Threads failing at the same moment leave one report, of the signal the
// process ended by. Each thread uses another signal: a handler installed
// with SA_RESETHAND stays in place only for the signals not yet taken.
TEST_F(Crash, ThreadsFailingTogetherLeaveOneReport) {
    static std::atomic<int> s_nReady;
    s_nReady = 0;
    CrashWith([] {
        const int signals[] = {SIGBUS, SIGILL, SIGFPE};
        std::vector<std::thread> threads;
        for (const int signal : signals) {
            threads.emplace_back([signal] {
                ++s_nReady;
                while (s_nReady < 3) {
                }
                raise(signal);
            });
        }
        for (auto& thread : threads) thread.join();
    });
    ASSERT_TRUE(WIFSIGNALED(m_nStatus)) << DescribeStatus(m_nStatus);
    const int signal = WTERMSIG(m_nStatus);
    const std::string report = OnlyReport();
    EXPECT_NE(report.find("Signal: " + std::to_string(signal) + " "), std::string::npos)
        << "ended by " << signal << "\n"
        << report;
}
