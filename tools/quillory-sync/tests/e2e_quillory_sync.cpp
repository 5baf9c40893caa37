// quillory-sync against quillory-cloud over real TLS on loopback.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <cloud_emulator/loopback.h>

#include "tool_runner.h"

using namespace quillory_sync::test;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* kUser = "ann@example";
constexpr const char* kPassword = "correct horse";

// Reads the whole file as raw bytes; if the path cannot be opened the stream yields nothing, so
// callers get an empty string rather than an exception and content comparisons simply fail.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets a fresh temporary root with the account folder path beneath it, and its own
// loopback emulator holding one account; the program under test runs as a child process against
// that emulator.
class QuillorySyncE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable char array
        // rather than a string literal.
        char pattern[] = "/tmp/quillory-sync-e2e-XXXXXX";
        root = ::mkdtemp(pattern);
        // The account folder itself is not created here: the first sync makes it, and tests that
        // need Data beforehand create it themselves.
        account = root / "account";
        // The loopback member is already constructed by now; SetUp only checks that it started and
        // reports its error text if not.
        ASSERT_TRUE(loopback.Started()) << loopback.Error();
        // The same user and password are used by Seed and by Run's default, so seeded files are
        // the ones the program sees after signing in.
        ASSERT_TRUE(cloud.AddAccount(kUser, kPassword));
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(root, ec);
    }

    // Builds the child's environment from the loopback's variables, then sets the password; the
    // standard-input test passes std::nullopt here and supplies the password as input instead.
    std::map<std::string, std::optional<std::string>> Env(
        std::optional<std::string> password) const {
        std::map<std::string, std::optional<std::string>> env;
        // Copied first, so that per-row overrides applied later by AFailureSaysWhy replace these
        // values.
        for (const auto& [name, value] : loopback.Environment()) env[name] = value;
        // Set after the loopback's variables, so this value wins over any same-named entry from
        // them.
        env["QUILLORY_PASSWORD"] = std::move(password);
        return env;
    }
    // The default password is the correct one, so only tests about sign-in pass another; input
    // becomes the child's standard input.
    ToolResult Run(const std::vector<std::string>& args,
                   std::optional<std::string> password = kPassword, const std::string& input = "") {
        return RunTool(QUILLORY_SYNC_EXE, args, Env(std::move(password)), input);
    }
    ToolResult Sync(std::optional<std::string> password = kPassword) {
        return Run({"sync", "--folder", account.string(), "--user", kUser}, std::move(password));
    }
    ToolResult List() { return Run({"list", "--folder", account.string()}); }
    // Adds a file to the emulator for the test user and returns the id the emulator assigns; tests
    // compare that id with the program's output. The default created time matches the default in
    // Added and Ready.
    std::int64_t Seed(const std::string& name, const std::string& bytes,
                      std::int64_t created = 1700000000) {
        QuilloryCloud::SeedFile file;
        file.name = name;
        file.bytes = bytes;
        file.createdTime = QuilloryCloud::FormatCreatedTime(created);
        return cloud.AddFile(kUser, file);
    }
    // The stat result is not checked: for a missing profile.cfg the zeroed struct gives inode 0.
    // An unchanged inode between two calls shows the file was not replaced by a new one.
    ino_t ProfileInode() const {
        struct stat st {};
        ::stat((account / "profile.cfg").c_str(), &st);
        return st.st_ino;
    }
    // The record's bytes as stored in profile.cfg.
    std::string SavedRecord(std::int64_t id) const {
        const std::string bytes = ReadFile(account / "profile.cfg");
        // Walks profile.cfg in fixed 1072-byte records; a trailing partial record is skipped
        // because the loop needs a full record. For example, a 2144-byte file is checked at
        // offsets 0 and 1072 only.
        for (std::size_t at = 0; at + 1072 <= bytes.size(); at += 1072) {
            std::int64_t fileId = 0;
            // The id is read as 8 bytes in host byte order from offset 1056 of the record; memcpy
            // avoids an unaligned 64-bit read.
            std::memcpy(&fileId, bytes.data() + at + 1056, 8);
            if (fileId == id) return bytes.substr(at, 1072);
        }
        // No record carries this id.
        return {};
    }

    // Temporary directory made by SetUp and removed with everything under it by TearDown.
    fs::path root;
    fs::path account;
    // The program runs as a child: its variables go to it, not to this process.
    QuilloryCloud::Loopback loopback{{}, false};
    // Bound to the loopback's emulator; declared after loopback, so member order guarantees the
    // loopback exists when this reference is bound.
    QuilloryCloud::Emulator& cloud = loopback.Service();
};

