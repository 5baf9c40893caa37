// Runs code in a forked child (where a crash or an installed handler cannot
// touch the test runner) and reads what the reporter left behind.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "crashreporter/crashreporter.h"

namespace crashreporter::test {

// The child's wait status; the child's exit code is what fn returns. No core
// files are written. A child still running after the timeout is killed with
// SIGKILL, which no test expects.
int RunInChild(const std::function<int()>& fn, int nTimeoutSeconds = 60);

// Words for a wait status, for failure messages: "signal 11", "exit 3".
std::string DescribeStatus(int nStatus);

// An install record as the program builds it, for a given report folder.
class InstallRecord {
public:
    explicit InstallRecord(std::u16string strReportFolder);
    InstallRecord(const InstallRecord&) = delete;
    InstallRecord& operator=(const InstallRecord&) = delete;
    CrashInstallInfo& info() { return m_info; }

private:
    std::u16string m_strFolder;
    std::u16string m_strLangFile;
    CrashInstallInfo m_info{};
};

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder);
std::string ReadText(const std::filesystem::path& path);

}  // namespace crashreporter::test
