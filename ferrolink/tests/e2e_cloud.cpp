// The library against the cloud emulator over real TLS on loopback.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <common/utf_text.h>

#include "protocol/transfer.h"
#include "support/emulator_fixture.h"
#include "transport/transport.h"

using namespace HarborKestrel;

namespace {

using Harbor::PagePtr;

// Reads the file as raw bytes; a file that cannot be opened gives an empty string, since the
// stream then yields nothing.
std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The buffer is zeroed and one unit longer than the capacity passed, so the u16string constructor
// finds a terminator even when the call fills all 255 units. A nonzero result reads as "<failed>".
std::u16string TagOf(Harbor::IPage* pPage) {
    char16_t szTag[256] = {};
    unsigned nCapacity = 255;
    return pPage->GetTag(szTag, &nCapacity) == 0 ? std::u16string(szTag) : u"<failed>";
}

// Converts the library's UTF-16 failure text to UTF-8 so tests can compare it with narrow literals
// and stream it into messages.
std::string LastFailure() { return quillory::common::Utf8FromUtf16(Harbor::GetLastFailureText()); }

// Unlike GetTag, GetName counts as successful only when it returns 1; as in TagOf, the spare
// zeroed unit ends the string.
std::u16string NameOf(Harbor::IPage* pPage) {
    char16_t szName[260] = {};
    unsigned nCapacity = 259;
    return pPage->GetName(szName, &nCapacity) == 1 ? std::u16string(szName) : u"<failed>";
}

// Builds on the emulator fixture with helpers that sign in, list and locate pages, seed files,
// inject emulator faults and inspect the Data folder, the process's descriptors and the emulator's
// request log.
class Cloud : public EmulatorFixture {
protected:
    // Lists and returns the page with this name.
    PagePtr ListedPage(const std::u16string& strName) {
        // Lists with the same wide second argument the other tests use, then searches the pages by
        // name; null when the listing fails or no name matches.
        if (m_pManager->ListEntries(0, 0x0FFFFFFFFFFFFFFF) != 0) return nullptr;
        for (int i = 0; i < m_pManager->GetEntryCount(); ++i) {
            PagePtr pPage(m_pManager->GetPage(i));
            if (pPage && NameOf(pPage.get()) == strName) return pPage;
        }
        return nullptr;
    }
    // Every test's download target; its parent is the folder that Data() returns.
    std::filesystem::path Target() const { return m_folder / "Data" / "120.jpg"; }
    // A fresh Data folder, with an old copy of the target or without, and the target's page
    // listed by a new pass; null when that could not be had.
    PagePtr PageIntoFreshFolder(bool bOldCopy) {
        // Removing and recreating the folder drops what earlier rows left, so FolderHoldsOnly
        // counts only what this row made; the old copy holds the bytes "old copy" that tests
        // compare against.
        std::filesystem::remove_all(Target().parent_path());
        std::filesystem::create_directories(Target().parent_path());
        if (bOldCopy) std::ofstream(Target(), std::ios::binary) << "old copy";
        // A new pass and sign-in before listing, so each call hands back a page from its own
        // listing.
        NextPass();
        if (SignIn() != 0) {
            ADD_FAILURE() << "sign-in failed: " << LastFailure();
            return nullptr;
        }
        return ListedPage(u"120.jpg");
    }
    // The emulator holds back its answers to requests under the path for a while: to the
    // first nCount of them (-1: to all).
    void DelayRequests(const std::string& strPathPrefix, int nMs, int nCount = 1) {
        // Each call adds another Delay fault; a test that needs it gone calls ClearFaults, as the
        // in-flight test does after each round.
        QuilloryCloud::Fault delay;
        delay.kind = QuilloryCloud::FaultKind::Delay;
        delay.pathPrefix = strPathPrefix;
        delay.delayMs = nMs;
        delay.count = nCount;
        m_emulator.AddFault(delay);
    }
    // Seeds nFiles files "aheadN.txt" of nSize bytes each, every one its own letter; their ids.
    std::vector<std::int64_t> SeedLettered(int nFiles, std::size_t nSize) {
        // Letters follow the index, so file i holds nSize copies of char('a' + i); the Contents
        // checks rebuild that same byte to compare.
        std::vector<std::int64_t> ids;
        for (int i = 0; i < nFiles; ++i)
            ids.push_back(m_emulator.AddFile(
                kUser,
                QuilloryCloud::SeedFile{"ahead" + std::to_string(i) + ".txt",
                                        std::string(nSize, char('a' + i)), "", std::string()}));
        return ids;
    }
    // Signs in and lists: the listed pages by id, with an empty Data folder to download into.
    std::map<std::int64_t, PagePtr> SignInAndList() {
        // Creates the Data folder first; a failed sign-in or listing records a non-fatal failure
        // and returns an empty map, which the callers' size assertions then catch.
        std::map<std::int64_t, PagePtr> pages;
        std::filesystem::create_directories(Data());
        if (SignIn() != 0 || m_pManager->ListEntries(0, 0x0FFFFFFFFFFFFFFF) != 0) {
            ADD_FAILURE() << "sign-in or listing failed: " << LastFailure();
            return pages;
        }
        for (int i = 0; i < m_pManager->GetEntryCount(); ++i) {
            PagePtr pPage(m_pManager->GetPage(i));
            // Keyed by id, so the tests reach each seeded file through the ids that SeedLettered
            // or AddFile returned.
            if (pPage) pages.emplace(pPage->GetId(), std::move(pPage));
        }
        return pages;
    }
    std::filesystem::path Data() const { return Target().parent_path(); }
    void Expect(const std::vector<std::int64_t>& ids, const std::filesystem::path& folder) {
        // Hands the id list to the manager; the tests call it with an empty list once their
        // downloads are done.
        m_pManager->ExpectDownloads(ids.data(), static_cast<int>(ids.size()),
                                    folder.u16string().c_str());
    }
    // Downloads the page into the folder under its listed name. 0 on success.
    static int DownloadInto(Harbor::IPage& page, const std::filesystem::path& folder) {
        // The file name comes from the page's listing, so the target is the listed name inside the
        // folder; a failed GetName would give "<failed>" as that name.
        return page.Download((folder / NameOf(&page)).u16string().c_str(), 0);
    }
    // How often the emulator was asked for each file's bytes.
    std::map<std::int64_t, int> DownloadRequests() const {
        // Counts requests by the id after "&fi="; stoll stops at the first non-digit, so a target
        // ending "&fi=42&x=1" counts once for 42. Requests without that parameter are skipped.
        std::map<std::int64_t, int> counts;
        for (const auto& request : m_emulator.Requests("/webrelay/directdownload/")) {
            const std::size_t nAt = request.target.find("&fi=");
            if (nAt != std::string::npos) ++counts[std::stoll(request.target.substr(nAt + 4))];
        }
        return counts;
    }
    // Descriptors of this process open on files in the folder, named or not.
    static int OpenFilesIn(const std::filesystem::path& folder) {
        // Walks /proc/self/fd, which exists on Linux, and counts links whose target's parent is
        // the folder; if the directory cannot be opened the loop is empty and the count is 0, and
        // an unreadable link is skipped.
        int nOpen = 0;
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            const auto target = std::filesystem::read_symlink(fd.path(), error);
            if (!error && target.parent_path() == folder) ++nOpen;
        }
        return nOpen;
    }
    bool FolderHoldsOnly(const std::filesystem::path& folder, std::size_t nFiles) const {
        // True only for exactly nFiles entries, so a leftover partial or temporary file of any
        // name makes it false.
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                      std::filesystem::directory_iterator())) ==
               nFiles;
    }
};