// Builds the tab-separated line the program prints for a new capture: word, id, name, created
// seconds. Added(7, "a.txt") gives "added\t7\ta.txt\t1700000000".
std::string Added(std::int64_t id, const std::string& name, std::int64_t created = 1700000000) {
    return "added\t" + std::to_string(id) + "\t" + name + "\t" + std::to_string(created);
}
// Same layout as Added; the program prints this once the capture's file is stored.
std::string Ready(std::int64_t id, const std::string& name, std::int64_t created = 1700000000) {
    return "ready\t" + std::to_string(id) + "\t" + name + "\t" + std::to_string(created);
}

}  // namespace

// Two captures are fetched and a third seeded file is left alone; a repeat sync prints nothing,
// keeps profile.cfg untouched and sends no download request.
TEST_F(QuillorySyncE2E, FirstSyncBringsTheCapturesAndASecondChangesNothing) {
    const auto note = Seed("note.txt", "hello\n", 1700000000);
    const auto photo = Seed("Foto Straße.JPG", std::string(20000, '\x7f'), 1700000060);
    // This file is expected neither in Data nor in profile.cfg, whose size below counts only two
    // records.
    Seed("drawing.bmp", "not a capture");

    ToolResult first = Sync();
    ASSERT_EQ(first.status, 0) << first.err;
    // The listing's order is the service's; each file reports added, then ready.
    ASSERT_EQ(first.lines.size(), 4u);
    const Lines photoLines{Added(photo, "Foto Straße.JPG", 1700000060),
                           Ready(photo, "Foto Straße.JPG", 1700000060)};
    const Lines noteLines{Added(note, "note.txt"), Ready(note, "note.txt")};
    // Each capture's added and ready lines must be adjacent, but which capture comes first follows
    // the service's listing, so both orders of the two pairs are accepted.
    const Lines firstPair(first.lines.begin(), first.lines.begin() + 2),
        secondPair(first.lines.begin() + 2, first.lines.end());
    EXPECT_TRUE((firstPair == photoLines && secondPair == noteLines) ||
                (firstPair == noteLines && secondPair == photoLines))
        << first.out;
    EXPECT_EQ(ReadFile(account / "Data" / "note.txt"), "hello\n");
    EXPECT_EQ(ReadFile(account / "Data" / "Foto Straße.JPG"), std::string(20000, '\x7f'));
    EXPECT_FALSE(fs::exists(account / "Data" / "drawing.bmp"));
    EXPECT_EQ(fs::file_size(account / "profile.cfg"), 2 * 1072u);

    const ToolResult listed = List();
    EXPECT_EQ(listed.status, 0);
    // Sorted because the listing order is not part of the contract; each list line is id, created
    // time, name and an empty tag field, hence the trailing tab.
    Lines sorted = listed.lines;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Lines{std::to_string(note) + "\t1700000000\tnote.txt\t",
                             std::to_string(photo) + "\t1700000060\tFoto Straße.JPG\t"}));

    const ino_t before = ProfileInode();
    // Clears the request log so the check below sees only the second pass's requests.
    cloud.ClearRequests();
    const ToolResult second = Sync();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(second.lines.empty());
    EXPECT_EQ(ProfileInode(), before);  // nothing written
    EXPECT_TRUE(cloud.Requests("/webrelay/").empty());
}

// After a capture is removed on the service, the next sync prints a removed line with the id only,
// keeps the downloaded file and drops the record from the listing.
TEST_F(QuillorySyncE2E, ARemoteRemovalIsReportedAndTheLocalCopyStays) {
    const auto keep = Seed("keep.txt", "k");
    const auto gone = Seed("gone.png", "g");
    ASSERT_EQ(Sync().status, 0);
    ASSERT_TRUE(cloud.RemoveEntry(kUser, gone));
    const ToolResult result = Sync();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines, (Lines{"removed\t" + std::to_string(gone)}));
    EXPECT_TRUE(fs::exists(account / "Data" / "gone.png"));
    EXPECT_EQ(List().lines, (Lines{std::to_string(keep) + "\t1700000000\tkeep.txt\t"}));
}

// delete works on the folder alone: the local file and record go at once, while the service copy
// stays until the next sync, which removes it silently and leaves profile.cfg with no records.
TEST_F(QuillorySyncE2E, DeleteRemovesTheRemoteFileAtTheNextSyncWithoutACallback) {
    const auto doomed = Seed("doomed.m4a", "audio");
    ASSERT_EQ(Sync().status, 0);
    const ToolResult deleted =
        Run({"delete", "--folder", account.string(), "--id", std::to_string(doomed)});
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_FALSE(fs::exists(account / "Data" / "doomed.m4a"));
    EXPECT_TRUE(List().lines.empty());
    EXPECT_TRUE(cloud.FindProductFile(kUser, "doomed.m4a").has_value());

    const ToolResult result = Sync();
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.lines.empty());
    EXPECT_FALSE(cloud.FindProductFile(kUser, "doomed.m4a").has_value());
    EXPECT_EQ(fs::file_size(account / "profile.cfg"), 0u);
    EXPECT_FALSE(fs::exists(account / "Data" / "doomed.m4a"));
}

