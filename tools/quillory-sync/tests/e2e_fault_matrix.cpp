// The fault matrix: each kind of fault quillory-cloud can inject, on each request a pass makes,
// followed by one clean pass, must leave the account folder as one clean pass does and carry
// every pending deletion and tag to the service exactly once.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cloud_emulator/loopback.h>

#include "tool_runner.h"

using namespace quillory_sync::test;
namespace fs = std::filesystem;
using QuilloryCloud::FaultKind;

namespace {

constexpr const char* kPassword = "pw";

// A file that cannot be opened reads as empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What an account folder holds, with the remote ids left out (each account has its own).
struct FolderState {
    // A record has the form "NAME|TAG|created|tagChanged|deleted". The list is sorted, so two
    // accounts compare equal whatever order their records were written in.
    std::vector<std::string> records;          // "NAME|TAG|created|tagChanged|deleted", sorted
    // The key is the path relative to the account folder, and the value is the file's bytes.
    std::map<std::string, std::string> files;  // every file under the folder but profile.cfg
    bool operator==(const FolderState&) const = default;
};

// Reads a NUL-terminated field of up to 260 UTF-16 units (520 bytes) in host byte order, then
// narrows each unit to one char.
std::string Utf8Field(const char* bytes) {
    std::u16string text;
    for (std::size_t i = 0; i < 260; ++i) {
        char16_t unit = 0;
        std::memcpy(&unit, bytes + 2 * i, 2);
        if (unit == 0) break;
        text += unit;
    }
    std::string out;  // names and tags here are ASCII
    for (const char16_t unit : text) out += static_cast<char>(unit);
    return out;
}

// profile.cfg is read as fixed 1072-byte records. The name is at offset 0 and the tag at 520. Two
// 32-bit flags sit at 1040 and 1044, and the 64-bit created time at 1064. A trailing partial
// record is ignored.
FolderState StateOf(const fs::path& account) {
    FolderState state;
    const std::string bytes = ReadFile(account / "profile.cfg");
    for (std::size_t at = 0; at + 1072 <= bytes.size(); at += 1072) {
        const char* record = bytes.data() + at;
        std::int32_t tagChanged = 0, deleted = 0;
        std::int64_t created = 0;
        std::memcpy(&tagChanged, record + 1040, 4);
        std::memcpy(&deleted, record + 1044, 4);
        std::memcpy(&created, record + 1064, 8);
        state.records.push_back(Utf8Field(record) + "|" + Utf8Field(record + 520) + "|" +
                                std::to_string(created) + "|" + std::to_string(tagChanged) + "|" +
                                std::to_string(deleted));
    }
    std::sort(state.records.begin(), state.records.end());
    // Every regular file below the folder except profile.cfg is compared, both its relative path
    // and its contents.
    for (const auto& entry : fs::recursive_directory_iterator(account)) {
        if (!entry.is_regular_file() || entry.path().filename() == "profile.cfg") continue;
        state.files[fs::relative(entry.path(), account).string()] = ReadFile(entry.path());
    }
    return state;
}

// Lets gtest show a FolderState as a list of records and file sizes in a failed comparison.
void PrintTo(const FolderState& state, std::ostream* out) {
    for (const auto& record : state.records) *out << "\n  record " << record;
    for (const auto& [name, bytes] : state.files)
        *out << "\n  file " << name << " (" << bytes.size() << " bytes)";
}

struct Request {
    const char* what;
    const char* path;
};
// The path prefix for each request a pass makes, one matrix row each. A fault's pathPrefix selects
// the row.
const Request kRequests[] = {
    {"gateway", "/member/requestservicegateway/"},
    {"token", "/member/acquiretoken/"},
    {"sync folder", "/folder/getmysyncfolder/"},
    {"product folder", "/find/propfind/"},
    {"browse", "/folder/browse/"},
    {"download", "/webrelay/directdownload/"},
    {"removal", "/file/remove/"},
    {"attribute update", "/file/updateattribute/"},
};

// Names the parameter in gtest output by its description.
void PrintTo(const Request& request, std::ostream* out) { *out << request.what; }

struct Kind {
    const char* what;
    FaultKind kind;
    int httpStatus;
};
// The kinds of fault tried on each request. Status is tried both under HTTP 200 and under 503.
const Kind kKinds[] = {
    {"status", FaultKind::Status, 200},
    {"status under an HTTP error", FaultKind::Status, 503},
    {"malformed", FaultKind::MalformedXml, 200},
    {"empty", FaultKind::EmptyBody, 200},
    {"cut", FaultKind::CutBody, 200},
    {"delay", FaultKind::Delay, 200},
    {"token expiry", FaultKind::TokenExpiry, 200},
};

// Requests that reached the service and took effect: answered with success, whatever
// became of the reply on its way back.
std::size_t Effective(const std::vector<QuilloryCloud::LoggedRequest>& requests) {
    // Only the "cut-body" and "delay" faults still count as answered, because they leave the
    // service's handling in place. Every other fault, or a reply without status 0, counts as not
    // taking effect.
    return static_cast<std::size_t>(
        std::count_if(requests.begin(), requests.end(), [](const auto& request) {
            const bool answered = request.faultApplied.empty() ||
                                  request.faultApplied == "cut-body" ||
                                  request.faultApplied == "delay";
            return answered && request.replyBody.find("<status>0</status>") != std::string::npos;
        }));
}

class FaultMatrix : public ::testing::TestWithParam<Request> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillory-fault-matrix-XXXXXX";
        // mkdtemp fills in the XXXXXX, so each test gets its own root. TearDown removes it.
        m_root = ::mkdtemp(pattern);
        ASSERT_TRUE(m_loopback.Started()) << m_loopback.Error();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // The loopback's environment points the tool at the emulator. The password comes from the
    // environment, and standard input is empty.
    ToolResult Run(const std::vector<std::string>& args) {
        std::map<std::string, std::optional<std::string>> env;
        for (const auto& [name, value] : m_loopback.Environment()) env[name] = value;
        env["QUILLORY_PASSWORD"] = std::string(kPassword);
        return RunTool(QUILLORY_SYNC_EXE, args, env, "");
    }
    ToolResult Sync(const std::string& user) {
        return Run({"sync", "--folder", (m_root / user).string(), "--user", user});
    }
    std::int64_t Seed(const std::string& user, const std::string& name, const std::string& bytes,
                      std::int64_t created, const std::string& tag = "") {
        QuilloryCloud::SeedFile file;
        file.name = name;
        file.bytes = bytes;
        file.createdTime = QuilloryCloud::FormatCreatedTime(created);
        // A seeded file gets a tag attribute only when a tag is given.
        if (!tag.empty()) file.attribute = QuilloryCloud::SeedFile::TagAttribute(tag);
        return m_cloud.AddFile(user, file);
    }

