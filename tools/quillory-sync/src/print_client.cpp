/*
 * Turns the pass's callbacks into tab-separated lines on standard output: "added" and "ready" with
 * id, name and created time, and "removed" with the id. Each line is flushed as it is printed, so
 * a process reading the pipe sees each event when it happens. IsStopRequested reports the flag
 * that the interrupt handler in commands.cpp sets.
 */
#include "print_client.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "output_text.h"

namespace quillory_sync {

static void PrintFile(const char* kind, std::int64_t id, const char16_t* name,
                      std::int64_t created) {
    // A null name prints as an empty field rather than being read.
    const std::string text = FieldText(name ? std::u16string_view(name) : std::u16string_view());
    std::printf("%s\t%" PRId64 "\t%s\t%" PRId64 "\n", kind, id, text.c_str(), created);
    std::fflush(stdout);
}

int CPrintClient::OnFileAdded(std::int64_t nFileId, const char16_t* pszName,
                              std::int64_t nCreatedTime) {
    PrintFile("added", nFileId, pszName, nCreatedTime);
    return 0;
}

int CPrintClient::Reserved1(std::int64_t nFileId, const char16_t* pszName,
                            std::int64_t nCreatedTime) {
    // Reserved1 prints exactly what OnFileAdded prints, an "added" line.
    return OnFileAdded(nFileId, pszName, nCreatedTime);
}

int CPrintClient::OnFileRemoved(std::int64_t nFileId) {
    std::printf("removed\t%" PRId64 "\n", nFileId);
    std::fflush(stdout);
    return 0;
}

int CPrintClient::OnFileReady(std::int64_t nFileId, const char16_t* pszName,
                              std::int64_t nCreatedTime) {
    PrintFile("ready", nFileId, pszName, nCreatedTime);
    return 0;
}

// The flag is read on each poll, so a Ctrl-C becomes visible at the library's next check.
int CPrintClient::IsStopRequested() { return m_stop.load() ? 1 : 0; }

}  // namespace quillory_sync