// tag stores the text locally and raises the byte at offset 1040 of the record; the next sync
// sends exactly one attribute update and no download, clears that byte, and a further sync sends
// nothing.
TEST_F(QuillorySyncE2E, ATagTravelsAsOneAttributeUpdate) {
    const auto clip = Seed("clip.aac", "aac");
    ASSERT_EQ(Sync().status, 0);
    // Mixes several scripts and an emoji so the multi-byte text must survive storage, upload and
    // the emulator's DecodeTag unchanged.
    const std::string title = "Grüße aus 東京 — 🎙";
    const ToolResult tagged =
        Run({"tag", "--folder", account.string(), "--id", std::to_string(clip), "--text", title});
    EXPECT_EQ(tagged.status, 0) << tagged.err;
    EXPECT_EQ(SavedRecord(clip)[1040], 1);

    cloud.ClearRequests();
    const ToolResult result = Sync();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(cloud.Requests("/file/updateattribute/").size(), 1u);
    EXPECT_TRUE(cloud.Requests("/webrelay/").empty());
    const auto entry = cloud.FindEntry(kUser, clip);
    ASSERT_TRUE(entry && entry->attribute);
    EXPECT_EQ(QuilloryCloud::Emulator::DecodeTag(*entry->attribute), title);
    EXPECT_EQ(SavedRecord(clip)[1040], 0);
    EXPECT_EQ(List().lines, (Lines{std::to_string(clip) + "\t1700000000\tclip.aac\t" + title}));

    cloud.ClearRequests();
    EXPECT_EQ(Sync().status, 0);
    EXPECT_TRUE(cloud.Requests("/file/updateattribute/").empty());  // uploaded once
}

// An update whose reply was cut took effect: the next pass sees the tag listed and does not
// send it again.
TEST_F(QuillorySyncE2E, ATagWhoseReplyWasCutReachesTheServiceOnce) {
    const auto clip = Seed("clip.aac", "aac");
    ASSERT_EQ(Sync().status, 0);
    ASSERT_EQ(
        Run({"tag", "--folder", account.string(), "--id", std::to_string(clip), "--text", "Titel"})
            .status,
        0);
    // The attribute-update reply is cut after 10 bytes, so the update reaches the service but the
    // program never gets a complete answer.
    QuilloryCloud::Fault cut;
    cut.kind = QuilloryCloud::FaultKind::CutBody;
    cut.pathPrefix = "/file/updateattribute/";
    cut.cutAfterBytes = 10;
    const int fault = cloud.AddFault(cut);
    // Not cleared again before the clean pass, so the single request counted below is the cut one:
    // the clean pass itself sent no update.
    cloud.ClearRequests();
    const ToolResult cutPass = Sync();
    // A failed tag upload is told on standard error but does not fail the pass.
    EXPECT_EQ(cutPass.status, 0) << cutPass.err;
    EXPECT_EQ(cloud.FaultHits(fault), 1);
    EXPECT_TRUE(cutPass.err.starts_with("sync: tag upload of clip.aac failed: ")) << cutPass.err;
    EXPECT_EQ(SavedRecord(clip)[1040], 1);  // not known to have arrived

    const ToolResult clean = Sync();
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
    EXPECT_TRUE(clean.lines.empty());
    EXPECT_EQ(cloud.Requests("/file/updateattribute/").size(), 1u);
    const auto entry = cloud.FindEntry(kUser, clip);
    ASSERT_TRUE(entry && entry->attribute);
    EXPECT_EQ(QuilloryCloud::Emulator::DecodeTag(*entry->attribute), "Titel");
    EXPECT_EQ(SavedRecord(clip)[1040], 0);
    EXPECT_EQ(List().lines, (Lines{std::to_string(clip) + "\t1700000000\tclip.aac\tTitel"}));
}

// A download answered with HTTP 200 and a body that is not the file stores nothing; the next
// pass fetches the file.
TEST_F(QuillorySyncE2E, ADownloadThatIsNotTheFileIsFetchedAgain) {
    using QuilloryCloud::FaultKind;
    // Each kind is run as its own scenario on a fresh folder; the program must report the bad
    // reply and keep nothing in Data.
    const FaultKind kinds[] = {FaultKind::Status, FaultKind::MalformedXml, FaultKind::EmptyBody};
    const std::string body(5000, 'p');
    const auto picture = Seed("pic.png", body);
    for (const FaultKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Removing the account folder makes each iteration a first sync again, while the seeded
        // capture stays on the service.
        fs::remove_all(account);
        QuilloryCloud::Fault fault;
        fault.kind = kind;
        fault.pathPrefix = "/webrelay/directdownload/";
        const int id = cloud.AddFault(fault);
        const ToolResult first = Sync();
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(cloud.FaultHits(id), 1);
        // Only added is printed: ready appears solely when the file is really stored.
        EXPECT_EQ(first.lines, (Lines{Added(picture, "pic.png")}));
        EXPECT_TRUE(
            first.err.starts_with("sync: download of pic.png failed: the reply to the "
                                  "download request is not the file: "))
            << first.err;
        // Data exists but holds no partial or wrong file under any name.
        EXPECT_TRUE(fs::is_empty(account / "Data"));

        const ToolResult second = Sync();
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(second.lines, (Lines{Added(picture, "pic.png"), Ready(picture, "pic.png")}));
        EXPECT_EQ(ReadFile(account / "Data" / "pic.png"), body);
        // With the file stored, a third pass has nothing left to do.
        EXPECT_TRUE(Sync().lines.empty());
    }
}

