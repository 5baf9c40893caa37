// What the user asked quillory-sync to do.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quillory_sync {

// Help is also the default action, so a value-initialised Command asks for the usage text.
enum class Action { Sync, List, Status, Tag, Delete, Help };

struct Command {
    Action action = Action::Help;
    std::string folder;
    std::string user;
    // Stays 0 for verbs that take no --id. HasRecord treats 0 as no record.
    std::int64_t id = 0;
    std::string text;
};

struct UsageError {
    std::string message;
};

std::variant<Command, UsageError> ParseCommandLine(int argc, const char* const* argv);

extern const char* const kUsageText;

}  // namespace quillory_sync
