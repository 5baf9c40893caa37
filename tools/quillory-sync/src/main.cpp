// quillory-sync: a headless client of the synchronisation library.
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>

#include <common/utf_text.h>
#include <tidewell/tidewell.h>

#include "account_folder.h"
#include "command_line.h"
#include "commands.h"

using namespace quillory_sync;

// Returns one of the ExitStatus codes, or 1 when no data set can be made.
int main(int argc, char** argv) {
    const auto parsed = ParseCommandLine(argc, argv);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        // A usage error prints its message, then the full usage text, all on standard error.
        std::fprintf(stderr, "quillory-sync: %s\n\n%s", error->message.c_str(), kUsageText);
        return kExitUsage;
    }
    const Command& command = std::get<Command>(parsed);
    if (command.action == Action::Help) {
        std::fputs(kUsageText, stdout);
        return kExitOk;
    }

    std::error_code ec;
    // A relative --folder is resolved against the current directory, so both the library and the
    // folder checks see the same absolute path.
    const std::filesystem::path folder = std::filesystem::absolute(command.folder, ec);
    const std::u16string wideFolder = quillory::common::Utf16FromUtf8(folder.string());
    // The library sees the path as UTF-16: bytes that do not convert back would name another
    // folder.
    if (quillory::common::Utf8FromUtf16(wideFolder) != folder.string()) {
        std::fprintf(stderr, "quillory-sync: the folder path is not valid UTF-8\n");
        return kExitUsage;
    }
    // Paths of 240 UTF-16 units or more are refused. For example, 239 units passes.
    if (wideFolder.size() >= 260 - 20) {
        std::fprintf(stderr, "quillory-sync: the folder path is too long\n");
        return kExitUsage;
    }
    // Only sync creates the folder. Any error is held in ec, not thrown.
    if (command.action == Action::Sync) std::filesystem::create_directories(folder, ec);
    if (command.action == Action::Status) {
        // Status only reads: a folder that is not an account folder is told, never made one.
        const std::string problem = AccountFolderProblem(folder);
        if (!problem.empty()) {
            std::fprintf(stderr, "quillory-sync: %s\n", problem.c_str());
            return kExitFolder;
        }
    }

    ISyncDataSet* set = GetSyncDataSet(wideFolder.c_str());
    if (!set) {
        std::fprintf(stderr, "quillory-sync: out of memory\n");
        return 1;
    }
    int status = kExitOk;
    switch (command.action) {
        case Action::Sync:
            status = RunSync(*set, command);
            break;
        case Action::List:
            status = RunList(*set);
            break;
        case Action::Status:
            status = RunStatus(*set);
            break;
        case Action::Tag:
            status = RunTag(*set, command);
            break;
        case Action::Delete:
            status = RunDelete(*set, command);
            break;
        // Help returned above, so this case only completes the switch.
        case Action::Help:
            break;
    }
    set->Release();
    return status;
}