// A sign-in failure ends with exit status 3 before any folder request, so nothing is listed or
// downloaded.
TEST_F(QuillorySyncE2E, AWrongPasswordStopsBeforeAnyFolderRequest) {
    Seed("note.txt", "n");
    cloud.ClearRequests();
    const ToolResult result = Sync(std::string("wrong"));
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("sign-in failed"), std::string::npos);
    EXPECT_TRUE(result.lines.empty());
    EXPECT_TRUE(cloud.Requests("/folder/").empty());
    EXPECT_FALSE(fs::exists(account / "Data" / "note.txt"));
}

TEST_F(QuillorySyncE2E, ThePasswordMayComeFromStandardInput) {
    const auto note = Seed("note.txt", "n");
    // No password in the environment; the program reads it from standard input, newline included.
    const ToolResult result = Run({"sync", "--folder", account.string(), "--user", kUser},
                                  std::nullopt, std::string(kPassword) + "\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines, (Lines{Added(note, "note.txt"), Ready(note, "note.txt")}));
}

TEST_F(QuillorySyncE2E, ACutDownloadIsRecoveredByTheNextSync) {
    const std::string body(50000, 'p');
    const auto picture = Seed("big.png", body);
    QuilloryCloud::Fault cut;
    cut.kind = QuilloryCloud::FaultKind::CutBody;
    cut.pathPrefix = "/webrelay/directdownload/";
    // The download reply breaks off after 1000 of the 50000 bytes.
    cut.cutAfterBytes = 1000;
    const int fault = cloud.AddFault(cut);

    const ToolResult first = Sync();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(cloud.FaultHits(fault), 1);
    EXPECT_EQ(first.lines, (Lines{Added(picture, "big.png")}));  // never "ready" without the file
    EXPECT_TRUE(first.err.starts_with(
        "sync: download of big.png failed: the connection to web.quillory.example broke off"))
        << first.err;
    // The cut download leaves nothing under the capture's name.
    EXPECT_FALSE(fs::exists(account / "Data" / "big.png"));

    const ToolResult second = Sync();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.lines, (Lines{Added(picture, "big.png"), Ready(picture, "big.png")}));
    EXPECT_EQ(ReadFile(account / "Data" / "big.png"), body);
}

// Seeded names holding separators or dot entries are neither written anywhere nor recorded; only
// the plain name is downloaded and listed.
TEST_F(QuillorySyncE2E, TraversalNamesAreWrittenNowhere) {
    const auto good = Seed("good.txt", "g");
    for (const char* name :
         {"../escape.txt", "../../escape2.txt", "sub/inner.txt", "..", ".", "/etc/evil.txt"}) {
        Seed(name, "evil");
    }
    const ToolResult result = Sync();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines, (Lines{Added(good, "good.txt"), Ready(good, "good.txt")}));
    Lines inData;
    for (const auto& entry : fs::directory_iterator(account / "Data"))
        inData.push_back(entry.path().filename().string());
    EXPECT_EQ(inData, (Lines{"good.txt"}));
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
    EXPECT_FALSE(fs::exists(account / "escape.txt"));
    // Two levels above the account folder, where a name resolved against the account folder rather
    // than Data would land.
    EXPECT_FALSE(fs::exists(root.parent_path() / "escape2.txt"));
    EXPECT_EQ(List().lines.size(), 1u);
}

