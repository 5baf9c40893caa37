/*
 * Checks ParseCommandLine against whole argument lists: each action is accepted with its options,
 * an option's value is taken literally even when it looks like a help flag, and a table of
 * unusable lists must all come back as UsageError.
 */
#include <gtest/gtest.h>

#include "command_line.h"

using namespace quillory_sync;

namespace {

// Puts a program name in front of the arguments, since ParseCommandLine is handed argc and argv as
// main receives them, where argv[0] is the program.
std::variant<Command, UsageError> Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quillory-sync");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(CommandLine, AcceptsEachCommand) {
    auto parsed = Parse({"sync", "--folder", "acct", "--user", "ann"});
    ASSERT_TRUE(std::holds_alternative<Command>(parsed));
    EXPECT_EQ(std::get<Command>(parsed).action, Action::Sync);
    EXPECT_EQ(std::get<Command>(parsed).user, "ann");

    // 5000000003 is larger than a 32-bit int can hold, so this checks that the id field is wider
    // than that; the empty --text value is accepted.
    parsed = Parse({"tag", "--id", "5000000003", "--folder", "a", "--text", ""});
    ASSERT_TRUE(std::holds_alternative<Command>(parsed));
    EXPECT_EQ(std::get<Command>(parsed).id, 5000000003);
    EXPECT_EQ(std::get<Command>(parsed).text, "");

    // A negative id such as -7 parses as a number.
    parsed = Parse({"delete", "--folder", "a", "--id", "-7"});
    ASSERT_TRUE(std::holds_alternative<Command>(parsed));
    EXPECT_EQ(std::get<Command>(parsed).id, -7);

    parsed = Parse({"status", "--folder", "acct"});
    ASSERT_TRUE(std::holds_alternative<Command>(parsed));
    EXPECT_EQ(std::get<Command>(parsed).action, Action::Status);
    EXPECT_EQ(std::get<Command>(parsed).folder, "acct");

    // --help gives Action::Help even where the rest of the line would be rejected: "list" alone
    // and an empty command both appear in the bad table below.
    EXPECT_EQ(std::get<Command>(Parse({"list", "--help"})).action, Action::Help);
    EXPECT_EQ(std::get<Command>(Parse({"--help"})).action, Action::Help);
}

TEST(CommandLine, AValueThatLooksLikeHelpIsAValue) {
    for (const char* value : {"--help", "-h"}) {
        const auto parsed = Parse({"tag", "--folder", "a", "--id", "1", "--text", value});
        ASSERT_TRUE(std::holds_alternative<Command>(parsed)) << value;
        EXPECT_EQ(std::get<Command>(parsed).action, Action::Tag) << value;
        EXPECT_EQ(std::get<Command>(parsed).text, value);
    }
    // Values that look like flags stay values for other options too.
    const auto parsed = Parse({"sync", "--folder", "-h", "--user", "--help"});
    ASSERT_TRUE(std::holds_alternative<Command>(parsed));
    EXPECT_EQ(std::get<Command>(parsed).folder, "-h");
    EXPECT_EQ(std::get<Command>(parsed).user, "--help");
}

TEST(CommandLine, RejectsWhatItCannotRun) {
    // Cases in order: nothing, an unknown verb, sync without --user, list without --folder,
    // --folder with no value, an empty folder, --folder twice, an option list does not take,
    // status without --folder, status with --id, an id with trailing characters, an id beyond the
    // 64-bit signed range, and an empty id.
    const std::vector<std::vector<const char*>> bad = {
        {},
        {"push", "--folder", "a"},
        {"sync", "--folder", "a"},
        {"list"},
        {"list", "--folder"},
        {"list", "--folder", ""},
        {"list", "--folder", "a", "--folder", "b"},
        {"list", "--folder", "a", "--user", "x"},
        {"status"},
        {"status", "--folder", "a", "--id", "1"},
        {"tag", "--folder", "a", "--id", "12x", "--text", "t"},
        {"delete", "--folder", "a", "--id", "99999999999999999999"},
        {"delete", "--folder", "a", "--id", ""},
    };
    for (const auto& args : bad) {
        // The message names only the first argument, so several failing "list" cases print the
        // same word.
        EXPECT_TRUE(std::holds_alternative<UsageError>(Parse(args)))
            << (args.empty() ? "(none)" : args[0]);
    }
}
