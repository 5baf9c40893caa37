// book.info: fetching only when it changed, storing it with its checksum and fields.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <testing/scoped_environment.h>

#include "support/manager_fixture.h"
#include "support/scratch_path.h"

using namespace HarborKestrel;

namespace {

// Each test gets a 10-byte source file with "hello page" and a private TMPDIR, since fetched
// book.info copies are written under the temporary folder.
class BookInfo : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        m_source = ScratchPath("book_info_source");
        // These 10 bytes are what kSha digests and what later shows up as fs=10 in the upload
        // target.
        std::ofstream(m_source, std::ios::binary) << "hello page";
        // Fetched copies go to the temporary folder; give this process its own.
        m_temp = ScratchPath("book_info_temp");
        std::filesystem::create_directories(m_temp);
        m_tmpdir = std::make_unique<quillory::test::ScopedEnvironment>("TMPDIR", m_temp.string());
    }
    void TearDown() override {
        // TMPDIR is restored before the folder it pointed to is deleted.
        m_tmpdir.reset();
        std::filesystem::remove_all(m_temp);
        std::filesystem::remove(m_source);
        ManagerFixture::TearDown();
    }
    std::string EntryInfo(const std::string& strAttribute, const std::string& strStatus = "0") {
        return Reply("<attribute>" + strAttribute + "</attribute>", strStatus);
    }
    // The length is in and out: the buffer's capacity goes in, and the length of the path written
    // comes back. 300 leaves room for a terminator in the 301-element m_szPath.
    int Fetch(const char16_t* pszKnown, unsigned nLength = 300) {
        m_nLength = nLength;
        return m_pManager->FetchBookInfo(m_szPath, &m_nLength, pszKnown);
    }
    // On success the path buffer receives the file's checksum, 128 characters.
    int Store() {
        m_nLength = 200;
        return m_pManager->StoreBookInfo(m_source.u16string().c_str(), m_szPath, &m_nLength);
    }

    std::filesystem::path m_source;
    std::filesystem::path m_temp;
    std::unique_ptr<quillory::test::ScopedEnvironment> m_tmpdir;
    char16_t m_szPath[301] = {};
    unsigned m_nLength = 0;
    // SHA-512 of "hello page".
    const std::string kSha =
        "75440c5194e4ca19596bb377e4732923cd7d29b06a804dd612d8c306682e949359ff4e163e6278cb696fd15d9c"
        "aa95ad"
        "510dbae43660447a4cba1f6b9488876b";
};

// A capacity of 259 is refused with 8309, and the length is rewritten to 260. A null known
// checksum is refused with a different code. Neither call reaches the transport.
TEST_F(BookInfo, FetchChecksItsArgumentsBeforeAnyRequest) {
    EXPECT_EQ(Fetch(u"x", 259), 8309);
    EXPECT_EQ(m_nLength, 260u);
    EXPECT_EQ(Fetch(nullptr), static_cast<int>(0x80070057));
    EXPECT_TRUE(m_transport.m_requests.empty());
}

TEST_F(BookInfo, FetchWithoutProductFolderOrBookInfoGivesAnEmptyPath) {
    // An empty product-folder answer ends the fetch successfully with an empty path.
    QueueFolders("");
    EXPECT_EQ(Fetch(u"x"), 0);
    EXPECT_EQ(m_nLength, 0u);

    Harbor::IVaultIOlayout* pOther = Harbor::GetIOManager();
    pOther->SetTokener(&m_tokener);
    // Here the folder is found, but the search for book.info returns no id; the request log shows
    // that the search asked for a system file.
    QueueFolders();
    m_transport.Reply(Reply(""));  // no book.info
    m_nLength = 300;
    EXPECT_EQ(pOther->FetchBookInfo(m_szPath, &m_nLength, u"x"), 0);
    EXPECT_EQ(m_nLength, 0u);
    EXPECT_NE(m_transport.Last().body.find("<find>Ym9vay5pbmZv</find><type>system.file</type>"),
              std::string::npos);
    Harbor::ReleaseIOManager(pOther);
    m_pManager->SetTokener(&m_tokener);
}

TEST_F(BookInfo, AnUnchangedChecksumDownloadsNothing) {
    QueueFolders();
    m_transport.Reply(Reply("<id>31</id>"));
    m_transport.Reply(EntryInfo("<FileSHA>" + kSha + "</FileSHA><VN>4</VN><VD>YWI%3D</VD>"));
    const std::u16string strKnown(kSha.begin(), kSha.end());
    EXPECT_EQ(Fetch(strKnown.c_str()), 0);
    EXPECT_EQ(m_nLength, 0u);
    // Two folder requests, the book.info search and the entry-info request, with no download,
    // because the remote FileSHA equals the known checksum.
    EXPECT_EQ(m_transport.m_requests.size(), 4u);
    EXPECT_EQ(m_transport.Last().body,
              "<?xml version=\"1.0\" "
              "encoding=\"utf-8\"?><getentryinfo><token>tk1</token><isfolder>0</isfolder>"
              "<entryid>31</entryid></getentryinfo>");

    // The text buffer holds 7 characters plus a terminator; the two characters that come back fit,
    // and nText is set to 2.
    char16_t szText[8] = {};
    unsigned nText = 7;
    int nVN = 0;
    ASSERT_EQ(m_pManager->GetBookInfoFields(szText, &nText, &nVN), 0);
    EXPECT_EQ(nVN, 4);
    EXPECT_EQ(std::u16string(szText), u"ab");
    EXPECT_EQ(nText, 2u);
}