// Command-line errors end with 2, help ends with 0 and prints the exit statuses, and tag or delete
// of an id absent from the folder ends with 5.
TEST_F(QuillorySyncE2E, CommandLineErrorsHaveTheirOwnExitStatus) {
    EXPECT_EQ(Run({"sync", "--folder", account.string()}).status, 2);
    const ToolResult usage = Run({"frobnicate"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("Usage:"), std::string::npos);
    const ToolResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
    // The account folder was never synced here, so no record can match the id.
    EXPECT_EQ(Run({"tag", "--folder", account.string(), "--id", "12345", "--text", "x"}).status, 5);
    EXPECT_EQ(Run({"delete", "--folder", account.string(), "--id", "12345"}).status, 5);
}

TEST_F(QuillorySyncE2E, AFolderPathThatIsNotUtf8IsRefusedRatherThanMisread) {
    Seed("note.txt", "n");
    // The test expects this path to be refused as not UTF-8 before anything is created.
    const fs::path latin1 = root / "caf\xe9";
    const fs::path lookalike =
        root / "caf\xef\xbf\xbd";  // what a lossy conversion would make of it
    // Created so that a program that converted the path lossily would write into it, which the
    // emptiness check below would catch.
    fs::create_directories(lookalike);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sync", "--folder", latin1.string(), "--user", kUser},
          std::vector<std::string>{"list", "--folder", latin1.string()}}) {
        const ToolResult result = Run(args);
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_NE(result.err.find("UTF-8"), std::string::npos) << args[0];
    }
    EXPECT_TRUE(fs::is_empty(lookalike));
    EXPECT_FALSE(fs::exists(latin1));
}

// A listing that cannot be parsed fails the whole pass with status 4 and prints no capture lines.
TEST_F(QuillorySyncE2E, AFailedListingIsAFailedPass) {
    Seed("note.txt", "n");
    QuilloryCloud::Fault broken;
    broken.kind = QuilloryCloud::FaultKind::MalformedXml;
    broken.pathPrefix = "/folder/browse/";
    cloud.AddFault(broken);
    const ToolResult result = Sync();
    EXPECT_EQ(result.status, 4);
    EXPECT_TRUE(result.lines.empty());
}