    // An account synced once, then with a capture deleted and another tagged locally, and a
    // new capture waiting remotely: the next pass makes all eight requests.
    struct Account {
        std::string user;
        std::int64_t gone = 0, tagged = 0;
    };
    // After Prepare, the account's next pass has a deletion and a tag upload to send, and one new
    // capture to fetch.
    Account Prepare(const std::string& user) {
        Account account{user};
        EXPECT_TRUE(m_cloud.AddAccount(user, kPassword));
        Seed(user, "keep.txt", "kept text\n", 1700000000, "kept");
        account.gone = Seed(user, "gone.png", std::string(3000, 'g'), 1700000060);
        account.tagged = Seed(user, "tagme.aac", std::string(7000, 'a'), 1700000120);
        const ToolResult first = Sync(user);
        EXPECT_EQ(first.status, 0) << first.err;
        const std::string folder = (m_root / user).string();
        EXPECT_EQ(Run({"delete", "--folder", folder, "--id", std::to_string(account.gone)}).status,
                  0);
        EXPECT_EQ(Run({"tag", "--folder", folder, "--id", std::to_string(account.tagged), "--text",
                       "Titel"})
                      .status,
                  0);
        // 40000 bytes computed from the index, so the file is not one repeated byte.
        std::string picture(40000, '\0');
        for (std::size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<char>(i * 31 + i / 7);
        Seed(user, "new.jpg", picture, 1700000180);
        return account;
    }

    fs::path m_root;
    QuilloryCloud::Loopback m_loopback{{}, false};
    // Declared after m_loopback, so it is initialised from the loopback that already exists.
    QuilloryCloud::Emulator& m_cloud = m_loopback.Service();
};

TEST_P(FaultMatrix, AFaultyPassAndACleanOneEndWhereACleanPassDoes) {
    const Request& request = GetParam();
    // The reference account runs the same setup with no fault. Its folder after one more pass is
    // the state every faulty cell must reach.
    const Account reference = Prepare("reference");
    const ToolResult referencePass = Sync(reference.user);
    ASSERT_EQ(referencePass.status, 0) << referencePass.err;
    const FolderState expected = StateOf(m_root / reference.user);
    // Three records and three files are expected: gone.png has been removed, keep.txt and
    // tagme.aac are kept, and new.jpg has been fetched.
    ASSERT_EQ(expected.records.size(), 3u);
    ASSERT_EQ(expected.files.size(), 3u);

    // Each fault kind gets a fresh account, named cell1, cell2 and so on, in its own folder, so
    // cells do not affect each other.
    int cell = 0;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(std::string(kind.what) + " on " + request.what);
        const Account account = Prepare("cell" + std::to_string(++cell));
        // Prepare's own requests are cleared, so the counts below cover only the faulty and clean
        // passes.
        m_cloud.ClearRequests();
        QuilloryCloud::Fault fault;
        fault.kind = kind.kind;
        fault.pathPrefix = request.path;
        fault.httpStatus = kind.httpStatus;
        fault.delayMs = 100;
        const int faultId = m_cloud.AddFault(fault);

        const ToolResult faulty = Sync(account.user);
        // The fault must have met its request exactly once during the faulty pass.
        EXPECT_EQ(m_cloud.FaultHits(faultId), 1);
        // A pass that failed says why (a token expiry on the sign-in requests, which carry
        // no token, changes nothing).
        EXPECT_TRUE(faulty.status == 0 || faulty.status == 3 || faulty.status == 4)
            << faulty.status << faulty.err;
        if (faulty.status != 0) {
            EXPECT_NE(faulty.err, "");
        }
        // Without this, the clean pass would meet the fault again.
        m_cloud.ClearFaults();

        const ToolResult clean = Sync(account.user);
        EXPECT_EQ(clean.status, 0) << clean.err;
        EXPECT_EQ(clean.err, "");
        // Records and files are compared without remote ids, which differ between accounts.
        EXPECT_EQ(StateOf(m_root / account.user), expected);
        // The log is not cleared between the two passes, so this asserts exactly one effective
        // removal and one effective attribute update across both.
        EXPECT_EQ(Effective(m_cloud.Requests("/file/remove/")), 1u);
        EXPECT_EQ(Effective(m_cloud.Requests("/file/updateattribute/")), 1u);
        EXPECT_FALSE(m_cloud.FindEntry(account.user, account.gone).has_value());
        const auto tagged = m_cloud.FindEntry(account.user, account.tagged);
        ASSERT_TRUE(tagged && tagged->attribute);
        EXPECT_EQ(QuilloryCloud::Emulator::DecodeTag(*tagged->attribute), "Titel");
        // And nothing more is left to do.
        m_cloud.ClearRequests();
        const ToolResult after = Sync(account.user);
        EXPECT_EQ(after.status, 0);
        // A third pass prints no events and makes no webrelay or file requests.
        EXPECT_TRUE(after.lines.empty()) << after.out;
        EXPECT_TRUE(m_cloud.Requests("/webrelay/").empty());
        EXPECT_TRUE(m_cloud.Requests("/file/").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(EachRequest, FaultMatrix, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<Request>& info) {
                             std::string name = info.param.what;
                             // Spaces become underscores so each description can serve as a gtest
                             // parameter name.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
