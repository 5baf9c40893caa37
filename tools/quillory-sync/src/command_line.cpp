/*
 * Turns argv into either a Command or a UsageError. The first argument picks a verb from a fixed
 * table that also lists the options that verb requires. Every later argument must be one of those
 * options, followed by its value. Each required option must appear exactly once. "--help" or "-h"
 * in the place of a verb or an option name gives the help Command. kUsageText is the text main
 * prints for help, and after a usage error.
 */
#include "command_line.h"

#include <charconv>
#include <map>
#include <set>

namespace quillory_sync {

// The exit statuses listed here are the values of ExitStatus in commands.h, so a change to one
// must be made in both.
const char* const kUsageText =
    "Usage:\n"
    "  quillory-sync sync   --folder DIR --user ID\n"
    "  quillory-sync list   --folder DIR\n"
    "  quillory-sync status --folder DIR\n"
    "  quillory-sync tag    --folder DIR --id ID --text TEXT\n"
    "  quillory-sync delete --folder DIR --id ID\n"
    "  quillory-sync --help\n"
    "\n"
    "Keeps a local copy of the account's Quillory captures in DIR, the account folder\n"
    "(its profile.cfg and its Data folder, which hold the record and the files).\n"
    "\n"
    "  sync    signs in as ID and runs one synchronisation pass: downloads new captures,\n"
    "          removes remote files deleted here, uploads changed tags. The password is\n"
    "          taken from $QUILLORY_PASSWORD, else from the first line of standard input.\n"
    "          Prints one line per event:  added ID NAME CREATED | ready ID NAME CREATED |\n"
    "          removed ID   ('ready' follows 'added' once the file is in DIR/Data).\n"
    "  list    prints one line per record:  ID CREATED NAME TAG\n"
    "  status  tells what the next sync will do, without the network: the number of\n"
    "          records, of deletions and tags still to go to the service and of files\n"
    "          missing from DIR/Data (fetched again), then one line per missing file:\n"
    "          records N | pending deletions N | pending tags N | missing files N |\n"
    "          missing ID NAME\n"
    "  tag     sets the tag of the record with this id; the next sync uploads it.\n"
    "  delete  deletes the local copy; the next sync removes the remote file.\n"
    "\n"
    "Fields are separated by a tab; names and tags are UTF-8, control characters in\n"
    "them are written as \\xHH. CREATED is in seconds since 1970-01-01 UTC.\n"
    "\n"
    "Exit status: 0 success; 2 usage error; 3 sign-in failed (no pass run);\n"
    "4 the pass failed (listing failed, interrupted, or profile.cfg not written);\n"
    "5 no record has that id (tag, delete); 6 the pass completed but held downloads\n"
    "back: the disk is almost full (sync again once space is freed); 7 DIR or its\n"
    "profile.cfg cannot be read (status); 8 another pass (the program or another\n"
    "quillory-sync) is running in DIR: nothing was changed (sync again once it has\n"
    "ended). A failure is told on standard error as\n"
    "'sync: STEP failed: REASON', also one the pass went on after (a download that is\n"
    "tried again at the next sync); a full disk as 'sync: Disk almost full: downloads\n"
    "paused (N MB free)'.\n"
    "\n"
    "Environment: QUILLORY_CONNECT_TO=HOST:PORT and QUILLORY_CA_FILE=PEM send the\n"
    "service's connections to a local emulator; QUILLORY_DISK_RESERVE_MB=N replaces the\n"
    "200 MB of free space below which downloads pause.\n";

namespace {

// from_chars accepts a leading '-' but not '+' or whitespace, and it reports overflow as an error.
// So "-5" parses, while "+5", " 5", "12a" and "99999999999999999999" are refused. Checking ptr
// against end is what refuses a trailing part such as "a".
bool ParseId(const std::string& text, std::int64_t& id) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, id);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

std::variant<Command, UsageError> ParseCommandLine(int argc, const char* const* argv) {
    if (argc < 2) return UsageError{"no command given"};
    // Help is asked for where a command or an option name stands, never by an option's value.
    const auto isHelp = [](const std::string& arg) { return arg == "--help" || arg == "-h"; };
    const std::string verb = argv[1];
    // A bare "-h" or "--help" as the verb returns Command{}, whose action defaults to Help.
    if (isHelp(verb)) return Command{};
    // Each verb maps to its Action and to the exact set of options it needs. None is optional, so
    // the loop below refuses any option not in the set.
    static const std::map<std::string, std::pair<Action, std::set<std::string>>> kVerbs = {
        {"sync", {Action::Sync, {"--folder", "--user"}}},
        {"list", {Action::List, {"--folder"}}},
        {"status", {Action::Status, {"--folder"}}},
        {"tag", {Action::Tag, {"--folder", "--id", "--text"}}},
        {"delete", {Action::Delete, {"--folder", "--id"}}},
    };
    const auto verbIt = kVerbs.find(verb);
    if (verbIt == kVerbs.end()) return UsageError{"unknown command '" + verb + "'"};
    const auto& [action, wanted] = verbIt->second;

    std::map<std::string, std::string> values;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        // Only an option-name position is tested here. A value is skipped by the ++i below, so
        // "list --folder --help" sets the folder to "--help".
        if (isHelp(option)) return Command{};
        if (!wanted.count(option))
            return UsageError{"unexpected argument '" + option + "' for " + verb};
        // An option at the end of argv has no value to take, for example "tag --folder D --id".
        if (i + 1 >= argc) return UsageError{"missing value after " + option};
        if (values.count(option)) return UsageError{option + " given twice"};
        // The pre-increment consumes the value, so the loop resumes at the next option name.
        values[option] = argv[++i];
    }
    // Any required option that was never given is reported, in set order, e.g. "delete needs
    // --id".
    for (const auto& option : wanted) {
        if (!values.count(option)) return UsageError{verb + " needs " + option};
    }

    Command command;
    command.action = action;
    // operator[] returns an empty string for an option the verb does not take. So user, text and,
    // for unknown options, folder stay empty rather than failing.
    command.folder = values["--folder"];
    if (command.folder.empty()) return UsageError{"--folder must not be empty"};
    command.user = values["--user"];
    command.text = values["--text"];
    // The id is parsed only for verbs that declare --id. Other verbs keep id 0.
    if (wanted.count("--id") && !ParseId(values["--id"], command.id)) {
        return UsageError{"--id must be a decimal number, not '" + values["--id"] + "'"};
    }
    return command;
}

}  // namespace quillory_sync