// Each failure is told on standard error in its own words, with the designed exit status.
TEST_F(QuillorySyncE2E, AFailureSaysWhy) {
    Seed("note.txt", "n");
    // A second emulator supplies a CA file the main service's certificate does not match, and a
    // port that no longer has a listener once stopped.
    QuilloryCloud::Emulator other;
    QuilloryCloud::Options otherOptions;
    otherOptions.caOutPath = (root / "other-ca.pem").string();
    ASSERT_TRUE(other.Start(otherOptions)) << other.LastError();
    const std::uint16_t unusedPort = other.Port();
    other.Stop();  // nothing listens there any more

    // One failure scenario: environment overrides, an optional injected fault, the expected exit
    // status and the expected start of standard error.
    struct Row {
        const char* what;
        std::map<std::string, std::optional<std::string>> env;
        std::optional<QuilloryCloud::Fault> fault;
        int status;
        std::string expected;
    };
    QuilloryCloud::Fault malformed;
    malformed.kind = QuilloryCloud::FaultKind::MalformedXml;
    malformed.pathPrefix = "/folder/browse/";
    QuilloryCloud::Fault refused;
    refused.kind = QuilloryCloud::FaultKind::Status;
    refused.pathPrefix = "/folder/getmysyncfolder/";
    refused.httpStatus = 500;
    // The status text, not the HTTP status, is what the message quotes as "(status 999)".
    refused.statusText = "999";
    const Row rows[] = {
        {"untrusted certificate",
         {{"QUILLORY_CA_FILE", otherOptions.caOutPath}},
         std::nullopt,
         3,
         "sync: sign-in failed: the server's certificate is not trusted ("},
        {"nothing listens",
         {{"QUILLORY_CONNECT_TO", "127.0.0.1:" + std::to_string(unusedPort)}},
         std::nullopt,
         3,
         "sync: sign-in failed: the host api.quillory.example cannot be reached ("},
        {"wrong password",
         {{"QUILLORY_PASSWORD", "wrong"}},
         std::nullopt,
         3,
         "sync: sign-in failed: the service refused the user id or password (status 232)\n"},
        {"malformed browse reply",
         {},
         malformed,
         4,
         "sync: listing failed: the reply to the browse request is malformed (not well-formed "
         "XML)\n"},
        {"refused sync folder request",
         {},
         refused,
         4,
         "sync: listing failed: the service refused the sync folder request (status 999)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Rebuilt for each row so one row's overrides never carry into the next; the
        // wrong-password row replaces the password Env sets.
        auto env = Env(kPassword);
        for (const auto& [name, value] : row.env) env[name] = value;
        if (row.fault) cloud.AddFault(*row.fault);
        const ToolResult result = RunTool(
            QUILLORY_SYNC_EXE, {"sync", "--folder", account.string(), "--user", kUser}, env, "");
        // Cleared right after the run so a row's fault cannot affect later rows.
        cloud.ClearFaults();
        EXPECT_EQ(result.status, row.status);
        EXPECT_TRUE(result.lines.empty());
        EXPECT_TRUE(result.err.starts_with(row.expected)) << result.err;
        // Exactly one newline: each failure is told as a single line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// A download answered with HTTP 404 is told with that HTTP status; the pass still ends with 0 and
// prints only added.
TEST_F(QuillorySyncE2E, AFailedDownloadIsToldAndTheSyncStillSucceeds) {
    const auto picture = Seed("big.png", std::string(50000, 'p'));
    QuilloryCloud::Fault notFound;
    notFound.kind = QuilloryCloud::FaultKind::Status;
    notFound.pathPrefix = "/webrelay/directdownload/";
    notFound.httpStatus = 404;
    notFound.statusText = "301";
    cloud.AddFault(notFound);
    const ToolResult result = Sync();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines, (Lines{Added(picture, "big.png")}));
    EXPECT_EQ(result.err,
              "sync: download of big.png failed: the service answered HTTP 404 to the download "
              "request\n");
}

// Leftover temporary files of the program's own naming are removed by the next sync, while the
// user's hidden files and similar-looking names stay.
TEST_F(QuillorySyncE2E, LeftoversOfAKilledRunGoAndAUsersDotFilesStay) {
    const auto note = Seed("note.txt", "n");
    fs::create_directories(account / "Data");
    for (const char* name :
         {"profile.cfg.quillory-new-q1w2e3r4", "Data/.note.txt.quillory-part-a1b2c3d4",
          "Data/.gone.png.quillory-part-zzzzzzzz", "Data/.hidden",
          "Data/.notes.quillory-part-a1b2c3d4", "profile.cfg.backup", "Data/.x.jpg.part-backup"}) {
        std::ofstream(account / name) << "x";
    }
    const ToolResult result = Sync();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines, (Lines{Added(note, "note.txt"), Ready(note, "note.txt")}));
    Lines inData;
    for (const auto& entry : fs::directory_iterator(account / "Data"))
        inData.push_back(entry.path().filename().string());
    std::sort(inData.begin(), inData.end());
    // Of the seeded Data entries only the two leftovers matching the capture-name pattern are
    // gone; these three remain alongside the new capture.
    EXPECT_EQ(inData, (Lines{".hidden", ".notes.quillory-part-a1b2c3d4", ".x.jpg.part-backup",
                             "note.txt"}));
    EXPECT_FALSE(fs::exists(account / "profile.cfg.quillory-new-q1w2e3r4"));
    EXPECT_TRUE(fs::exists(account / "profile.cfg.backup"));
}

// Two captures share one name: the first handled keeps it, the other gets its id inserted before
// the extension, and the test accepts either order.
TEST_F(QuillorySyncE2E, TwoCapturesUnderOneNameKeepTheirOwnFiles) {
    const auto first = Seed("same.txt", "first");
    const auto second = Seed("same.txt", "second");
    const ToolResult result = Sync();
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.lines.size(), 4u);
    Lines names = List().lines;
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    // Whichever is handled second is named after its id; both files hold their own bytes.
    const std::string renamed = "same (" + std::to_string(second) + ").txt";
    const std::string renamedFirst = "same (" + std::to_string(first) + ").txt";
    // True when the second capture's id is in the renamed file, meaning the first kept the plain
    // name.
    const bool firstKeptTheName = fs::exists(account / "Data" / renamed);
    EXPECT_TRUE(firstKeptTheName || fs::exists(account / "Data" / renamedFirst));
    EXPECT_EQ(ReadFile(account / "Data" / "same.txt"), firstKeptTheName ? "first" : "second");
    EXPECT_EQ(ReadFile(account / "Data" / (firstKeptTheName ? renamed : renamedFirst)),
              firstKeptTheName ? "second" : "first");

    // Deletes whichever capture holds the plain name; the renamed file must stay, and after the
    // next sync the service keeps only the other capture.
    const ToolResult deleted = Run({"delete", "--folder", account.string(), "--id",
                                    std::to_string(firstKeptTheName ? first : second)});
    EXPECT_EQ(deleted.status, 0);
    EXPECT_FALSE(fs::exists(account / "Data" / "same.txt"));
    EXPECT_EQ(ReadFile(account / "Data" / (firstKeptTheName ? renamed : renamedFirst)),
              firstKeptTheName ? "second" : "first");
    EXPECT_EQ(Sync().status, 0);
    EXPECT_EQ(cloud.ProductFiles(kUser).size(), 1u);
}

// A link in Data under a capture's name is not the capture: the download replaces the link,
// and what it pointed to, outside the account folder, stays as it was.
TEST_F(QuillorySyncE2E, ALinkUnderACapturesNameIsReplacedAndItsTargetLeftAlone) {
    // A symbolic link under the capture's name points outside the account folder; the download
    // must replace the link itself, not write through it.
    const auto picture = Seed("a.png", "the capture");
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    fs::create_directories(account / "Data");
    std::ofstream(outside / "mine.png") << "the user's own";
    fs::create_symlink(outside / "mine.png", account / "Data" / "a.png");
    const ToolResult result = Sync();
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines, (Lines{Added(picture, "a.png"), Ready(picture, "a.png")}));
    EXPECT_FALSE(fs::is_symlink(account / "Data" / "a.png"));
    EXPECT_EQ(ReadFile(account / "Data" / "a.png"), "the capture");
    EXPECT_EQ(ReadFile(outside / "mine.png"), "the user's own");
    EXPECT_TRUE(Sync().lines.empty());
}

