/*
 * Checks how crInstall refuses bad install records and what a successful install leaves behind.
 * Refusals run in the test process: each case builds an InstallRecord, may alter it, expects a
 * nonzero result and compares the message read back through crGetLastErrorMsg. Successful installs
 * run through RunInChild. The child reports through its exit code or the signal that ended it, and
 * the parent then inspects the report folder.
 */
#include <sys/wait.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "crashreporter/crashreporter.h"
#include <testing/temp_folder.h>

#include "support/child_process.h"

using namespace crashreporter::test;
using quillory::test::TempFolder;

namespace {

// The capacity goes to crGetLastErrorMsg while the buffer stays 256 units, so callers pass at most
// 256. The returned count must equal the length up to the first zero, which shows a terminator was
// written inside the capacity.
std::u16string LastError(int capacity = 256) {
    char16_t buffer[256];
    const int n = crGetLastErrorMsg(buffer, capacity);
    EXPECT_EQ(static_cast<std::size_t>(n), std::u16string(buffer).size());
    return buffer;
}

// Widens byte by byte, so only ASCII text converts faithfully.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string U16(const std::filesystem::path& path) { return U16(path.string()); }

}  // namespace

// Every failure here is found before anything is installed, so these run in
// the test process itself.
class InstallRefused : public ::testing::Test {
protected:
    TempFolder m_folder;

    // A regular file gives the cases a path that is a file, or that lies below a file.
    void SetUp() override { std::ofstream(m_folder.path() / "file") << "not a folder"; }
};

TEST_F(InstallRefused, SaysWhatIsWrongWithTheRecord) {
    const std::string size = std::to_string(sizeof(CrashInstallInfo));
    const std::string file = (m_folder.path() / "file").string();
    // 5000 units, far past the 4031-byte limit the expected text names.
    const std::u16string tooLong(5000, u'a');
    struct Case {
        const char* what;
        void (*change)(CrashInstallInfo&, const std::u16string&);
        std::u16string folder;
        std::u16string expected;
    };
    // change edits the record after InstallRecord has filled it in; a null change installs the
    // record as built.
    const Case cases[] = {
        {"a record of another size",
         [](CrashInstallInfo& info, const std::u16string&) { info.cb = 24; },
         U16(m_folder.path() / "Dump"), u"the install record's size is 24, expected " + U16(size)},
        {"the designed 32-bit record",
         [](CrashInstallInfo& info, const std::u16string&) { info.cb = 100; },
         U16(m_folder.path() / "Dump"), u"the install record's size is 100, expected " + U16(size)},
        {"no report folder",
         [](CrashInstallInfo& info, const std::u16string&) {
             info.pszErrorReportSaveDir = nullptr;
         },
         U16(m_folder.path() / "Dump"), u"the install record names no report folder"},
        {"an empty report folder", nullptr, u"", u"the install record names no report folder"},
        {"a folder below a file", nullptr, U16(file + "/Dump/"),
         u"the report folder \"" + U16(file) + u"/Dump\" could not be created: Not a directory"},
        {"a file as the folder", nullptr, U16(file),
         u"the report folder \"" + U16(file) + u"\" is not a folder"},
        {"a path longer than a path may be", nullptr, u"/tmp/" + tooLong,
         u"the report folder's path is longer than 4031 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallRecord record(c.folder);
        if (c.change) c.change(record.info(), c.folder);
        EXPECT_NE(crInstall(&record.info()), 0);
        EXPECT_EQ(LastError(), c.expected);
    }
    // A null record gets its own message rather than a crash.
    EXPECT_NE(crInstall(nullptr), 0);
    EXPECT_EQ(LastError(), u"no install record was given");
    // None of the refused installs created the Dump folder.
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "Dump"));
}

TEST_F(InstallRefused, LastErrorTextIsCutToTheBufferWithoutSplittingACharacter) {
    // The folder's last character needs a surrogate pair in UTF-16.
    const std::u16string folder = U16(m_folder.path() / "file") + u"/\U0001F600";
    InstallRecord record(folder);
    ASSERT_NE(crInstall(&record.info()), 0);
    const std::u16string full = LastError();
    EXPECT_EQ(full, u"the report folder \"" + folder + u"\" could not be created: Not a directory");

    const std::size_t pair = full.find(u"\U0001F600");
    ASSERT_NE(pair, std::u16string::npos);
    // The capacity counts the terminator (capacity 1 yields ""). So pair + 2 leaves room for pair
    // + 1 units, one unit of the pair, and the whole pair is dropped. pair + 3 fits both units.
    EXPECT_EQ(LastError(static_cast<int>(pair) + 2), full.substr(0, pair))
        << "a cut inside the pair drops it whole";
    EXPECT_EQ(LastError(static_cast<int>(pair) + 3), full.substr(0, pair + 2));
    EXPECT_EQ(LastError(1), u"");

    // A zero capacity or a null buffer returns 0 and writes nothing.
    char16_t untouched[2] = {u'x', u'y'};
    EXPECT_EQ(crGetLastErrorMsg(untouched, 0), 0);
    EXPECT_EQ(crGetLastErrorMsg(nullptr, 256), 0);
    EXPECT_EQ(untouched[0], u'x');
}

// A successful install sets handlers, so it runs in a child; the child's exit
// code carries the result back.
TEST(Install, CreatesTheReportFolderWithItsParentsAndClearsTheLastError) {
    TempFolder root;
    const std::filesystem::path folder = root.path() / "Documents" / "Quillory" / "Dump";
    const int status = RunInChild([&] {
        InstallRecord bad(U16(folder));
        // A refused install first sets an error text, so the check for return 2 proves that
        // success clears it.
        bad.info().cb = 8;
        crInstall(&bad.info());
        InstallRecord record(U16(folder));  // names a language file that does not exist
        if (crInstall(&record.info()) != 0) return 1;
        if (!LastError().empty()) return 2;
        // Options must be accepted once an install has succeeded.
        if (crSetOption(9, 95) != 0) return 3;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << DescribeStatus(status);
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: refused, 2: an error text after success, 3: option refused";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Installing creates the folder but writes no report into it.
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST(Install, ARelativeFolderIsKeptAsTheAbsoluteFolderItNamedAtInstall) {
    TempFolder root;
    const int status = RunInChild([&] {
        std::filesystem::current_path(root.path());
        InstallRecord record(u"Quillory/Dump");
        if (crInstall(&record.info()) != 0) return 1;
        // Moving to "/" after the install would send a relative path elsewhere, so a report under
        // root proves the folder was resolved at install.
        std::filesystem::current_path("/");
        raise(SIGABRT);
        return 0;
    });
    // The process must still end by the signal after the handler writes its report.
    ASSERT_TRUE(WIFSIGNALED(status)) << DescribeStatus(status);
    EXPECT_EQ(FilesIn(root.path() / "Quillory" / "Dump").size(), 1u);
}
