// One exchange: upload pieces, stop requests during a transfer, downloads that arrive whole or not
// at all.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "protocol/downloads_ahead.h"
#include "protocol/folder_requests.h"
#include "protocol/transfer.h"
#include "reply/failure_note.h"
#include "support/scratch_path.h"
#include "support/session_fixture.h"
#include "transport/exchange.h"

using namespace HarborKestrel;

namespace {

class Exchange : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        SignInPlainly();
        m_folder = ScratchPath("ferrolink_exchange");
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_target = m_folder / "120.jpg";
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        SessionFixture::TearDown();
    }
    // Everything in the folder: a failed download must leave no temporary file either.
    std::vector<std::string> FolderContents() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    static std::string Contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_target;
};

TEST_F(Exchange, UploadIsWrittenInPiecesOf8192Bytes) {
    const std::string strBytes(20000, 'x');
    m_transport.Reply(Reply(""));
    std::string strReply;
    ASSERT_TRUE(ResumeBinaryUpload("X", strBytes, strReply));
    EXPECT_TRUE(m_transport.Last().bWriteInPieces);
    EXPECT_EQ(m_transport.Last().pieceSizes, (std::vector<std::size_t>{8192, 8192, 3616}));

    m_transport.Reply(Reply(""));
    ASSERT_TRUE(ResumeBinaryUpload("X", "", strReply));
    EXPECT_TRUE(m_transport.Last().pieceSizes.empty());
}

TEST_F(Exchange, AStopDuringAnUploadEndsItBeforeTheNextPiece) {
    m_transport.m_onPiece = [this](std::size_t nIndex) {
        if (nIndex == 1) m_tokener.m_nValue = 1;
    };
    m_transport.Reply(Reply(""));
    std::string strReply;
    EXPECT_FALSE(ResumeBinaryUpload("X", std::string(20000, 'x'), strReply));
    EXPECT_EQ(m_transport.Last().pieceSizes, (std::vector<std::size_t>{8192}));
}

TEST_F(Exchange, DownloadWritesTheWholeBody) {
    const std::string strBody(5000, 'p');
    m_transport.Reply(strBody);
    ASSERT_TRUE(DirectDownload(9, m_target));
    EXPECT_EQ(Contents(m_target), strBody);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"120.jpg"});
}

// The body first goes to a temporary file beside the target; its name must fit wherever the
// target's own name does.
TEST_F(Exchange, DownloadsReachTargetsWithTheLongestNames) {
    const std::string names[] = {
        std::string(243, 'n') + ".jpg", std::string(251, 'n') + ".jpg",
        "\xE7\x85\xA7\xE7\x89\x87" + std::string(245, 'n') +
            ".png",  // 255 bytes, two three-byte characters first
    };
    for (const std::string& strName : names) {
        SCOPED_TRACE(strName.size());
        const std::filesystem::path target = m_folder / strName;
        m_transport.Reply("picture bytes");
        ASSERT_TRUE(DirectDownload(9, target));
        EXPECT_EQ(Contents(target), "picture bytes");
        EXPECT_EQ(FolderContents(), std::vector<std::string>{strName});
        std::filesystem::remove(target);
    }
}

// A downloaded capture is created like any new file of the process: 0666 less the umask.
TEST_F(Exchange, DownloadedFilesFollowTheUmask) {
    struct RestoreUmask {
        mode_t nMask;
        ~RestoreUmask() { ::umask(nMask); }
    } restore{::umask(022)};
    for (const mode_t nMask : {mode_t(022), mode_t(027), mode_t(077)}) {
        SCOPED_TRACE(nMask);
        ::umask(nMask);
        m_transport.Reply("picture bytes");
        ASSERT_TRUE(DirectDownload(9, m_target));
        struct stat info {};
        ASSERT_EQ(::stat(m_target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~nMask);
    }
}

// A download that is not the whole file leaves nothing of itself, and an older copy stays as
// it was until a whole new one replaces it.
TEST_F(Exchange, FailedDownloadsLeaveNoPartialFileAndKeepTheOldCopy) {
    struct Case {
        const char* pszName;
        CannedReply reply;
        std::int64_t nListedSize;
    };
    const std::string strRefusal =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><directdownload><status>201</status>"
        "</directdownload>";
    const Case cases[] = {
        {"connection cut after part of the body",
         CannedReply{std::string(5000, 'p'), 200, true, false}, -1},
        {"HTTP error status with a body", CannedReply{"<html>not found</html>", 404, false, false},
         -1},
        {"HTTP server error", CannedReply{"oops", 500, false, false}, -1},
        {"no reply at all", CannedReply{"", 0, false, true}, -1},
        {"a status document under HTTP 200", CannedReply{strRefusal, 200, false, false}, -1},
        {"fewer bytes than listed", CannedReply{std::string(4999, 'p'), 200, false, false}, 5000},
        {"more bytes than listed", CannedReply{std::string(5001, 'p'), 200, false, false}, 5000},
        {"an empty body for a listed file", CannedReply{"", 200, false, false}, 5000},
    };
    for (const bool bOldCopy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pszName) + (bOldCopy ? ", old copy" : ""));
            std::filesystem::remove(m_target);
            if (bOldCopy) std::ofstream(m_target) << "an older copy";
            m_transport.Queue(c.reply);
            EXPECT_FALSE(DirectDownload(9, m_target, c.nListedSize));
            if (bOldCopy) {
                EXPECT_EQ(FolderContents().size(), 1u);
                EXPECT_EQ(Contents(m_target), "an older copy");
            } else {
                EXPECT_TRUE(FolderContents().empty());
            }
        }
    }
    // The listed length is what decides: the same bytes are the file when the listing says so.
    m_transport.Queue(CannedReply{strRefusal, 200, false, false});
    EXPECT_TRUE(DirectDownload(9, m_target, static_cast<std::int64_t>(strRefusal.size())));
    EXPECT_EQ(Contents(m_target), strRefusal);
}

