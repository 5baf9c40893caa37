/*
 * Tests the part-file helpers. They check how a prefix is built and cut to fit a file name, which
 * names count as the program's own, and how marked and unnamed files are created and placed. The
 * cases fix the name shapes. A part file is a leading dot, the original name, ".quillory-part-"
 * and eight lowercase letters or digits. A replacement copy is the target name, ".quillory-new-"
 * and eight such characters.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/part_file.h"
#include "testing/temp_folder.h"

using namespace quillory::common;

using quillory::test::FilesIn;
using quillory::test::ReadBytes;
using quillory::test::TempFolder;
using quillory::test::WriteBytes;

TEST(PartFile, PrefixFitsAFileNameAndKeepsCharactersWhole) {
    EXPECT_EQ(PartFilePrefix("a.jpg"), ".a.jpg.quillory-part-");
    const std::string longName =
        std::string(229, 'x') + "\xE6\x9D\xB1\xE6\x9D\xB1.png";  // 239 bytes
    const std::string prefix = PartFilePrefix(longName);
    // The prefix plus the random tail must still fit the file-name limit, so the long name part is
    // cut.
    EXPECT_LE(prefix.size() + kPartRandomLength, kFileNameMaxBytes);
    EXPECT_EQ(prefix, "." + std::string(229, 'x') +
                          ".quillory-part-");  // the character that did not fit is left out whole
}

TEST(PartFile, RecognisesOnlyNamesOfItsOwnMaking) {
    struct Case {
        std::string fileName;
        bool made;
        std::string name;
    };
    // Each row gives a file name, whether it must parse as one the program made, and the name it
    // must yield. Names a user could make by hand must be refused.
    const Case cases[] = {
        {".a.jpg.quillory-part-k3x9q0ab", true, "a.jpg"},
        {".Foto Straße.JPG.quillory-part-00000000", true, "Foto Straße.JPG"},
        {".a.jpg.quillory-part-K3X9Q0AB", false, ""},   // capitals are never drawn
        {".a.jpg.quillory-part-k3x9q0a", false, ""},    // seven letters
        {".a.jpg.quillory-part-k3x9q0abc", false, ""},  // nine
        {"a.jpg.quillory-part-k3x9q0ab", false, ""},    // no leading dot
        {"..quillory-part-k3x9q0ab", false, ""},        // no name
        {".a.jpg.part-k3x9q0", false, ""},              // a user's name of an older shape
        {".x.jpg.part-backup", false, ""},
        {".bashrc", false, ""},
        {".config.part", false, ""},
        {"profile.cfg.quillory-new-ab12cd34", false, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = ParsePartFileName(c.fileName);
        EXPECT_EQ(parsed.has_value(), c.made) << c.fileName;
        // A name of ordinary length is recovered whole, so it is never flagged as possibly
        // shortened.
        if (parsed && c.made) {
            EXPECT_EQ(parsed->name, c.name);
            EXPECT_FALSE(parsed->mayBeShortened);
        }
    }
    // A 300-byte name cannot fit, so the parsed name is only a leading part of it and is flagged
    // as such.
    const std::string longName(300, 'n');
    const std::string made = PartFilePrefix(longName) + "abc12345";
    const auto parsed = ParsePartFileName(made);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->mayBeShortened);
    EXPECT_TRUE(longName.starts_with(parsed->name));
}

TEST(PartFile, ReplacementCopiesAreRecognisedByTheirWholeMaking) {
    const std::string prefix = ReplacementFilePrefix("profile.cfg");
    EXPECT_EQ(prefix, "profile.cfg.quillory-new-");
    EXPECT_TRUE(IsMarkedFileName("profile.cfg.quillory-new-ab12cd34", prefix));
    // The rejected names include other tails, tails of seven or nine characters, capitals, a
    // trailing dot and a longer base name.
    for (const char* name :
         {"profile.cfg.backup", "profile.cfg.Ab12Cd", "profile.cfg.quillory-new-ab12cd3",
          "profile.cfg.quillory-new-ab12cd345", "profile.cfg.quillory-new-AB12CD34",
          "profile.cfg.quillory-new-ab12cd3.", "xprofile.cfg.quillory-new-ab12cd34"}) {
        EXPECT_FALSE(IsMarkedFileName(name, prefix)) << name;
    }
}

TEST(PartFile, CreatesANewFileBesideTheTargetThatItRecognises) {
    char pattern[] = "/tmp/part-file-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    std::string first, second;
    // Two files for the same target must get different names, both in the target's folder and both
    // parsing back to the target's name.
    const int fd1 = CreatePartFile(folder / "a.jpg", first);
    const int fd2 = CreatePartFile(folder / "a.jpg", second);
    ASSERT_GE(fd1, 0);
    ASSERT_GE(fd2, 0);
    ::close(fd1);
    ::close(fd2);
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        EXPECT_EQ(std::filesystem::path(path).parent_path(), folder);
        const std::string fileName = std::filesystem::path(path).filename().string();
        const auto parsed = ParsePartFileName(fileName);
        ASSERT_TRUE(parsed) << path;
        EXPECT_EQ(parsed->name, "a.jpg");
    }
    // A folder that does not exist gives -1 instead of a descriptor.
    EXPECT_EQ(CreatePartFile(folder / "missing" / "a.jpg", first), -1);
    std::filesystem::remove_all(folder);
}

// A whole unnamed file takes the target's name whatever is there; what was there stays until
// the one rename, a link is replaced and never what it points to, and no marked name is left.
TEST(PartFile, AnUnnamedFileTakesTheTargetsNameWhateverIsThere) {
    enum class Before { Nothing, File, Link };
    for (const Before before : {Before::Nothing, Before::File, Before::Link}) {
        SCOPED_TRACE(static_cast<int>(before));
        const TempFolder folder;
        // The second file is the link's destination; it is checked afterwards to show that the
        // link itself was replaced.
        const std::filesystem::path target = folder.path() / "a.jpg", aside = folder.path() / "b";
        WriteBytes(aside, "aside");
        if (before == Before::File) WriteBytes(target, "old");
        if (before == Before::Link) std::filesystem::create_symlink(aside, target);
        const std::vector<std::string> namesBefore = FilesIn(folder.path());

        // The file is created without a name, so the listing must not change until it is placed.
        const int fd = CreateUnnamedFile(folder.path());
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(::write(fd, "new", 3), 3);
        EXPECT_EQ(FilesIn(folder.path()), namesBefore);  // nothing of it is seen yet
        EXPECT_TRUE(PlaceUnnamedFile(fd, target)) << std::strerror(errno);
        ::close(fd);

        EXPECT_FALSE(std::filesystem::is_symlink(target));
        EXPECT_EQ(ReadBytes(target), "new");
        EXPECT_EQ(ReadBytes(aside), "aside");
        EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"a.jpg", "b"}));
    }
}

TEST(PartFile, AnUnnamedFileThatCannotBePlacedLeavesNothing) {
    const TempFolder folder;
    const int fd = CreateUnnamedFile(folder.path());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    errno = 0;
    // A missing folder fails with ENOENT.
    EXPECT_FALSE(PlaceUnnamedFile(fd, folder.path() / "missing" / "a.jpg"));
    EXPECT_EQ(errno, ENOENT);
    // A folder in the target's place is not replaced by a file: it stays, alone.
    std::filesystem::create_directory(folder.path() / "a.jpg");
    errno = 0;
    EXPECT_FALSE(PlaceUnnamedFile(fd, folder.path() / "a.jpg"));
    EXPECT_EQ(errno, EISDIR);
    ::close(fd);
    // After both failures the folder holds only the directory, with no leftover name.
    EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"a.jpg"});
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "a.jpg"));
}