TEST_F(Cloud, FullSignInIsAcceptedAndSendsTheDesignedHeaderLines) {
    // The first sign-in must reach the token endpoint exactly once and get a reply whose status
    // element is 0.
    ASSERT_EQ(SignIn(), 0);
    const auto tokenRequests = m_emulator.Requests("/member/acquiretoken/");
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(tokenRequests[0].httpStatus, 200);
    EXPECT_NE(tokenRequests[0].replyBody.find("<status>0</status>"), std::string::npos);

    // Exactly the designed lines, in order, besides the two that libcurl writes itself.
    std::vector<std::string> lines;
    for (const std::string& strLine : tokenRequests[0].headerLines) {
        // rfind with position 0 matches only at the start, so this is a prefix test that drops the
        // Host and Content-Length lines.
        if (strLine.rfind("Host:", 0) != 0 && strLine.rfind("Content-Length:", 0) != 0)
            lines.push_back(strLine);
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Cookie:sid=61839204");
    EXPECT_EQ(lines[1], "Cookie:ONE_VER=1_0");
    EXPECT_EQ(lines[2], "Cookie:path=/");
    EXPECT_EQ(lines[3], "Content-type:application/x-www-form-urlencoded");
    EXPECT_EQ(lines[4].rfind("Authorization:nonce=\"", 0), 0u);
    EXPECT_EQ(tokenRequests[0].host, "gateway.quillory.example");

    // Sign-in must also leave the info relay host in the session and a non-empty token record.
    EXPECT_EQ(TheCloudSession().m_strInfoRelay, u"info.quillory.example");
    EXPECT_FALSE(m_tokener.m_strBytes.empty());

    // Later requests on a kept connection carry the same lines as a fresh one.
    ASSERT_EQ(m_pManager->ListEntries(0, 0), 0);
    const auto infoRequests = m_emulator.Requests("/f");
    ASSERT_EQ(infoRequests.size(), 3u);
    for (const auto& request : infoRequests) {
        std::vector<std::string> designed;
        for (const std::string& strLine : request.headerLines) {
            if (strLine.rfind("Host:", 0) != 0 && strLine.rfind("Content-Length:", 0) != 0)
                designed.push_back(strLine);
        }
        EXPECT_EQ(designed, std::vector<std::string>(lines.begin() + 1, lines.begin() + 4))
            << request.path;
        EXPECT_EQ(request.host, "info.quillory.example");
    }
}

TEST_F(Cloud, RefusedCredentialsGive1216) {
    // A wrong password and an unknown user give the same 1216, and neither writes a token record.
    EXPECT_EQ(m_pManager->SignIn(u"alice", u"wrong"), 1216);
    EXPECT_EQ(m_pManager->SignIn(u"nobody", u"secret"), 1216);
    EXPECT_TRUE(m_tokener.m_strBytes.empty());
}

TEST_F(Cloud, TheStoredTokenRecordSignsInWithoutAnyExchange) {
    ASSERT_EQ(SignIn(), 0);
    NextPass();
    m_emulator.ClearRequests();
    // Clearing the session and attaching the same tokener again leaves only the stored record to
    // sign in with; the empty request log shows no request was made.
    ResetCloudSessionForTests();
    m_pManager->SetTokener(&m_tokener);
    ASSERT_EQ(SignIn(), 0);
    EXPECT_TRUE(m_emulator.Requests().empty());
    // The restored session works.
    EXPECT_EQ(m_pManager->ListEntries(0, 0), 0);
}

TEST_F(Cloud, ListingSkipsBookInfoAndDecodesNames) {
    // The seed gives the picture a created time and a tag attribute, the notes a non-ASCII UTF-8
    // name and no attribute, and adds a book.info file the listing must leave out, hence two
    // entries.
    QuilloryCloud::SeedFile picture{"120.jpg", "jpeg bytes", "2012-10-10 12:30:00",
                                    QuilloryCloud::SeedFile::TagAttribute("hi")};
    m_emulator.AddFile(kUser, picture);
    m_emulator.AddFile(kUser, QuilloryCloud::SeedFile{"notes \xe6\x97\xa5\xe6\x9c\xac.txt", "text",
                                                      "", std::nullopt});
    m_emulator.AddFile(kUser, QuilloryCloud::SeedFile{"book.info", "info", "", std::string()});
    ASSERT_EQ(SignIn(), 0);
    ASSERT_EQ(m_pManager->ListEntries(0, 0x0FFFFFFFFFFFFFFF), 0);
    ASSERT_EQ(m_pManager->GetEntryCount(), 2);

    PagePtr pPicture(m_pManager->FindPageByNumber(120));
    ASSERT_NE(pPicture, nullptr);
    EXPECT_EQ(NameOf(pPicture.get()), u"120.jpg");
    EXPECT_EQ(TagOf(pPicture.get()), u"hi");
    // Ids above 0xFFFFFFFF must come through the listing intact, and the seeded date must give a
    // nonzero created time.
    EXPECT_GT(pPicture->GetId(), 0xFFFFFFFFLL);
    EXPECT_NE(pPicture->GetCreatedTime(), 0);

    // The notes file, whose name starts with no digits, is the page found under number 0.
    PagePtr pNotes(m_pManager->FindPageByNumber(0));
    ASSERT_NE(pNotes, nullptr);
    // The UTF-8 name sent to the emulator must come back as the same characters in UTF-16.
    EXPECT_EQ(NameOf(pNotes.get()), u"notes \u65e5\u672c.txt");
    EXPECT_EQ(TagOf(pNotes.get()), u"<failed>");  // listed without any attribute
}

TEST_F(Cloud, DownloadBringsTheBytesAndRemoveDeletesTheRemoteFile) {
    // The byte at i is i * 7 + i / 251 cut to a char, so bytes vary along the file and include
    // zeros; for i = 251 that is 1757 + 1 = 1758, whose low byte is 222.
    std::string strBytes(300000, '\0');
    for (std::size_t i = 0; i < strBytes.size(); ++i)
        strBytes[i] = static_cast<char>(i * 7 + i / 251);
    m_emulator.AddFile(kUser, QuilloryCloud::SeedFile{"120.jpg", strBytes, "", std::string()});
    ASSERT_EQ(SignIn(), 0);
    PagePtr pPage = ListedPage(u"120.jpg");
    ASSERT_NE(pPage, nullptr);
    std::filesystem::create_directories(Target().parent_path());
    ASSERT_EQ(pPage->Download(Target().u16string().c_str(), 0), 0);
    EXPECT_EQ(Contents(Target()), strBytes);

    ASSERT_EQ(pPage->Remove(), 0);
    EXPECT_FALSE(m_emulator.FindProductFile(kUser, "120.jpg").has_value());
    EXPECT_EQ(pPage->Remove(), 1);  // already gone: the service says so
}

TEST_F(Cloud, ATagCommitReachesTheService) {
    m_emulator.AddFile(kUser, QuilloryCloud::SeedFile{"120.jpg", "x", "", std::string()});
    ASSERT_EQ(SignIn(), 0);
    PagePtr pPage = ListedPage(u"120.jpg");
    ASSERT_NE(pPage, nullptr);
    // The tag mixes non-ASCII text with '&', '<' and '>', which must survive the request and the
    // stored attribute unchanged.
    ASSERT_EQ(pPage->SetTag(u"Meeting \u65e5\u672c & <notes>"), 0);
    ASSERT_EQ(pPage->Commit(), 0);
    // One attribute update and no relay traffic: changing a tag sends no file bytes.
    EXPECT_EQ(m_emulator.Requests("/file/updateattribute/").size(), 1u);
    EXPECT_EQ(m_emulator.Requests("/webrelay/").size(), 0u);
    const auto stored = m_emulator.FindProductFile(kUser, "120.jpg");
    ASSERT_TRUE(stored && stored->attribute);
    EXPECT_EQ(QuilloryCloud::Emulator::DecodeTag(*stored->attribute),
              std::optional<std::string>("Meeting \xe6\x97\xa5\xe6\x9c\xac & <notes>"));

    // A new pass re-reads the tag from a fresh listing, so the check below sees what the service
    // stored, not the first page object.
    NextPass();
    ASSERT_EQ(SignIn(), 0);
    PagePtr pAgain = ListedPage(u"120.jpg");
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(TagOf(pAgain.get()), u"Meeting \u65e5\u672c & <notes>");
}

TEST_F(Cloud, ANewPageUploadsItsFile) {
    const auto source = m_folder / "page.bin";
    std::ofstream(source, std::ios::binary) << std::string(20000, 'q');
    ASSERT_EQ(SignIn(), 0);
    // A page created with number 7 is stored under "7.file", takes the stored file's id, and
    // leaves no upload transaction open in the emulator.
    PagePtr pPage(m_pManager->CreatePage(7));
    ASSERT_EQ(pPage->SetSourcePath(source.u16string().c_str(), 0), 0);
    ASSERT_EQ(pPage->Commit(), 0);
    const auto stored = m_emulator.FindProductFile(kUser, "7.file");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, std::string(20000, 'q'));
    EXPECT_EQ(pPage->GetId(), stored->id);
    EXPECT_EQ(m_emulator.OpenTransactionCount(), 0u);
}