TEST_F(Exchange, AStopDuringADownloadEndsItAndLeavesNoFile) {
    m_transport.m_onReplyBytes = [this](std::size_t nSoFar) {
        if (nSoFar >= 2000) m_tokener.m_nValue = 1;
    };
    m_transport.Reply(std::string(10000, 'p'));
    EXPECT_FALSE(DirectDownload(9, m_target));
    EXPECT_TRUE(FolderContents().empty());
}

TEST_F(Exchange, ADownloadThatCannotStartKeepsTheOldFile) {
    std::ofstream(m_target) << "an older copy";
    TheCloudSession().m_strWebRelay.clear();
    EXPECT_FALSE(DirectDownload(9, m_target));
    EXPECT_EQ(Contents(m_target), "an older copy");
    EXPECT_FALSE(DirectDownload(9, m_folder / "missing-folder" / "x.jpg"));
    EXPECT_TRUE(m_transport.m_requests.empty());
}

TEST_F(Exchange, AnOversizedReplyTextIsRefused) {
    std::string strReply;
    m_transport.Reply(std::string(kMaxReplyTextBytes, 'r'));
    EXPECT_TRUE(GetMySyncFolder(strReply));
    EXPECT_EQ(strReply.size(), kMaxReplyTextBytes);
    strReply.clear();
    m_transport.Reply(std::string(kMaxReplyTextBytes + 1, 'r'));
    EXPECT_FALSE(GetMySyncFolder(strReply));
}

TEST_F(Exchange, AnEmptyBodyIsAnEmptyFile) {
    m_transport.Reply("");
    ASSERT_TRUE(DirectDownload(9, m_target));
    EXPECT_TRUE(std::filesystem::exists(m_target));
    EXPECT_EQ(std::filesystem::file_size(m_target), 0u);
}

// Downloads fetched ahead are judged as any download is, and named only when their page asks,
// into the folder they were expected in, under the token they were fetched with; the rest
// leave nothing. A transport that cannot overlap exchanges sends each when it is asked for.
TEST_F(Exchange, DownloadsAheadAreJudgedAndNamedOnlyWhenAskedFor) {
    CDownloadsAhead ahead;
    ahead.Expect({{1, 5}, {2, 5}, {3, 5}, {4, -1}, {5, 5}, {6, 5}}, m_folder / "");
    m_transport.Reply("11111");
    m_transport.Reply("not found", 404);
    EXPECT_EQ(ahead.Take(1, m_folder / "a.jpg", 5), std::optional<bool>(true));
    EXPECT_EQ(Contents(m_folder / "a.jpg"), "11111");
    EXPECT_EQ(ahead.Take(2, m_folder / "b.jpg", 5), std::optional<bool>(false));
    EXPECT_EQ(FailureText(), "the service answered HTTP 404 to the download request");
    // No listed size, another folder, no file name, another token: the caller downloads it.
    EXPECT_EQ(ahead.Take(4, m_folder / "d.jpg", -1), std::nullopt);
    EXPECT_EQ(ahead.Take(3, m_folder / "elsewhere" / "c.jpg", 5), std::nullopt);
    EXPECT_EQ(ahead.Take(5, m_folder / "", 5), std::nullopt);
    TheCloudSession().m_strToken = u"tk2";
    EXPECT_EQ(ahead.Take(6, m_folder / "f.jpg", 5), std::nullopt);
    ahead.End();

    EXPECT_EQ(FolderContents(), std::vector<std::string>{"a.jpg"});
    ASSERT_EQ(m_transport.m_requests.size(), 2u);
    EXPECT_EQ(m_transport.m_requests[0].strTarget,
              "/webrelay/directdownload/tk1/?&dis=61839204&fi=1&pv=0");
    EXPECT_EQ(m_transport.m_requests[1].strTarget,
              "/webrelay/directdownload/tk1/?&dis=61839204&fi=2&pv=0");
}

// Transfers left alone longer than the limit start again before the next file is taken, so
// that no connect or low-speed limit fails them for the caller's own pause; the files still
// arrive, each sent once.
TEST_F(Exchange, DownloadsAheadLeftAloneStartAgain) {
    CDownloadsAhead ahead(std::chrono::milliseconds(1));
    ahead.Expect({{1, 1}, {2, 1}}, m_folder);
    m_transport.Reply("1");
    m_transport.Reply("2");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ahead.Take(1, m_folder / "a.jpg", 1), std::optional<bool>(true));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ahead.Take(2, m_folder / "b.jpg", 1), std::optional<bool>(true));
    ahead.End();

    const std::string one = "/webrelay/directdownload/tk1/?&dis=61839204&fi=1&pv=0";
    const std::string two = "/webrelay/directdownload/tk1/?&dis=61839204&fi=2&pv=0";
    EXPECT_EQ(m_transport.m_setCalls,
              (std::vector<std::string>{"start " + one, "start " + two, "cancel " + two,
                                        "cancel " + one, "start " + one, "start " + two,
                                        "cancel " + two, "start " + two}));
    EXPECT_EQ(m_transport.m_requests.size(), 2u);
    EXPECT_EQ(Contents(m_folder / "a.jpg"), "1");
    EXPECT_EQ(Contents(m_folder / "b.jpg"), "2");
}

}  // namespace