// Names longer than a file name (in UTF-8) or a record arrive once, through the service's own
// listing and download, under shortened local names; later syncs fetch nothing again.
TEST_F(QuillorySyncE2E, LongNamesArriveOnceUnderShortenedNames) {
    std::string chinese;
    // Each three-byte sequence makes 285 bytes, so with the extension the name is 289 bytes, over
    // the 255-byte file name limit; the ASCII name below is 300 bytes.
    for (int i = 0; i < 95; ++i) chinese += "\xe4\xb8\x80";  // 95 characters, 285 bytes
    const auto diary = Seed(chinese + ".txt", "diary");
    const auto ascii = Seed(std::string(296, 'a') + ".txt", "ascii");
    // Three passes: the first downloads both captures, the later ones must find the shortened
    // files and request nothing.
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        cloud.ClearRequests();
        const ToolResult result = Sync();
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.lines.size(), pass == 1 ? 4u : 0u) << result.out;
        EXPECT_EQ(cloud.Requests("/webrelay/directdownload/").size(), pass == 1 ? 2u : 0u);
        std::vector<std::string> inData;
        for (const auto& entry : fs::directory_iterator(account / "Data")) {
            const std::string name = entry.path().filename().string();
            EXPECT_LE(name.size(), 255u);
            EXPECT_TRUE(name.ends_with(".txt")) << name;
            inData.push_back(ReadFile(entry.path()));
        }
        std::sort(inData.begin(), inData.end());
        EXPECT_EQ(inData, (std::vector<std::string>{"ascii", "diary"}));
    }
    Lines listed = List().lines;
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed.size(), 2u);
    // The record that can hold the listed name keeps it; the other holds the shortened one.
    EXPECT_NE(std::find(listed.begin(), listed.end(),
                        std::to_string(diary) + "\t1700000000\t" + chinese + ".txt\t"),
              listed.end());
    // The ASCII record holds a shortened name: a run of a's, then the id in parentheses before the
    // extension.
    const std::string asciiPrefix = std::to_string(ascii) + "\t1700000000\taaa";
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                            [&](const std::string& line) {
                                return line.starts_with(asciiPrefix) &&
                                       line.ends_with(" (" + std::to_string(ascii) + ").txt\t");
                            }),
              1);
    // status finding no missing files shows the records point at the shortened names actually on
    // disk.
    const ToolResult status = Run({"status", "--folder", account.string()});
    EXPECT_NE(status.out.find("missing files\t0"), std::string::npos) << status.out;
}

// Below the disk reserve the pass holds downloads back, says why, and ends with its own status;
// with the reserve met again the captures arrive. The reserve is raised beyond any disk here.
TEST_F(QuillorySyncE2E, ANearlyFullDiskIsToldAndTheCapturesArriveLater) {
    // Sets up a pending deletion and a new capture, then syncs with a disk reserve no disk can
    // meet.
    const auto note = Seed("note.txt", "n");
    const auto doomed = Seed("doomed.png", "d");
    ASSERT_EQ(Sync().status, 0);
    ASSERT_EQ(Run({"delete", "--folder", account.string(), "--id", std::to_string(doomed)}).status,
              0);
    const auto later = Seed("later.jpg", "picture");

    auto env = Env(kPassword);
    env["QUILLORY_DISK_RESERVE_MB"] = "1000000000";
    const ToolResult full = RunTool(
        QUILLORY_SYNC_EXE, {"sync", "--folder", account.string(), "--user", kUser}, env, "");
    // Status 6 with no lines: the download is held back, yet the already stored file stays and the
    // pending deletion is still sent.
    EXPECT_EQ(full.status, 6);
    EXPECT_TRUE(full.lines.empty());
    EXPECT_TRUE(full.err.starts_with("sync: Disk almost full: downloads paused (")) << full.err;
    EXPECT_TRUE(full.err.ends_with(" MB free)\n")) << full.err;
    EXPECT_FALSE(fs::exists(account / "Data" / "later.jpg"));
    EXPECT_EQ(ReadFile(account / "Data" / "note.txt"), "n");
    // The rest of the pass was done: the deletion reached the service.
    EXPECT_FALSE(cloud.FindProductFile(kUser, "doomed.png").has_value());

    // Without the override the reserve is met and the held-back capture arrives.
    const ToolResult freed = Sync();
    EXPECT_EQ(freed.status, 0) << freed.err;
    EXPECT_EQ(freed.lines, (Lines{Added(later, "later.jpg"), Ready(later, "later.jpg")}));
    EXPECT_EQ(ReadFile(account / "Data" / "later.jpg"), "picture");
    (void)note;
}

