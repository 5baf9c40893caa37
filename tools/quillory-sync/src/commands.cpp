#include "commands.h"

#include <atomic>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <common/utf_text.h>

#include "output_text.h"
#include "print_client.h"

namespace quillory_sync {

namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnInterrupt(int) { g_stop.store(true); }

std::string ReadPassword() {
    if (const char* fromEnvironment = std::getenv("QUILLORY_PASSWORD")) return fromEnvironment;
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// "sync: STEP failed: REASON" on standard error, from the data set's own account of it.
void PrintFailure(ISyncDataSet& set, const char* fallback) {
    const char16_t* text = GetLastSyncFailure(&set);
    const std::string reason = text && *text ? FieldText(text) : std::string(fallback);
    if (!reason.empty()) std::fprintf(stderr, "sync: %s\n", reason.c_str());
}

bool HasRecord(ISyncDataSet& set, std::int64_t id) {
    return id != 0 && set.GetFileTag(id) != nullptr;
}

}  // namespace

int RunSync(ISyncDataSet& set, const Command& command) {
    const std::u16string user = quillory::common::Utf16FromUtf8(command.user);
    const std::u16string password = quillory::common::Utf16FromUtf8(ReadPassword());
    set.AttachIOManager();
    if (!set.SignIn(user.c_str(), password.c_str())) {
        PrintFailure(set, "sign-in failed: no reason was given");
        set.DetachIOManager();
        return kExitSignIn;
    }
    // Ctrl-C ends the pass after the current file, with the record saved.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    CPrintClient client(g_stop);
    const int result = set.Synchronize(&client);
    // A pass that completed may still have met a failure it goes on after (a download is
    // tried again next time); it is told, and the exit status stays that of the pass. One that
    // held downloads back for want of space has its own status: the user must act.
    PrintFailure(set, result ? "" : "pass failed: no reason was given");
    set.DetachIOManager();
    const int kind = GetLastSyncFailureKind(&set);
    if (!result) return kind == kTidewellFolderBusy ? kExitFolderBusy : kExitPass;
    return kind == kTidewellDiskFull ? kExitDiskFull : kExitOk;
}

int RunList(ISyncDataSet& set) {
    const int count = set.GetFileCount();
    for (int index = 0; index < count; ++index) {
        char16_t name[260] = {};
        unsigned capacity = 260;
        std::int64_t created = 0;
        const std::int64_t id = set.GetFileAt(index, &created, name, &capacity);
        if (!id) continue;
        const char16_t* tag = set.GetFileTag(id);
        std::printf("%" PRId64 "\t%" PRId64 "\t%s\t%s\n", id, created, FieldText(name).c_str(),
                    FieldText(tag ? tag : u"").c_str());
    }
    return kExitOk;
}

int RunStatus(ISyncDataSet& set) {
    TidewellPendingWork pending{};
    GetPendingWork(&set, &pending);
    std::vector<std::pair<std::int64_t, std::u16string>> missing;
    const int count = set.GetFileCount();
    for (int index = 0; index < count; ++index) {
        char16_t name[260] = {};
        unsigned capacity = 260;
        const std::int64_t id = set.GetFileAt(index, nullptr, name, &capacity);
        if (!id) continue;  // marked deleted: counted above
        char16_t path[260] = {};
        capacity = 260;
        std::error_code ec;
        // A path that does not fit is one the pass cannot fill either: it counts as missing.
        if (!set.GetLocalPath(name, path, &capacity) ||
            !std::filesystem::exists(quillory::common::Utf8FromUtf16(path), ec)) {
            missing.emplace_back(id, name);
        }
    }
    std::printf("records\t%d\n", count);
    std::printf("pending deletions\t%d\n", pending.nPendingDeletions);
    std::printf("pending tags\t%d\n", pending.nPendingTagUploads);
    std::printf("missing files\t%zu\n", missing.size());
    for (const auto& [id, name] : missing)
        std::printf("missing\t%" PRId64 "\t%s\n", id, FieldText(name).c_str());
    return kExitOk;
}

int RunTag(ISyncDataSet& set, const Command& command) {
    if (!HasRecord(set, command.id)) {
        std::fprintf(stderr, "quillory-sync: no record has the id %" PRId64 "\n", command.id);
        return kExitNoRecord;
    }
    set.SetFileTag(command.id, quillory::common::Utf16FromUtf8(command.text).c_str());
    return kExitOk;
}

int RunDelete(ISyncDataSet& set, const Command& command) {
    if (!HasRecord(set, command.id)) {
        std::fprintf(stderr, "quillory-sync: no record has the id %" PRId64 "\n", command.id);
        return kExitNoRecord;
    }
    set.RemoveLocalFile(command.id);
    return kExitOk;
}

}  // namespace quillory_sync
