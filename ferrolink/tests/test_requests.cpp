// Exact request targets, header lines and bodies of every request kind.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "protocol/folder_requests.h"
#include "protocol/sign_in.h"
#include "protocol/transfer.h"
#include "support/scratch_path.h"
#include "support/session_fixture.h"

using namespace HarborKestrel;

namespace {

// Every XML body begins with this declaration.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// These three header lines, in this order, are expected on every request in the table and on the
// download.
const std::vector<std::string> kCommon = {"Cookie:ONE_VER=1_0", "Cookie:path=/",
                                          "Content-type:application/x-www-form-urlencoded"};
// A 128-character checksum text that must pass into upload targets unchanged.
const std::string kSha(128, 'a');
// Attribute markup that is placed into init-upload targets. The recorded target is compared here
// in its raw form, so the markup appears unescaped.
const std::string kAttribute = "<FileSHA>" + kSha + "</FileSHA><VN>2</VN><VD>1.6</VD>";

// send performs one request and fills the reply text; the other fields are the expected host,
// target and body.
struct RequestCase {
    const char* pszName;
    std::function<bool(std::string&)> send;
    const char* pszHost;
    std::string strTarget;
    std::string strBody;
};

class RequestTable : public SessionFixture {};

// After SignInPlainly the session holds the values the expected bodies show, such as token tk1.
// Info requests carry an XML body; web-relay requests carry their parameters in the query and have
// an empty body, except for resume.
TEST_F(RequestTable, EveryRequestKindSendsItsDesignedTargetHeadersAndBody) {
    SignInPlainly();
    const char* info = "info.quillory.example";
    const char* web = "web.quillory.example";
    const RequestCase cases[] = {
        {"service gateway",
         [](std::string& r) {
             // The service gateway request goes to the fixed API host and carries the password
             // digest as given.
             return RequestServiceGateway(u"alice", u"900150983cd24fb0d6963f7d28e17f72", r);
         },
         "api.quillory.example", "/member/requestservicegateway/",
         kDecl +
             "<requestservicegateway><userid>alice</"
             "userid><password>900150983cd24fb0d6963f7d28e17f72"
             "</password><language>zh_TW</language><service>1</service></requestservicegateway>"},
        {"sync folder", [](std::string& r) { return GetMySyncFolder(r); }, info,
         "/folder/getmysyncfolder/",
         kDecl + "<getmysyncfolder><userid>alice</userid><token>tk1</token></getmysyncfolder>"},
        {"browse", [](std::string& r) { return BrowseFolder(77, r); }, info, "/folder/browse/",
         kDecl + "<browse><token>tk1</token><language>zh_TW</language><userid>alice</userid>"
                 "<folderid>77</folderid><computerseq>1</computerseq><page><pageno>1</pageno>"
                 "<pagesize>5</pagesize><enable>0</enable></page><sortby>2</sortby>"
                 "<sortdirection>1</sortdirection></browse>"},
        {"propfind folder",
         [](std::string& r) { return PropFind(77, u"Quillory", EntryKind::Folder, r); }, info,
         "/find/propfind/",
         kDecl + "<propfind><token>tk1</token><userid>alice</userid><parent>77</parent>"
                 "<find>UXVpbGxvcnk%3D</find><type>system.folder</type></propfind>"},
        {"propfind file",
         [](std::string& r) { return PropFind(-5, u"book.info", EntryKind::File, r); }, info,
         "/find/propfind/",
         kDecl + "<propfind><token>tk1</token><userid>alice</userid><parent>-5</parent>"
                 "<find>Ym9vay5pbmZv</find><type>system.file</type></propfind>"},
        {"create folder", [](std::string& r) { return CreateFolder(12, r); }, info,
         "/folder/create/",
         kDecl + "<create><token>tk1</token><userid>alice</userid><parent>12</parent>"
                 "<isencrypted>1</isencrypted><display>UXVpbGxvcnk%3D</display></create>"},
        {"rename", [](std::string& r) { return RenameFile(9, u"\u00e9\u20ac.txt", r); }, info,
         "/file/rename/",
         kDecl + "<rename><token>tk1</token><userid>alice</userid><id>9</id>"
                 "<display>w6nigqwudHh0</display><isencrypted>0</isencrypted></rename>"},
        {"remove", [](std::string& r) { return RemoveFile(-9223372036854775807LL - 1, r); }, info,
         "/file/remove/",
         kDecl + "<remove><token>tk1</token><userid>alice</userid><id>-9223372036854775808</id></"
                 "remove>"},
        {"update attribute",
         [](std::string& r) {
             // Attribute text is inserted into the body as it is, line feed included; values such
             // as the user id are XML-escaped instead.
             const std::string strAttr = "<Tag>aGk%3D</Tag>\n";
             return UpdateAttribute(9, &strAttr, r);
         },
         info, "/file/updateattribute/",
         kDecl + "<updateattribute><token>tk1</token><userid>alice</userid><fileid>9</fileid>"
                 "<attribute><Tag>aGk%3D</Tag>\n</attribute></updateattribute>"},
        {"update attribute, none", [](std::string& r) { return UpdateAttribute(9, nullptr, r); },
         info, "/file/updateattribute/",
         kDecl + "<updateattribute><token>tk1</token><userid>alice</userid><fileid>9</fileid>"
                 "<attribute></attribute></updateattribute>"},
        {"entry info", [](std::string& r) { return GetEntryInfo(31, r); }, info,
         "/fsentry/getentryinfo/",
         kDecl + "<getentryinfo><token>tk1</token><isfolder>0</isfolder><entryid>31</entryid></"
                 "getentryinfo>"},
        {"init upload, new file",
         [](std::string& r) {
             // For a new file the target carries the checksum in sg and the size in fs, after the
             // encoded name, the parent and the attribute.
             InitUploadParams p;
             p.strName = "120.jpg";
             p.nParentId = 6;
             p.pAttribute = &kAttribute;
             p.strChecksum = kSha;
             p.nSize = 20000;
             return InitBinaryUpload(p, r);
         },
         web,
         "/webrelay/initbinaryupload/?&dis=61839204&tk=tk1&na=MTIwLmpwZw%3D%3D&pa=6&at=" +
             kAttribute + "&sg=" + kSha + "&fs=20000",
         ""},
        {"init upload, replacing",
         [](std::string& r) {
             InitUploadParams p;
             p.strName = "book.info";
             p.nParentId = 6;
             p.pAttribute = &kAttribute;
             // A non-zero nFileId turns this into a replacement: fi=44 is added, sg becomes
             // SYSTEM.RESERVED in place of a checksum, and fs is left out.
             p.nFileId = 44;
             return InitBinaryUpload(p, r);
         },
         web,
         "/webrelay/initbinaryupload/?&dis=61839204&tk=tk1&na=Ym9vay5pbmZv&pa=6&at=" + kAttribute +
             "&fi=44&sg=SYSTEM.RESERVED",
         ""},
        {"init upload, no attribute, empty file",
         [](std::string& r) {
             // Without pAttribute the at parameter is left out completely. The unset size still
             // produces fs=0 because a checksum is given.
             InitUploadParams p;
             p.strName = "0";
             p.nParentId = 6;
             p.strChecksum = kSha;
             return InitBinaryUpload(p, r);
         },
         web,
         "/webrelay/initbinaryupload/?&dis=61839204&tk=tk1&na=MA%3D%3D&pa=6&sg=" + kSha + "&fs=0",
         ""},
        {"resume", [](std::string& r) { return ResumeBinaryUpload("X-1", "bytes", r); }, web,
         "/webrelay/resumebinaryupload/?&dis=61839204&tk=tk1&tx=X-1", "bytes"},
        {"finish, no latest checksum",
         [](std::string& r) { return FinishBinaryUpload("X-1", "", r); }, web,
         "/webrelay/finishbinaryupload/?&dis=61839204&tk=tk1&tx=X-1&lsg=", ""},
        {"finish", [](std::string& r) { return FinishBinaryUpload("X-1", kSha, r); }, web,
         "/webrelay/finishbinaryupload/?&dis=61839204&tk=tk1&tx=X-1&lsg=" + kSha, ""},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each case starts with no recorded requests and one queued reply, so Last() and the count
        // refer to this call only.
        m_transport.m_requests.clear();
        m_transport.Reply(Reply(""));
        std::string strReply;
        ASSERT_TRUE(c.send(strReply));
        // The reply text comes back unchanged from the transport.
        EXPECT_EQ(strReply, Reply(""));
        ASSERT_EQ(m_transport.m_requests.size(), 1u);
        const RecordedRequest& request = m_transport.Last();
        EXPECT_EQ(request.strHost, c.pszHost);
        EXPECT_EQ(request.strTarget, c.strTarget);
        EXPECT_EQ(request.headerLines, kCommon);
        EXPECT_EQ(request.body, c.strBody);
    }
}

// The token travels as a path segment in the target rather than as a tk parameter. The downloaded
// bytes go to a scratch file, which is removed at the end.
TEST_F(RequestTable, DownloadTargetCarriesTheTokenAsAPathSegment) {
    SignInPlainly();
    m_transport.Reply("file bytes");
    const auto path = ScratchPath("request_table_download");
    ASSERT_TRUE(DirectDownload(73, path));
    EXPECT_EQ(m_transport.Last().strHost, "web.quillory.example");
    EXPECT_EQ(m_transport.Last().strTarget,
              "/webrelay/directdownload/tk1/?&dis=61839204&fi=73&pv=0");
    EXPECT_EQ(m_transport.Last().headerLines, kCommon);
    EXPECT_EQ(m_transport.Last().body, "");
    std::filesystem::remove(path);
}

// AcquireToken needs no prior sign-in. Its headers must be, in order: the sid cookie, the three
// common lines, then Authorization.
TEST_F(RequestTable, AcquireTokenIsSignedAndCarriesItsHeadersInOrder) {
    std::string strReply;
    m_transport.Reply(Reply(""));
    ASSERT_TRUE(AcquireToken(u"alice", u"d1gest", u"gw.quillory.example", strReply));
    const RecordedRequest& request = m_transport.Last();
    EXPECT_EQ(request.strHost, "gw.quillory.example");
    EXPECT_EQ(request.strTarget, "/member/acquiretoken/");
    ASSERT_EQ(request.headerLines.size(), 5u);
    EXPECT_EQ(request.headerLines[0], "Cookie:sid=61839204");
    EXPECT_EQ(
        std::vector<std::string>(request.headerLines.begin() + 1, request.headerLines.begin() + 4),
        kCommon);

    // Authorization:nonce="N",signature_method="HMAC-SHA1",timestamp="T",signature="S"
    const std::string& auth = request.headerLines[4];
    // The nonce and timestamp are read back from the header so the signature and the body can be
    // checked against them.
    long long nNonce = 0, nTime = 0;
    char szSignature[128] = {};
    ASSERT_EQ(std::sscanf(
                  auth.c_str(),
                  "Authorization:nonce=\"%lld\",signature_method=\"HMAC-SHA1\",timestamp=\"%lld\","
                  "signature=\"%127[^\"]\"",
                  &nNonce, &nTime, szSignature),
              3)
        << auth;
    EXPECT_EQ(auth.back(), '"');
    // The nonce is the timestamp plus an offset from 0 to 32767.
    EXPECT_GE(nNonce - nTime, 0);
    EXPECT_LE(nNonce - nTime, 32767);
    // The timestamp is the current time in seconds, allowing 5 seconds for the test to run.
    EXPECT_NEAR(static_cast<double>(nTime), static_cast<double>(std::time(nullptr)), 5.0);
    const std::string strSignature = szSignature;
    EXPECT_EQ(strSignature,
              SignatureFor(static_cast<std::int32_t>(nNonce), static_cast<std::int32_t>(nTime)));
    // Base64 characters '=', '+' and '/' never appear raw; they must be percent-escaped, as in the
    // known-value test.
    EXPECT_EQ(strSignature.find_first_of("=+/"), std::string::npos);
    // The body repeats the same timestamp that was signed.
    EXPECT_EQ(request.body, kDecl + "<aaa><userid>alice</userid><password>d1gest</password><time>" +
                                std::to_string(nTime) + "</time></aaa>");
}

// A fixed nonce and time make the signature deterministic, so it can be compared with a constant.
TEST(Signature, MatchesTheKnownValueForNonce1000AndTime900) {
    // HMAC-SHA1 over "nonce%3D1000%26signature_method%3DHMAC-SHA1%26timestamp%3D900" with the key's
    // 32 ASCII bytes, Base64 of all 20 bytes, then percent-encoded.
    EXPECT_EQ(SignatureFor(1000, 900), "VPItf7I6Ev1vdT6dXw6YhbQ5ok0%3D");
}

// All five XML special characters in session values are turned into entities before they enter a
// body.
TEST_F(RequestTable, ValuesInsertedIntoBodiesAreEscapedAsXml) {
    SignInPlainly();
    TheCloudSession().m_strUserId = u"a<b>&\"c'";
    TheCloudSession().m_strToken = u"t&k";
    m_transport.Reply(Reply(""));
    std::string strReply;
    ASSERT_TRUE(GetMySyncFolder(strReply));
    EXPECT_EQ(
        m_transport.Last().body,
        kDecl +
            "<getmysyncfolder><userid>a&lt;b&gt;&amp;&quot;c&apos;</userid><token>t&amp;k</token>"
            "</getmysyncfolder>");
}

// With no session every call fails before any request is recorded. AcquireToken is given an empty
// host here and sends nothing either.
TEST_F(RequestTable, WithoutASignInNothingIsSent) {
    std::string strReply;
    EXPECT_FALSE(GetMySyncFolder(strReply));
    EXPECT_FALSE(RemoveFile(1, strReply));
    EXPECT_FALSE(FinishBinaryUpload("x", "", strReply));
    EXPECT_FALSE(AcquireToken(u"alice", u"d", u"", strReply));
    EXPECT_TRUE(m_transport.m_requests.empty());
}

// A tokener value of 1 makes the request return false before anything reaches the transport.
TEST_F(RequestTable, AStopRequestSendsNothing) {
    SignInPlainly();
    m_tokener.m_nValue = 1;
    m_transport.Reply(Reply(""));
    std::string strReply;
    EXPECT_FALSE(GetMySyncFolder(strReply));
    EXPECT_TRUE(m_transport.m_requests.empty());
}

// An HTTP 500 does not fail the request; the body is returned so the reply rules can judge its
// status afterwards.
TEST_F(RequestTable, AnHttpErrorStatusStillGivesTheReplyText) {
    SignInPlainly();
    m_transport.Reply(Reply("", "301"), 500);
    std::string strReply;
    EXPECT_TRUE(RemoveFile(3, strReply));
    EXPECT_EQ(strReply, Reply("", "301"));
}

// An empty body is still a successful exchange, and it yields an empty reply text.
TEST_F(RequestTable, AnEmptyReplyBodyIsAnEmptyReplyText) {
    SignInPlainly();
    m_transport.Reply("");
    std::string strReply = "";
    EXPECT_TRUE(RemoveFile(3, strReply));
    EXPECT_EQ(strReply, "");
}

}  // namespace