// status tells what the next sync will do, from the folder alone.
TEST_F(QuillorySyncE2E, StatusTellsWhatTheNextSyncWillDoWithoutTheNetwork) {
    // status reports counts from the folder alone: records, pending deletions, pending tags and
    // missing files, then one line per missing file with control bytes in names written escaped.
    const auto kept = Seed("kept.txt", "k");
    const auto doomed = Seed("doomed.png", "d");
    const auto titled = Seed("titled.aac", "t");
    const auto lost = Seed("lost\x01one.jpg", "l");
    ASSERT_EQ(Sync().status, 0);
    const ToolResult clean = Run({"status", "--folder", account.string()});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.lines,
              (Lines{"records\t4", "pending deletions\t0", "pending tags\t0", "missing files\t0"}));

    ASSERT_EQ(Run({"delete", "--folder", account.string(), "--id", std::to_string(doomed)}).status,
              0);
    ASSERT_EQ(Run({"tag", "--folder", account.string(), "--id", std::to_string(titled), "--text",
                   "Title"})
                  .status,
              0);
    fs::remove(account / "Data" / "lost\x01one.jpg");
    const std::string profileBefore = ReadFile(account / "profile.cfg");
    // With the emulator stopped, any network use would fail, so a clean result shows status needs
    // none.
    cloud.Stop();  // no network: status never asks for it

    const ToolResult status = Run({"status", "--folder", account.string()});
    EXPECT_EQ(status.status, 0) << status.err;
    // The deleted capture still counts as a record because its deletion is only pending.
    EXPECT_EQ(status.lines,
              (Lines{"records\t4", "pending deletions\t1", "pending tags\t1", "missing files\t1",
                     "missing\t" + std::to_string(lost) + "\tlost\\x01one.jpg"}));
    EXPECT_EQ(status.err, "");
    // status reads profile.cfg but never rewrites it.
    EXPECT_EQ(ReadFile(account / "profile.cfg"), profileBefore);
    (void)kept;
}

// status on a folder it cannot read ends with 7, names the reason and creates neither the folder
// nor Data.
TEST_F(QuillorySyncE2E, StatusOfAFolderItCannotReadSaysSoAndMakesNothing) {
    fs::create_directories(root / "empty");
    fs::create_directories(root / "odd" / "profile.cfg");
    std::ofstream(root / "plain-file") << "x";
    const std::pair<fs::path, std::string> rows[] = {
        {root / "missing", "does not exist"},
        {root / "plain-file", "is not a folder"},
        {root / "empty", "holds no profile.cfg"},
        {root / "odd", "profile.cfg is not a file"},
    };
    for (const auto& [folder, words] : rows) {
        SCOPED_TRACE(folder.string());
        const ToolResult result = Run({"status", "--folder", folder.string()});
        EXPECT_EQ(result.status, 7);
        EXPECT_TRUE(result.lines.empty());
        EXPECT_TRUE(result.err.starts_with("quillory-sync: ")) << result.err;
        EXPECT_NE(result.err.find(words), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(root / "missing"));
    EXPECT_FALSE(fs::exists(root / "empty" / "Data"));
}

// The program's pass holds the account folder (here the test holds it, as that process does):
// a sync then changes nothing, says why and has its own exit status; once free, it syncs.
TEST_F(QuillorySyncE2E, ASyncWhileAnotherPassHoldsTheFolderChangesNothing) {
    // The first sync creates the account folder, so the lock file can be opened inside it below.
    Seed("note.txt", "hello\n");
    ASSERT_EQ(Sync().status, 0);
    const auto photo = Seed("photo.png", std::string(500, 'p'), 1700000060);
    const std::string profileBefore = ReadFile(account / "profile.cfg");
    const ino_t inodeBefore = ProfileInode();

    const int fd = ::open((account / ".quillory-pass.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Holds the pass lock exclusively, standing in for a running pass; LOCK_NB makes the test fail
    // at once rather than wait if the lock were already taken.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ToolResult busy = Sync();
    // A busy folder ends with 8, prints nothing on standard output and leaves profile.cfg
    // unchanged in content and inode.
    EXPECT_EQ(busy.status, 8) << busy.err;
    EXPECT_EQ(busy.out, "");
    EXPECT_NE(busy.err.find("sync: pass failed: the account folder is busy"), std::string::npos)
        << busy.err;
    EXPECT_EQ(ReadFile(account / "profile.cfg"), profileBefore);
    EXPECT_EQ(ProfileInode(), inodeBefore);
    EXPECT_FALSE(fs::exists(account / "Data" / "photo.png"));
    ::close(fd);

    // Closing the descriptor released the lock, so this pass runs and fetches the capture seeded
    // while the folder was held.
    ToolResult free = Sync();
    ASSERT_EQ(free.status, 0) << free.err;
    EXPECT_EQ(free.lines, (Lines{Added(photo, "photo.png", 1700000060),
                                 Ready(photo, "photo.png", 1700000060)}));
}