TEST_F(Cloud, BookInfoIsStoredAndFetchedOnlyWhenItChanged) {
    const auto source = m_folder / "book.info";
    std::ofstream(source, std::ios::binary) << "notebook v1";
    ASSERT_EQ(SignIn(), 0);
    // The fields set here must come back through GetBookInfoFields in the next pass.
    ASSERT_EQ(m_pManager->SetBookInfoFields(u"v\u00e9", 3), 0);
    char16_t szChecksum[129] = {};
    unsigned nLength = 128;
    // The checksum returned in szChecksum must equal the emulator's stored SHA-512 text widened to
    // UTF-16.
    ASSERT_EQ(m_pManager->StoreBookInfo(source.u16string().c_str(), szChecksum, &nLength), 0);
    const auto stored = m_emulator.FindProductFile(kUser, "book.info");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, "notebook v1");
    EXPECT_EQ(std::u16string(szChecksum),
              std::u16string(stored->sha512.begin(), stored->sha512.end()));

    NextPass();
    ASSERT_EQ(SignIn(), 0);
    char16_t szPath[261] = {};
    unsigned nPath = 260;
    // szChecksum still holds the value StoreBookInfo returned, so this fetch is judged unchanged.
    ASSERT_EQ(m_pManager->FetchBookInfo(szPath, &nPath, szChecksum), 0);
    EXPECT_EQ(nPath, 0u);  // unchanged: nothing downloaded
    EXPECT_TRUE(m_emulator.Requests("/webrelay/directdownload/").empty());
    char16_t szText[16] = {};
    unsigned nText = 15;
    int nVN = 0;
    ASSERT_EQ(m_pManager->GetBookInfoFields(szText, &nText, &nVN), 0);
    EXPECT_EQ(nVN, 3);
    EXPECT_EQ(std::u16string(szText), u"v\u00e9");

    // nPath is reset because the previous fetch set it to 0; a checksum that differs makes the
    // fetch download the file and report its path, which the test removes afterwards.
    nPath = 260;
    ASSERT_EQ(m_pManager->FetchBookInfo(szPath, &nPath, u"an older checksum"), 0);
    ASSERT_GT(nPath, 0u);
    const std::filesystem::path fetched(std::u16string(szPath, nPath));
    EXPECT_EQ(Contents(fetched), "notebook v1");
    std::filesystem::remove(fetched);
}