TEST_F(BookInfo, AChangedChecksumDownloadsIntoTheTemporaryFolder) {
    QueueFolders();
    m_transport.Reply(Reply("<id>31</id>"));
    m_transport.Reply(EntryInfo("<FileSHA>remote</FileSHA>"));
    // This third reply is the download; it is written under TMPDIR with the entry id 31 as the
    // file name.
    m_transport.Reply("book bytes");
    ASSERT_EQ(Fetch(u"local"), 0);
    const std::filesystem::path expected = m_temp / "31";
    EXPECT_EQ(std::u16string(m_szPath), expected.u16string());
    EXPECT_EQ(m_nLength, expected.u16string().size());
    std::ifstream in(expected, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "book bytes");
    std::filesystem::remove(expected);

    // Missing VN and VD read as 0 and "0".
    char16_t szText[8] = {u'#'};
    unsigned nText = 7;
    // Begins as non-zero so that the reset to 0 for an entry without VN can be seen.
    int nVN = 5;
    ASSERT_EQ(m_pManager->GetBookInfoFields(szText, &nText, &nVN), 0);
    EXPECT_EQ(nVN, 0);
}

TEST_F(BookInfo, AnEntryInfoRefusalForgetsTheBookInfoId) {
    struct Case {
        const char* pszName;
        std::string strReply;
        int nClears;
        std::int64_t nIdAfter;
    };
    // Every case fails with 1. A 202 status clears the token holder once and forgets the id; a 301
    // status forgets it without clearing; an answer with no attribute or no FileSHA keeps id 31.
    const Case cases[] = {
        {"token status", EntryInfo("<FileSHA>x</FileSHA>", "202"), 1, 0},
        {"other status", EntryInfo("<FileSHA>x</FileSHA>", "301"), 0, 0},
        {"no attribute", Reply(""), 0, 31},
        {"no FileSHA", EntryInfo("<VN>1</VN>"), 0, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A fresh fake and a fresh manager for each case make the Clear count and the id belong to
        // that case alone.
        m_tokener = CFakeTokener();
        Harbor::IVaultIOlayout* pManager = Harbor::GetIOManager();
        pManager->SetTokener(&m_tokener);
        QueueFolders();
        m_transport.Reply(Reply("<id>31</id>"));
        m_transport.Reply(c.strReply);
        m_nLength = 300;
        EXPECT_EQ(pManager->FetchBookInfo(m_szPath, &m_nLength, u"x"), 1);
        EXPECT_EQ(m_tokener.m_nClearCalls, c.nClears);
        EXPECT_EQ(static_cast<CIVaultIOlayoutKestrel*>(pManager)->BookInfoIdForTests(), c.nIdAfter);
        Harbor::ReleaseIOManager(pManager);
    }
    m_pManager->SetTokener(&m_tokener);
}

TEST_F(BookInfo, FieldsRoundTripInTheirEncodedForm) {
    ASSERT_EQ(m_pManager->SetBookInfoFields(u"v\u00e9rsion", 9), 0);
    // A null text is refused; the fields stored by the first call stay.
    EXPECT_EQ(m_pManager->SetBookInfoFields(nullptr, 9), 1);
    char16_t szText[32] = {};
    unsigned nText = 3;  // shorter than the encoded text
    int nVN = 0;
    // A capacity of 3 is too short, so the call fails with nText set to 0, but nVN is still filled
    // in.
    EXPECT_EQ(m_pManager->GetBookInfoFields(szText, &nText, &nVN), 1);
    EXPECT_EQ(nText, 0u);
    EXPECT_EQ(nVN, 9);
    nText = 31;
    ASSERT_EQ(m_pManager->GetBookInfoFields(szText, &nText, &nVN), 0);
    EXPECT_EQ(std::u16string(szText), u"v\u00e9rsion");
    EXPECT_EQ(nText, 7u);
}

TEST_F(BookInfo, StoreSendsTheDefaultFieldsAndKeepsTheNewId) {
    QueueFolders();
    m_transport.Reply(Reply("<transid>T1</transid>"));
    m_transport.Reply(Reply(""));
    // 4294967296 lies one past the 32-bit unsigned range, so the kept id must be held in 64 bits.
    m_transport.Reply(Reply("<fileid>4294967296</fileid>"));
    ASSERT_EQ(Store(), 0);
    EXPECT_EQ(std::u16string(m_szPath), std::u16string(kSha.begin(), kSha.end()));
    EXPECT_EQ(m_nLength, 128u);
    const std::string strAttribute = "<FileSHA>" + kSha + "</FileSHA><VN>2</VN><VD>1.6</VD>";
    ASSERT_EQ(m_transport.m_requests.size(), 5u);
    // The first store has no file id yet: the upload target carries the default fields VN 2 and VD
    // 1.6, the checksum as sg, and the file size as fs.
    EXPECT_EQ(m_transport.m_requests[2].strTarget,
              "/webrelay/initbinaryupload/?&dis=61839204&tk=tk1&na=Ym9vay5pbmZv&pa=6&at=" +
                  strAttribute + "&sg=" + kSha + "&fs=10");
    // The fourth request carries the file bytes themselves.
    EXPECT_EQ(m_transport.m_requests[3].body, "hello page");
    EXPECT_EQ(m_pManager->BookInfoIdForTests(), 4294967296LL);
    EXPECT_EQ(m_pManager->TransIdForTests(), u"T1");
    EXPECT_EQ(m_pManager->ProductFolderIdForTests(), 0);  // a store never touches it

    // The next store replaces the file it made, carrying the fields that were set.
    m_pManager->SetBookInfoFields(u"ab", 4);
    // Only two replies are queued for the second store; its target names the kept id as fi and
    // carries sg=SYSTEM.RESERVED in place of the checksum and size.
    m_transport.Reply(Reply("<id>6</id>"));
    m_transport.Reply(Reply("<fileid>4294967296</fileid>"));
    ASSERT_EQ(Store(), 0);
    EXPECT_EQ(m_transport.Last().strTarget,
              "/webrelay/initbinaryupload/?&dis=61839204&tk=tk1&na=Ym9vay5pbmZv&pa=6&at=<FileSHA>" +
                  kSha + "</FileSHA><VN>4</VN><VD>YWI%3D</VD>&fi=4294967296&sg=SYSTEM.RESERVED");
}

// The fields read from the service go back into the attribute as element text, never as markup.
TEST_F(BookInfo, FetchedFieldsTravelBackAsText) {
    QueueFolders();
    m_transport.Reply(Reply("<id>31</id>"));
    // The VD text holds escaped markup; after the fetch it must go into the next upload escaped
    // the same way, so no extra VN element can appear.
    m_transport.Reply(
        EntryInfo("<FileSHA>x</FileSHA><VN>3</VN><VD>1&amp;2&lt;/VD&gt;&lt;VN&gt;9</VD>"));
    ASSERT_EQ(Fetch(u"x"), 0);
    m_transport.Reply(Reply("<id>6</id>"));
    m_transport.Reply(Reply("<fileid>31</fileid>"));
    ASSERT_EQ(Store(), 0);
    EXPECT_EQ(
        m_transport.Last().strTarget,
        "/webrelay/initbinaryupload/?&dis=61839204&tk=tk1&na=Ym9vay5pbmZv&pa=6&at=<FileSHA>" +
            kSha +
            "</FileSHA><VN>3</VN><VD>1&amp;2&lt;/VD&gt;&lt;VN&gt;9</VD>&fi=31&sg=SYSTEM.RESERVED");
}

TEST_F(BookInfo, StoreCreatesTheProductFolderWhenMissing) {
    // With no product folder, the store first sends /folder/create/ and then uploads into the new
    // folder, id 66.
    QueueFolders("");
    m_transport.Reply(Reply("<id>66</id>"));
    m_transport.Reply(Reply("<fileid>1</fileid>"));
    ASSERT_EQ(Store(), 0);
    EXPECT_EQ(m_transport.m_requests[2].strTarget, "/folder/create/");
    EXPECT_NE(m_transport.Last().strTarget.find("&pa=66&"), std::string::npos);
}

TEST_F(BookInfo, StoreRefusals) {
    m_nLength = 127;
    // A missing source file and a null path both fail before any request is sent.
    EXPECT_EQ(m_pManager->StoreBookInfo(u"/nonexistent/book.info", m_szPath, &m_nLength), 1);
    EXPECT_EQ(m_pManager->StoreBookInfo(nullptr, m_szPath, &m_nLength), 1);
    EXPECT_TRUE(m_transport.m_requests.empty());
    QueueFolders();
    // A capacity of 127 cannot hold the 128-character checksum; the store stops after the two
    // folder requests, with the needed length 128 reported back.
    EXPECT_EQ(m_pManager->StoreBookInfo(m_source.u16string().c_str(), m_szPath, &m_nLength), 8309);
    EXPECT_EQ(m_nLength, 128u);
    EXPECT_EQ(m_transport.m_requests.size(), 2u);  // nothing is uploaded
}

TEST_F(BookInfo, AFailedStoreKeepsTheTransactionId) {
    QueueFolders();
    m_transport.Reply(Reply("<transid>T7</transid>"));
    // The transaction id from the third reply survives the refused upload, and no book.info id is
    // recorded.
    m_transport.Reply(Reply("", "313"));
    EXPECT_EQ(Store(), 1);
    EXPECT_EQ(m_pManager->TransIdForTests(), u"T7");
    EXPECT_EQ(m_pManager->BookInfoIdForTests(), 0);
}

}  // namespace
