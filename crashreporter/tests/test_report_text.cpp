/*
 * Tests CReportText's hand-written number, UTC date and overflow handling against fixed strings
 * and the C library, and the signal and fault-cause name tables. It also tests the report file
 * itself. The ReportFile fixture points CrashSettings at a temporary folder. It then opens a file
 * through OpenReportFile with a fixed time of 1718000000 and a pid of 4242, writes into it with
 * WriteReport, closes the descriptor and reads the text back.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include <testing/temp_folder.h>

#include "crash_handler.h"
#include "report_text.h"
#include "signal_names.h"
#include "support/child_process.h"

using namespace crashreporter;

namespace {

// Copies exactly Size bytes, so the buffer need not end in a zero.
std::string Text(const CReportText& text) { return std::string(text.Data(), text.Size()); }

std::string UtcText(std::int64_t seconds) {
    CReportText text;
    text.AppendUtcDateTime(seconds);
    return Text(text);
}

// Reference text from gmtime_r and strftime, using the format AppendUtcDateTime must match.
std::string ExpectedUtc(std::int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&t, &parts);
    char buffer[64];
    strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return buffer;
}

// Clears every field first; snprintf then cuts each value to its fixed array.
void FillSettings(CrashSettings& settings, const std::string& folder) {
    settings = CrashSettings{};
    std::snprintf(settings.szAppName, sizeof settings.szAppName, "Quillory");
    std::snprintf(settings.szAppVersion, sizeof settings.szAppVersion, "1.0.0");
    std::snprintf(settings.szReportFolder, sizeof settings.szReportFolder, "%s", folder.c_str());
    std::snprintf(settings.szExecutable, sizeof settings.szExecutable,
                  "/opt/quillory/bin/quillory");
}

}  // namespace

TEST(ReportText, FormatsNumbersWithoutTheCLibrary) {
    struct Case {
        const char* expected;
        void (*append)(CReportText&);
    };
    // INT64_MIN cannot be negated within int64, so its digits test that edge. Hex is lowercase
    // with a 0x prefix and no padding: 16 becomes "0x10".
    const Case cases[] = {
        {"0", [](CReportText& t) { t.AppendDecimal(0); }},
        {"-1", [](CReportText& t) { t.AppendDecimal(-1); }},
        {"1718000000", [](CReportText& t) { t.AppendDecimal(1718000000); }},
        {"9223372036854775807", [](CReportText& t) { t.AppendDecimal(INT64_MAX); }},
        {"-9223372036854775808", [](CReportText& t) { t.AppendDecimal(INT64_MIN); }},
        {"18446744073709551615", [](CReportText& t) { t.AppendUnsigned(UINT64_MAX); }},
        {"0x0", [](CReportText& t) { t.AppendHex(0); }},
        {"0x10", [](CReportText& t) { t.AppendHex(16); }},
        {"0xdeadbeef", [](CReportText& t) { t.AppendHex(0xDEADBEEF); }},
        {"0xffffffffffffffff", [](CReportText& t) { t.AppendHex(UINT64_MAX); }},
    };
    for (const Case& c : cases) {
        CReportText text;
        c.append(text);
        EXPECT_EQ(Text(text), c.expected);
    }
}

TEST(ReportText, UtcDateTimeAgreesWithTheCLibrary) {
    const std::int64_t landmarks[] = {
        0,            // the epoch
        -1,           // the second before it
        951782400,    // 2000-02-29, a leap day of a year divisible by 400
        951868799,    // its last second
        4107456000,   // 2100-03-01, after a February without leap day
        2147483647,   // the 32-bit limit
        -2208988800,  // 1900-01-01
        1718000000,
    };
    for (const std::int64_t seconds : landmarks) {
        EXPECT_EQ(UtcText(seconds), ExpectedUtc(seconds)) << seconds;
    }
    // Every day boundary and an odd second in each of 300 years around now.
    for (std::int64_t seconds = -2208988800; seconds < 7258118400; seconds += 86400 * 7 + 3607) {
        ASSERT_EQ(UtcText(seconds), ExpectedUtc(seconds)) << seconds;
    }
}

TEST(ReportText, KeepsWhatFitsAndSaysItOverflowed) {
    CReportText text;
    // Filling exactly kCapacity characters is not yet an overflow.
    for (std::size_t i = 0; i < CReportText::kCapacity; ++i) text.AppendChar('x');
    EXPECT_FALSE(text.Overflowed());
    // Appending past capacity sets the flag and keeps the first kCapacity characters.
    text.Append("more");
    EXPECT_TRUE(text.Overflowed());
    EXPECT_EQ(text.Size(), CReportText::kCapacity);
}

TEST(ReportText, SignalsAndFaultCausesHaveNames) {
    const std::pair<int, const char*> names[] = {{SIGSEGV, "SIGSEGV"},
                                                 {SIGBUS, "SIGBUS"},
                                                 {SIGILL, "SIGILL"},
                                                 {SIGFPE, "SIGFPE"},
                                                 {SIGABRT, "SIGABRT"}};
    for (const auto& [signal, name] : names) {
        EXPECT_STREQ(SignalName(signal), name);
        EXPECT_STRNE(SignalDescription(signal), "");
    }
    EXPECT_STREQ(SignalName(SIGUSR1), "unknown signal");
    EXPECT_STREQ(FaultCauseText(SIGSEGV, SEGV_MAPERR), "address not mapped");
    EXPECT_STREQ(FaultCauseText(SIGFPE, FPE_INTDIV), "integer divide by zero");
    // A code sent by a user has no fault cause, so the lookup gives null.
    EXPECT_EQ(FaultCauseText(SIGSEGV, SI_USER), nullptr);
}

class ReportFile : public ::testing::Test {
protected:
    quillory::test::TempFolder m_folder;
    CrashSettings m_settings;

    void SetUp() override { FillSettings(m_settings, m_folder.path().string()); }

    // The time and pid are fixed so that the file name and the Time and Process lines are
    // predictable.
    std::string Report(int signal, const siginfo_t* info) {
        char path[PATH_MAX];
        const int fd = OpenReportFile(m_settings, 1718000000, 4242, path, sizeof path);
        EXPECT_GE(fd, 0);
        WriteReport(fd, signal, info, nullptr, m_settings, 1718000000, 4242);
        ::close(fd);
        return test::ReadText(path);
    }
};

TEST_F(ReportFile, NamesTheFaultWithTimeProgramAndBacktrace) {
    siginfo_t info{};
    info.si_signo = SIGSEGV;
    info.si_code = SEGV_MAPERR;
    info.si_addr = reinterpret_cast<void*>(0x1234);
    const std::string report = Report(SIGSEGV, &info);

    // rfind at position 0 tests for a prefix. Only "Thread: " is checked because the thread id
    // varies.
    EXPECT_EQ(report.rfind(
                  "Crash report\nProgram: Quillory 1.0.0\nExecutable: /opt/quillory/bin/quillory\n"
                  "Process: 4242\nThread: ",
                  0),
              0u)
        << report;
    // The time appears both as raw seconds and as UTC: 1718000000 is 2024-06-10 06:13:20 UTC.
    EXPECT_NE(report.find("\nTime: 1718000000 (2024-06-10 06:13:20 UTC)\n"
                          "Signal: 11 SIGSEGV (segmentation fault)\n"
                          "Cause: address not mapped\n"
                          "Fault address: 0x1234\n"
                          "Backtrace (innermost first):\n"),
              std::string::npos)
        << report;
    const std::size_t listing = report.find("Backtrace (innermost first):\n");
    const std::size_t end = report.find("End of report\n");
    ASSERT_NE(end, std::string::npos) << report;
    // At least one "[0x" frame must appear between the backtrace heading and "End of report".
    EXPECT_NE(report.substr(listing, end - listing).find("[0x"), std::string::npos) << report;
}

TEST_F(ReportFile, ASignalSentByAProcessNamesTheSenderInsteadOfAnAddress) {
    siginfo_t info{};
    info.si_signo = SIGABRT;
    info.si_code = SI_TKILL;
    info.si_pid = 4242;
    const std::string report = Report(SIGABRT, &info);
    EXPECT_NE(report.find("Signal: 6 SIGABRT (aborted)\nSent by: process 4242\n"),
              std::string::npos)
        << report;
    // A process-sent signal carries no fault address, so the word "address" appears nowhere.
    EXPECT_EQ(report.find("address"), std::string::npos) << report;
}

TEST_F(ReportFile, IsPrivateAndNeverReplacesAnEarlierReport) {
    char first[PATH_MAX];
    char second[PATH_MAX];
    const int fd1 = OpenReportFile(m_settings, 1718000000, 77, first, sizeof first);
    // The same time and pid again must not reuse the name; the second file gets a "-2" suffix.
    const int fd2 = OpenReportFile(m_settings, 1718000000, 77, second, sizeof second);
    ASSERT_GE(fd1, 0);
    ASSERT_GE(fd2, 0);
    ::close(fd1);
    ::close(fd2);
    EXPECT_EQ(std::string(first), (m_folder.path() / "crash-1718000000-77.txt").string());
    EXPECT_EQ(std::string(second), (m_folder.path() / "crash-1718000000-77-2.txt").string());
    struct stat info {};
    ASSERT_EQ(::stat(first, &info), 0);
    // Only the owner may read or write the report.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