TEST_F(Cloud, AnExpiredTokenClearsTheTokenRecordAndTheNextSignInIsFull) {
    ASSERT_EQ(SignIn(), 0);
    ASSERT_FALSE(m_tokener.m_strBytes.empty());
    // Expiring the user's tokens makes the next request fail with 1; the manager must then clear
    // the token record exactly once.
    m_emulator.ExpireTokens(kUser);
    EXPECT_EQ(m_pManager->ListEntries(0, 0), 1);
    EXPECT_EQ(m_tokener.m_nClearCalls, 1);
    EXPECT_TRUE(m_tokener.m_strBytes.empty());

    NextPass();
    m_emulator.ClearRequests();
    ASSERT_EQ(SignIn(), 0);
    // With the record cleared, the next sign-in must go through the token endpoint again, once.
    EXPECT_EQ(m_emulator.Requests("/member/acquiretoken/").size(), 1u);
    EXPECT_EQ(m_pManager->ListEntries(0, 0), 0);
}

TEST_F(Cloud, TextRepliesAreJudgedByTheirStatusElementOnly) {
    ASSERT_EQ(SignIn(), 0);
    struct Case {
        const char* pszName;
        QuilloryCloud::FaultKind kind;
        const char* pszStatus;
        int nHttpStatus;
        int nResult;
        int nClears;
    };
    // Each case sets one browse fault; the result follows the status element alone: status 0
    // succeeds even under HTTP 503, any other status or an unreadable body fails, and only 202
    // also clears the token record.
    const Case cases[] = {
        {"status 0 under HTTP 503", QuilloryCloud::FaultKind::Status, "0", 503, 0, 0},
        {"status 301 under HTTP 200", QuilloryCloud::FaultKind::Status, "301", 200, 1, 0},
        {"status 202 clears the token record", QuilloryCloud::FaultKind::Status, "202", 200, 1, 1},
        {"malformed XML", QuilloryCloud::FaultKind::MalformedXml, "", 200, 1, 0},
        {"empty body", QuilloryCloud::FaultKind::EmptyBody, "", 200, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Reset per case, so each case's expected clear count is its own.
        m_tokener.m_nClearCalls = 0;
        QuilloryCloud::Fault fault;
        fault.kind = c.kind;
        fault.pathPrefix = "/folder/browse/";
        fault.statusText = c.pszStatus;
        fault.httpStatus = c.nHttpStatus;
        const int nFault = m_emulator.AddFault(fault);
        EXPECT_EQ(m_pManager->ListEntries(0, 0), c.nResult);
        // A hit count of 1 shows the listing made a single browse request that met this fault.
        EXPECT_EQ(m_emulator.FaultHits(nFault), 1);
        EXPECT_EQ(m_tokener.m_nClearCalls, c.nClears);
    }
}

TEST_F(Cloud, FailedDownloadsLeaveNoFile) {
    m_emulator.AddFile(
        kUser, QuilloryCloud::SeedFile{"120.jpg", std::string(100000, 'j'), "", std::string()});
    ASSERT_EQ(SignIn(), 0);
    PagePtr pPage = ListedPage(u"120.jpg");
    ASSERT_NE(pPage, nullptr);
    std::filesystem::create_directories(Target().parent_path());

    // The body is cut after 40000 of its 100000 bytes, so part of the file has arrived when the
    // download fails.
    QuilloryCloud::Fault cut;
    cut.kind = QuilloryCloud::FaultKind::CutBody;
    cut.pathPrefix = "/webrelay/directdownload/";
    cut.cutAfterBytes = 40000;
    const int nCut = m_emulator.AddFault(cut);
    EXPECT_EQ(pPage->Download(Target().u16string().c_str(), 0), 1);
    EXPECT_EQ(m_emulator.FaultHits(nCut), 1);
    // Nothing is left in the folder, neither the target name nor a partial file under another
    // name.
    EXPECT_TRUE(FolderHoldsOnly(Target().parent_path(), 0));

    QuilloryCloud::Fault notFound;
    notFound.kind = QuilloryCloud::FaultKind::Status;
    notFound.pathPrefix = "/webrelay/directdownload/";
    notFound.httpStatus = 404;
    // HTTP 404 with a status text; the clean third attempt below succeeding shows each fault was
    // spent on a single request.
    notFound.statusText = "301";
    const int nNotFound = m_emulator.AddFault(notFound);
    EXPECT_EQ(pPage->Download(Target().u16string().c_str(), 0), 1);
    EXPECT_EQ(m_emulator.FaultHits(nNotFound), 1);
    EXPECT_TRUE(FolderHoldsOnly(Target().parent_path(), 0));

    // Without faults the same download arrives whole.
    EXPECT_EQ(pPage->Download(Target().u16string().c_str(), 0), 0);
    EXPECT_EQ(Contents(Target()), std::string(100000, 'j'));
}

// While a capture arrives, the folder shows nothing of it: the file takes its name only once
// whole, so a run killed meanwhile leaves nothing behind, and an old copy stays as it was
// until the new one replaces it.
TEST_F(Cloud, WhileADownloadIsInFlightOnlyAnOldCopyIsSeen) {
    const std::string strFile(60000, 'k');
    m_emulator.AddFile(kUser, QuilloryCloud::SeedFile{"120.jpg", strFile, "", std::string()});
    // Run twice, without and with an old copy, each from a fresh folder and listing.
    for (const bool bOldCopy : {false, true}) {
        SCOPED_TRACE(bOldCopy ? "old copy" : "no copy");
        PagePtr pPage = PageIntoFreshFolder(bOldCopy);
        ASSERT_NE(pPage, nullptr);
        // The reply is held 600 ms and the folder is read at 300 ms, halfway through the hold.
        DelayRequests("/webrelay/directdownload/", 600);
        int nResult = -1;
        // nResult is written by the thread and read only after join, which orders the two.
        std::thread download([&] { nResult = pPage->Download(Target().u16string().c_str(), 0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<std::string> seen;
        for (const auto& entry : std::filesystem::directory_iterator(Target().parent_path()))
            seen.push_back(entry.path().filename().string());
        download.join();
        // The delay fault is cleared before the checks so the next round starts without it.
        m_emulator.ClearFaults();
        if (bOldCopy) {
            EXPECT_EQ(seen, std::vector<std::string>{"120.jpg"});
        } else {
            // The streamed seen.front() is evaluated only when the check fails, that is when seen
            // is not empty.
            EXPECT_TRUE(seen.empty()) << seen.front();
        }
        EXPECT_EQ(nResult, 0) << LastFailure();
        EXPECT_EQ(Contents(Target()), strFile);
        // Exactly one entry afterwards: the new file replaced the old copy under the same name,
        // with nothing else left.
        EXPECT_TRUE(FolderHoldsOnly(Target().parent_path(), 1));
    }
}

// A download is kept only when it is the file, and only then replaces what was there: each
// kind of answer that is not the file leaves the target as it was, with or without an old copy.
TEST_F(Cloud, ADownloadReplacesTheTargetOnlyWithTheWholeFile) {
    using QuilloryCloud::FaultKind;
    struct Row {
        const char* what;
        FaultKind kind;
        int httpStatus;
        const char* statusText;
        bool refuseConnection;
        std::string expected;  // how the failure begins
    };
    // Every row must make Download return 1 with a failure text starting as given; the empty-body
    // row also shows the 0 received bytes being compared with the listed 60000.
    const Row rows[] = {
        {"status document under HTTP 200", FaultKind::Status, 200, "999", false,
         "the reply to the download request is not the file: "},
        {"malformed body under HTTP 200", FaultKind::MalformedXml, 200, "", false,
         "the reply to the download request is not the file: "},
        {"empty body under HTTP 200", FaultKind::EmptyBody, 200, "", false,
         "the reply to the download request is not the file: 0 bytes where the listing gave "
         "60000"},
        {"HTTP error", FaultKind::Status, 404, "301", false,
         "the service answered HTTP 404 to the download request"},
        {"cut reply", FaultKind::CutBody, 200, "", false, "the connection to web.quillory.example"},
        {"refused connection", FaultKind::Delay, 200, "", true,
         "the host web.quillory.example cannot be reached ("},
    };
    const std::string strFile(60000, 'j');
    m_emulator.AddFile(kUser, QuilloryCloud::SeedFile{"120.jpg", strFile, "", std::string()});
    std::filesystem::create_directories(Target().parent_path());
    // Kept so each row can point QUILLORY_CONNECT_TO back at the emulator after the
    // refused-connection row changed it.
    const std::string connectTo = m_emulator.ConnectTo();
    for (const Row& row : rows) {
        for (const bool bOldCopy : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (bOldCopy ? ", old copy" : ", no copy"));
            PagePtr pPage = PageIntoFreshFolder(bOldCopy);
            ASSERT_NE(pPage, nullptr);
            int nFault = -1;
            if (row.refuseConnection) {
                // Kept connections are dropped first so the download opens a new connection, to
                // the address set below; this row's Delay kind goes unused, since no fault is
                // added.
                SessionTransport().DropKeptConnections();
                ::setenv("QUILLORY_CONNECT_TO", "127.0.0.1:1", 1);  // nothing listens there
            } else {
                QuilloryCloud::Fault fault;
                fault.kind = row.kind;
                fault.pathPrefix = "/webrelay/directdownload/";
                fault.httpStatus = row.httpStatus;
                fault.statusText = row.statusText;
                nFault = m_emulator.AddFault(fault);
            }
            EXPECT_EQ(pPage->Download(Target().u16string().c_str(), 0), 1);
            EXPECT_TRUE(LastFailure().starts_with(row.expected)) << LastFailure();
            // Only rows that added a fault can count a hit; the refused-connection row leaves
            // nFault at -1.
            if (nFault >= 0) {
                EXPECT_EQ(m_emulator.FaultHits(nFault), 1);
            }
            ::setenv("QUILLORY_CONNECT_TO", connectTo.c_str(), 1);
            m_emulator.ClearFaults();
            // The target is left as it was: absent without an old copy, still "old copy" with one.
            EXPECT_TRUE(FolderHoldsOnly(Target().parent_path(), bOldCopy ? 1 : 0));
            if (bOldCopy) {
                EXPECT_EQ(Contents(Target()), "old copy");
            }

            // The next try brings the file and replaces the old copy.
            EXPECT_EQ(pPage->Download(Target().u16string().c_str(), 0), 0) << LastFailure();
            EXPECT_EQ(Contents(Target()), strFile);
            EXPECT_TRUE(FolderHoldsOnly(Target().parent_path(), 1));
        }
    }
}

// A capture whose own bytes happen to be a status document is still the file when its
// length is the listed one; without a listed length such a body is refused.
TEST_F(Cloud, AStatusDocumentIsRefusedUnlessTheListingVouchesForIt) {
    // A body that parses as a status document with status 0 and is exactly the seeded file's
    // content.
    const std::string strDocument =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><note><status>0</status></note>";
    const std::int64_t nId = m_emulator.AddFile(
        kUser, QuilloryCloud::SeedFile{"120.txt", strDocument, "", std::string()});
    ASSERT_EQ(SignIn(), 0);
    std::filesystem::create_directories(Target().parent_path());
    const std::filesystem::path target = Target().parent_path() / "120.txt";
    // With the document's own length given as the listed size, the download is accepted and
    // written whole.
    ASSERT_EQ(DirectDownload(nId, target, static_cast<std::int64_t>(strDocument.size())), true)
        << LastFailure();
    EXPECT_EQ(Contents(target), strDocument);
    std::filesystem::remove(target);
    // Without a size the same body is refused as a status document, and, the target having been
    // removed above, the folder stays empty.
    EXPECT_FALSE(DirectDownload(nId, target));
    EXPECT_EQ(LastFailure(),
              "the reply to the download request is a status document (status 0), not the file");
    EXPECT_TRUE(FolderHoldsOnly(Target().parent_path(), 0));
}

TEST_F(Cloud, AStopEndsAStalledDownloadPromptly) {
    m_emulator.AddFile(kUser, QuilloryCloud::SeedFile{"120.jpg", "x", "", std::string()});
    ASSERT_EQ(SignIn(), 0);
    PagePtr pPage = ListedPage(u"120.jpg");
    ASSERT_NE(pPage, nullptr);
    // The reply is held 20 s; the stopper thread sets m_nStop after 300 ms.
    DelayRequests("/webrelay/directdownload/", 20000);

    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The stop is signalled through the tokener's m_nStop, which the transfer must notice
        // while it waits.
        m_tokener.m_nStop = 1;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(pPage->Download(Target().u16string().c_str(), 0), 1);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    stopper.join();
    // Far below the service's 20-second stall: the transfer did not wait it out.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    m_tokener.m_nStop = 0;
}

TEST_F(Cloud, AStopEndsAnUploadPromptly) {
    const auto source = m_folder / "big.bin";
    std::ofstream(source, std::ios::binary) << std::string(8 << 20, 'u');
    ASSERT_EQ(SignIn(), 0);
    PagePtr pPage(m_pManager->CreatePage(9));
    ASSERT_EQ(pPage->SetSourcePath(source.u16string().c_str(), 0), 0);
    // The upload request is held 6 s; the stop comes at 500 ms and the bound below is 4500 ms.
    DelayRequests("/webrelay/resumebinaryupload/", 6000);  // the emulator's shutdown waits for it

    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        m_tokener.m_nStop = 1;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(pPage->Commit(), 1);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    stopper.join();
    // Well before the service's 6-second stall ends: the upload did not wait it out.
    EXPECT_LT(elapsed, std::chrono::milliseconds(4500));
    // Records the measured stop-to-return time as a property in the test's report.
    RecordProperty(
        "stop_to_return_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    EXPECT_FALSE(m_emulator.FindProductFile(kUser, "9.file").has_value());
    m_tokener.m_nStop = 0;
}

TEST_F(Cloud, AnUntrustedCertificateRefusesTheConnection) {
    // Another emulator's CA is trusted instead of this one's.
    QuilloryCloud::Loopback other({}, false);
    ASSERT_TRUE(other.Started()) << other.Error();
    // ScopedEnvironment holds QUILLORY_CA_FILE for this scope only; no /member/ request may reach
    // the emulator, so the refusal comes before any request is sent.
    quillory::test::ScopedEnvironment caFile("QUILLORY_CA_FILE", other.CaPath().string());
    EXPECT_EQ(SignIn(), 1);
    EXPECT_TRUE(m_emulator.Requests("/member/").empty());
    EXPECT_TRUE(LastFailure().starts_with("the server's certificate is not trusted ("))
        << LastFailure();
}

// Each kind of fault, on the listing or a download, says what failed in its own words.
TEST_F(Cloud, AFailureSaysWhy) {
    using QuilloryCloud::FaultKind;
    struct Row {
        const char* what;
        FaultKind kind;
        const char* path;
        int httpStatus;
        const char* statusText;
        std::string expected;
    };
    // Rows cover the listing's browse and sync-folder requests and the download request; the two
    // refused rows show that HTTP 503 in place of 200 does not change the text.
    const Row rows[] = {
        {"refused", FaultKind::Status, "/folder/browse/", 200, "999",
         "the service refused the browse request (status 999)"},
        {"refused with an error status", FaultKind::Status, "/folder/browse/", 503, "999",
         "the service refused the browse request (status 999)"},
        {"malformed", FaultKind::MalformedXml, "/folder/browse/", 200, "",
         "the reply to the browse request is malformed (not well-formed XML)"},
        {"empty", FaultKind::EmptyBody, "/folder/browse/", 200, "",
         "the reply to the browse request was empty"},
        {"cut", FaultKind::CutBody, "/folder/browse/", 200, "",
         "the connection to info.quillory.example broke off ("},
        {"expired token", FaultKind::TokenExpiry, "/folder/browse/", 200, "",
         "the service refused the browse request: the sign-in token is no longer valid (status "
         "202)"},
        {"sync folder malformed", FaultKind::MalformedXml, "/folder/getmysyncfolder/", 200, "",
         "the reply to the sync folder request is malformed (not well-formed XML)"},
        {"download status", FaultKind::Status, "/webrelay/directdownload/", 404, "301",
         "the service answered HTTP 404 to the download request"},
        {"download cut", FaultKind::CutBody, "/webrelay/directdownload/", 200, "",
         "the connection to web.quillory.example broke off ("},
    };
    m_emulator.AddFile(
        kUser, QuilloryCloud::SeedFile{"120.jpg", std::string(50000, 'j'), "", std::string()});
    std::filesystem::create_directories(Target().parent_path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from its own pass and sign-in, so one row's fault or failure text cannot
        // carry into the next.
        NextPass();
        ASSERT_EQ(SignIn(), 0) << LastFailure();
        QuilloryCloud::Fault fault;
        fault.kind = row.kind;
        fault.pathPrefix = row.path;
        fault.httpStatus = row.httpStatus;
        fault.statusText = row.statusText;
        const int nFault = m_emulator.AddFault(fault);
        int nResult = 0;
        // Download rows fail a download of the listed page; the others fail the full listing.
        if (std::string(row.path).starts_with("/webrelay/")) {
            PagePtr pPage = ListedPage(u"120.jpg");
            ASSERT_NE(pPage, nullptr);
            nResult = pPage->Download(Target().u16string().c_str(), 0);
        } else {
            nResult = m_pManager->ListEntries(0, 0x0FFFFFFFFFFFFFFF);
        }
        EXPECT_EQ(nResult, 1);
        EXPECT_EQ(m_emulator.FaultHits(nFault), 1);
        EXPECT_TRUE(LastFailure().starts_with(row.expected)) << LastFailure();
        m_emulator.ClearFaults();
        NextPass();  // an expired token asks for a new sign-in
        ASSERT_EQ(SignIn(), 0);
        EXPECT_EQ(m_pManager->ListEntries(0, 0x0FFFFFFFFFFFFFFF),
                  0);  // the next operation starts afresh
        // The failure text must be empty again after a successful operation, so it describes only
        // the latest one.
        EXPECT_EQ(LastFailure(), "");
    }
}

TEST_F(Cloud, LocalAndSignInFailuresSayWhy) {
    EXPECT_EQ(m_pManager->SignIn(u"alice", u"wrong"), 1216);
    EXPECT_EQ(LastFailure(), "the service refused the user id or password (status 232)");
    ASSERT_EQ(SignIn(), 0);
    m_emulator.AddFile(kUser, QuilloryCloud::SeedFile{"120.jpg", "x", "", std::string()});
    PagePtr pPage = ListedPage(u"120.jpg");
    ASSERT_NE(pPage, nullptr);
    const std::filesystem::path missing = m_folder / "no such folder" / "120.jpg";
    EXPECT_EQ(pPage->Download(missing.u16string().c_str(), 0), 1);
    // The text names the missing folder and appends the system's message for the failed file
    // creation.
    EXPECT_EQ(LastFailure(), "cannot create a file in " + missing.parent_path().string() +
                                 ": No such file or directory");

    NextPass();
    // Nothing listens there.
    quillory::test::ScopedEnvironment connectTo("QUILLORY_CONNECT_TO", "127.0.0.1:1");
    // The token record is cleared so sign-in needs the network and meets the address where nothing
    // listens.
    m_tokener.Clear();
    EXPECT_EQ(SignIn(), 1);
    EXPECT_TRUE(LastFailure().starts_with("the host api.quillory.example cannot be reached ("))
        << LastFailure();
}

}  // namespace

// Downloads a pass expects travel ahead of its Download calls, a few at a time: each asked-for
// file arrives whole and is fetched once. One too large to fetch ahead, ones skipped (one
// while others were in the air, several by a file asked for further on), one asked into another
// folder and ones never asked for leave nothing behind, not even an open file.
TEST_F(Cloud, FilesFetchedAheadArriveWholeOnceAndTheRestLeaveNothing) {
    // Eleven 30000-byte files lettered 'a' to 'k', plus one of (1 << 20) + 1 = 1048577 bytes, one
    // byte over 1 MiB.
    const std::vector<std::int64_t> ids = SeedLettered(11, 30000);
    const std::int64_t nLarge = m_emulator.AddFile(
        kUser,
        QuilloryCloud::SeedFile{"large.txt", std::string((1 << 20) + 1, 'L'), "", std::string()});
    std::map<std::int64_t, PagePtr> pages = SignInAndList();
    ASSERT_EQ(pages.size(), 12u);
    const std::filesystem::path data = Data(), other = m_folder / "Other";
    std::filesystem::create_directories(other);

    std::vector<std::int64_t> expected = ids;
    // The expected order is ids[0], ids[1], the large file, then ids[2] to ids[10].
    expected.insert(expected.begin() + 2, nLarge);
    Expect(expected, data);
    // Asking ids[3] after the large file skips ids[2]; asking ids[8] skips ids[4] to ids[7];
    // ids[5] is then asked into Other and ids[10] never.
    const std::vector<std::int64_t> asked = {ids[0], ids[1], nLarge, ids[3], ids[8], ids[9]};
    for (const std::int64_t nId : asked) {
        EXPECT_EQ(DownloadInto(*pages.at(nId), data), 0) << LastFailure();
    }
    EXPECT_EQ(DownloadInto(*pages.at(ids[5]), other), 0) << LastFailure();
    Expect({}, data);

    for (int i : {0, 1, 3, 8, 9}) {
        EXPECT_EQ(Contents(data / ("ahead" + std::to_string(i) + ".txt")),
                  std::string(30000, char('a' + i)));
    }
    EXPECT_EQ(Contents(data / "large.txt"), std::string((1 << 20) + 1, 'L'));
    // Data holds exactly the six files asked for into it, so nothing fetched ahead and then
    // skipped is left there.
    EXPECT_TRUE(FolderHoldsOnly(data, asked.size()));
    // ids[5] has letter 'f' and is that folder's only file.
    EXPECT_EQ(Contents(other / "ahead5.txt"), std::string(30000, 'f'));
    EXPECT_TRUE(FolderHoldsOnly(other, 1));
    EXPECT_EQ(OpenFilesIn(data), 0);
    // Each asked-for file was requested once; every other file at most once, except ids[5], which
    // may have been fetched ahead into Data and then again into Other.
    const std::map<std::int64_t, int> requests = DownloadRequests();
    for (const std::int64_t nId : asked) {
        EXPECT_EQ(requests.at(nId), 1) << nId;
    }
    for (const auto& [nId, nRequests] : requests) {
        EXPECT_LE(nRequests, nId == ids[5] ? 2 : 1) << nId;
    }
}

// While the pass waits for one file the next ones are on their way: five downloads the
// service holds back 400 ms each take far less than five holds.
TEST_F(Cloud, FilesExpectedTravelWhileOneIsWaitedFor) {
    const std::vector<std::int64_t> ids = SeedLettered(5, 1000);
    std::map<std::int64_t, PagePtr> pages = SignInAndList();
    ASSERT_EQ(pages.size(), 5u);
    // A count of -1 holds every download request 400 ms.
    DelayRequests("/webrelay/directdownload/", 400, -1);

    const auto started = std::chrono::steady_clock::now();
    Expect(ids, Data());
    for (const std::int64_t nId : ids) {
        EXPECT_EQ(DownloadInto(*pages.at(nId), Data()), 0) << LastFailure();
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    Expect({}, Data());
    // Five downloads one after another would take at least 5 * 400 = 2000 ms; the 1600 ms bound
    // needs some of them to overlap.
    EXPECT_LT(elapsed, std::chrono::milliseconds(4 * 400)) << "one after the other";
    EXPECT_TRUE(FolderHoldsOnly(Data(), 5));
}

// A download fetched ahead that fails fails its own page, in a download's words, and no other;
// asked again, that page fetches it anew.
TEST_F(Cloud, AFailedDownloadAheadFailsOnlyItsOwnPage) {
    const std::vector<std::int64_t> ids = SeedLettered(4, 50000);
    std::map<std::int64_t, PagePtr> pages = SignInAndList();
    ASSERT_EQ(pages.size(), 4u);
    const std::filesystem::path data = Data();
    QuilloryCloud::Fault cut;
    cut.kind = QuilloryCloud::FaultKind::CutBody;
    cut.pathPrefix = "/webrelay/directdownload/";
    cut.cutAfterBytes = 20000;
    // A single cut, hit once, so exactly one of the four downloads should fail.
    const int nCut = m_emulator.AddFault(cut);  // whichever request comes first

    Expect(ids, data);
    std::vector<std::int64_t> failed;
    for (const std::int64_t nId : ids) {
        if (DownloadInto(*pages.at(nId), data) != 0) {
            failed.push_back(nId);
            EXPECT_TRUE(
                LastFailure().starts_with("the connection to web.quillory.example broke off"))
                << LastFailure();
        }
    }
    Expect({}, data);
    EXPECT_EQ(m_emulator.FaultHits(nCut), 1);
    ASSERT_EQ(failed.size(), 1u);
    std::int64_t nCutId = 0;
    // The cut request is the one whose log entry has faultApplied set; its id is parsed from after
    // "&fi=".
    for (const auto& request : m_emulator.Requests("/webrelay/directdownload/")) {
        if (!request.faultApplied.empty())
            nCutId = std::stoll(request.target.substr(request.target.find("&fi=") + 4));
    }
    EXPECT_EQ(failed.front(), nCutId);
    // Three whole files and no trace of the cut one; asked again, that page fetches it and the
    // folder holds four.
    EXPECT_TRUE(FolderHoldsOnly(data, 3));
    EXPECT_EQ(DownloadInto(*pages.at(nCutId), data), 0) << LastFailure();
    EXPECT_TRUE(FolderHoldsOnly(data, 4));
}

// A stop ends downloads fetched ahead as promptly as one alone, and they leave nothing.
TEST_F(Cloud, AStopEndsDownloadsAheadPromptly) {
    const std::vector<std::int64_t> ids = SeedLettered(3, 1000);
    std::map<std::int64_t, PagePtr> pages = SignInAndList();
    ASSERT_EQ(pages.size(), 3u);
    const std::filesystem::path data = Data();
    // All three downloads are held 4000 ms; the stop comes at 300 ms.
    DelayRequests("/webrelay/directdownload/", 4000, -1);

    Expect(ids, data);
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_tokener.m_nStop = 1;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(DownloadInto(*pages.at(ids[0]), data), 1);
    // The page waited for fails with the stop's own text.
    EXPECT_EQ(LastFailure(), "stopped on request");
    Expect({}, data);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    stopper.join();
    m_tokener.m_nStop = 0;
    EXPECT_LT(elapsed, std::chrono::seconds(3));  // the service held them for four
    EXPECT_TRUE(FolderHoldsOnly(data, 0));
    EXPECT_EQ(OpenFilesIn(data), 0);
}
