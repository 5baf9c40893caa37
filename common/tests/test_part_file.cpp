#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "common/part_file.h"

using namespace quillory::common;

TEST(PartFile, PrefixFitsAFileNameAndKeepsCharactersWhole) {
    EXPECT_EQ(PartFilePrefix("a.jpg"), ".a.jpg.part-");
    const std::string longName =
        std::string(240, 'x') + "\xE6\x9D\xB1\xE6\x9D\xB1.png";  // 250 bytes
    const std::string prefix = PartFilePrefix(longName);
    EXPECT_LE(prefix.size() + kPartRandomLength, kFileNameMaxBytes);
    EXPECT_EQ(prefix, "." + std::string(240, 'x') +
                          ".part-");  // the character that did not fit is left out whole
}

TEST(PartFile, RecognisesOnlyNamesOfItsOwnMaking) {
    struct Case {
        std::string fileName;
        bool made;
        std::string name;
    };
    const Case cases[] = {
        {".a.jpg.part-k3x9q0", true, "a.jpg"},
        {".Foto Straße.JPG.part-000000", true, "Foto Straße.JPG"},
        {".a.jpg.part-K3X9Q0", false, ""},   // capitals are never drawn
        {".a.jpg.part-k3x9q", false, ""},    // five letters
        {".a.jpg.part-k3x9q0z", false, ""},  // seven
        {"a.jpg.part-k3x9q0", false, ""},    // no leading dot
        {"..part-k3x9q0", false, ""},        // no name
        {".a.jpg.prt-k3x9q0", false, ""},
        {".bashrc", false, ""},
        {".config.part", false, ""},
        {"profile.cfg.Ab12Cd", false, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = ParsePartFileName(c.fileName);
        EXPECT_EQ(parsed.has_value(), c.made) << c.fileName;
        if (parsed && c.made) {
            EXPECT_EQ(parsed->name, c.name);
            EXPECT_FALSE(parsed->mayBeShortened);
        }
    }
    const std::string longName(300, 'n');
    const std::string made = PartFilePrefix(longName) + "abc123";
    const auto parsed = ParsePartFileName(made);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->mayBeShortened);
    EXPECT_TRUE(longName.starts_with(parsed->name));
}

TEST(PartFile, CreatesANewFileBesideTheTargetThatItRecognises) {
    char pattern[] = "/tmp/part-file-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    std::string first, second;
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
    EXPECT_EQ(CreatePartFile(folder / "missing" / "a.jpg", first), -1);
    std::filesystem::remove_all(folder);
}
