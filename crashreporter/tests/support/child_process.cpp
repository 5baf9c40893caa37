/*
 * Test helpers: RunInChild forks, runs the callable in the child with core files disabled and
 * exits with its result, while the parent polls until the child ends or a deadline passes. The
 * other helpers put a wait status into words, build an install record pointing at its own strings,
 * and list or read the files a crashed child left.
 */
#include "support/child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

namespace crashreporter::test {

int RunInChild(const std::function<int()>& fn, int nTimeoutSeconds) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::_exit(fn());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nTimeoutSeconds);
    int status = 0;
    // Polls with WNOHANG in 5 ms steps so the deadline can be checked between waits.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

std::string DescribeStatus(int nStatus) {
    if (WIFSIGNALED(nStatus)) return "signal " + std::to_string(WTERMSIG(nStatus));
    if (WIFEXITED(nStatus)) return "exit " + std::to_string(WEXITSTATUS(nStatus));
    return "status " + std::to_string(nStatus);
}

InstallRecord::InstallRecord(std::u16string strReportFolder)
    : m_strFolder(std::move(strReportFolder)),
      m_strLangFile(u"/nonexistent/UI/crashrpt_lang_ZH-CN.ini") {
    m_info.cb = sizeof m_info;
    m_info.pszAppName = u"Quillory";
    m_info.pszAppVersion = u"1.0.0";
    m_info.dwFlags = 0x89FFF;
    // These point into the record's own strings, which is why copying is deleted and the record
    // must outlive any install that uses it.
    m_info.pszErrorReportSaveDir = m_strFolder.c_str();
    m_info.pszLangFilePath = m_strLangFile.c_str();
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code overload makes a missing folder give an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        files.push_back(entry.path());
    return files;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace crashreporter::test
