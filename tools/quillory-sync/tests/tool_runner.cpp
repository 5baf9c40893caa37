/*
 * Runs a program as a child process for tests. Standard input is written to a file in a fresh
 * temporary directory, and the child's three standard streams are opened on files there. The
 * parent waits for the child, reads both output files back and splits standard output into lines.
 * Before the directory is deleted, the environment is built from the caller's own, minus every
 * QUILLORY_ name, plus the entries given in env.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace quillory_sync::test {

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::optional<std::string>>& env,
                   const std::string& stdinText) {
    // mkdtemp replaces the XXXXXX in this writable buffer, so each run gets its own directory.
    char dirTemplate[] = "/tmp/quillory-sync-run-XXXXXX";
    const std::string dir = ::mkdtemp(dirTemplate);
    const std::string inPath = dir + "/in", outPath = dir + "/out", errPath = dir + "/err";
    std::ofstream(inPath, std::ios::binary) << stdinText;

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Drops every inherited QUILLORY_ variable. An env entry with no value adds nothing below,
        // so the child ends up without that name only for names removed here.
        if (entry.rfind("QUILLORY_", 0) == 0) continue;
        envStrings.push_back(entry);
    }
    for (const auto& [name, value] : env) {
        if (value) envStrings.push_back(name + "=" + *value);
    }
    std::vector<char*> envp;
    // The char pointers point into envStrings and argStrings, which must stay alive and unchanged
    // until posix_spawn has run.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens these files as descriptors 0, 1 and 2 before the program starts. Output and
    // error files are truncated and private to the user.
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    ToolResult result;
    // posix_spawn does not search PATH, so program must be a path to the executable. If spawning
    // fails, status keeps its default of -1 and out and err read back empty.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        // A normal exit gives the exit code; a child killed by a signal gives 128 plus the signal
        // number, so SIGKILL (9) reports 137.
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    std::istringstream lines(result.out);
    // getline splits at '\n' and drops the ending of a final line, so "a\nb\n" gives {"a", "b"}.
    for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing.
    std::filesystem::remove_all(dir, ec);
    return result;
}

}  // namespace quillory_sync::test
