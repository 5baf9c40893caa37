/*
 * Checks the profile format and file. An id and a password are stored as UTF-16 little-endian
 * text, split by a two-byte zero. The tests cover how malformed bytes decode, how CAccountProfile
 * writes the file owner-only, how it keeps the old file when a write fails, and how it clears
 * leftover temporaries when reading and deleting.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/account_profile.h"

namespace {

// Each int is narrowed to one char, so 0xE9 stays a single byte, as in é's encoding E9 00.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A file that cannot be opened reads as "<missing>", so a comparison still fails visibly instead
// of matching empty content.
std::string ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

// The mask keeps the permission bits and drops the file type. A failed stat leaves the zeroed
// struct, which gives 0.
unsigned ModeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

}  // namespace

// Three characters take 6 bytes, the zero separator 2 and four characters 8, which makes 16 in
// all. Decoding gives both fields back.
TEST(ProfileFormat, ThreeCharacterIdAndFourCharacterPasswordMakeSixteenBytes) {
    const std::string bytes = EncodeProfile({u"bob", u"pw1é"});
    EXPECT_EQ(bytes, Bytes({'b', 0, 'o', 0, 'b', 0, 0, 0, 'p', 0, 'w', 0, '1', 0, 0xE9, 0}));
    EXPECT_EQ(DecodeProfile(bytes), (AccountCredentials{u"bob", u"pw1é"}));
}

// Decoding never fails. With no separator everything is the id. A trailing odd byte still becomes
// a character (the 'q', and the lone 'z'). A second separator ends the password, and whatever
// follows it is dropped.
TEST(ProfileFormat, ReadRules) {
    const struct {
        const char* what;
        std::string bytes;
        AccountCredentials read;
    } cases[] = {
        {"an id alone", Bytes({'a', 0, 'b', 0, 0, 0}), {u"ab", u""}},
        {"no separator", Bytes({'a', 0, 'b', 0}), {u"ab", u""}},
        {"odd length", Bytes({'a', 0, 0, 0, 'p', 0, 'q'}), {u"a", u"pq"}},
        {"empty", "", {u"", u""}},
        {"a lone byte", Bytes({'z'}), {u"z", u""}},
        {"text after the password", Bytes({'a', 0, 0, 0, 'p', 0, 0, 0, 'x', 0}), {u"a", u"p"}},
        {"beyond the basic plane", EncodeProfile({u"𝄞", u"秘密"}), {u"𝄞", u"秘密"}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeProfile(c.bytes), c.read) << c.what;
}

// root is declared first so that its folder exists when profile is built on its path.
class ProfileFile : public ::testing::Test {
protected:
    QTemporaryDir root;
    CAccountProfile profile{root.path()};
};

TEST_F(ProfileFile, WrittenOwnerOnlyAndReadBack) {
    EXPECT_FALSE(profile.Read().has_value());
    ASSERT_TRUE(profile.Write({u"ann", u"secret"}));
    EXPECT_EQ(profile.Path(), root.path() + "/Userprofile.cfg");
    EXPECT_EQ(ModeOf(profile.Path()), 0600u);
    EXPECT_EQ(profile.Read(), (AccountCredentials{u"ann", u"secret"}));
}

TEST_F(ProfileFile, AnExistingReadableFileIsTightenedWhenWritten) {
    QFile old(profile.Path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("x\0", 2);
    old.close();
    ::chmod(QFile::encodeName(profile.Path()).constData(), 0644);
    ASSERT_TRUE(profile.Write({u"ann", u"pw"}));
    EXPECT_EQ(ModeOf(profile.Path()), 0600u);
    EXPECT_EQ(profile.Read(), (AccountCredentials{u"ann", u"pw"}));
}

// With an 8-byte file-size cap, the new 60-byte profile (6 for the id, 2 for the separator, 52 for
// the password) cannot be written in full. SIGXFSZ is ignored so that the write fails with an
// error instead of ending the process. The cap is lifted before any expectation runs.
TEST_F(ProfileFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    ASSERT_TRUE(profile.Write({u"ann", u"old"}));
    const std::string before = ReadAll(profile.Path());
    // A disk that fills up mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = profile.Write({u"ann", u"a much longer new password"});
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(profile.Path()), before);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{"Userprofile.cfg"});
}

TEST_F(ProfileFile, ReadingAndLoggingOutRemoveThePasswordCopiesAKilledWriteLeft) {
    ASSERT_TRUE(profile.Write({u"ann", u"secret"}));
    // Only names ending in .quillory-new- plus exactly eight characters count as leftovers. The
    // kept files hold the same bytes, so the name alone decides, and the seven-character suffix
    // survives.
    const QStringList leftovers{"Userprofile.cfg.quillory-new-a1b2c3d4",
                                "Userprofile.cfg.quillory-new-zz9yy8xx"};
    const QStringList kept{"Userprofile.cfg.bak", "Userprofile.cfg.a1B2c3",
                           "Userprofile.cfg.backup", "Userprofile.cfg.quillory-new-a1b2c3d",
                           "notes.txt"};
    auto make = [&](const QStringList& names) {
        for (const QString& name : names) {
            QFile file(root.path() + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("ann\0secret", 10);
        }
    };
    make(leftovers);
    make(kept);
    EXPECT_EQ(profile.Read(), (AccountCredentials{u"ann", u"secret"}));
    QStringList expected = kept;
    expected << "Userprofile.cfg";
    expected.sort();
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files, QDir::Name), expected);

    make(leftovers);
    profile.Delete();
    expected.removeAll("Userprofile.cfg");
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files, QDir::Name), expected);
}

TEST_F(ProfileFile, DeleteIgnoresAMissingFile) {
    profile.Delete();
    ASSERT_TRUE(profile.Write({u"a", u"b"}));
    profile.Delete();
    EXPECT_FALSE(QFile::exists(profile.Path()));
}

TEST_F(ProfileFile, AnUnreadableProfileIsNoAccount) {
    QDir(root.path()).mkdir("Userprofile.cfg");  // a folder where the file should be
    EXPECT_FALSE(profile.Read().has_value());
}
