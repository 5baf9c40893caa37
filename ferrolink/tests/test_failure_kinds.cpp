// The kind of a failure is decided where it happens and read beside its text: refused
// credentials, a host that cannot be reached, an untrusted certificate, a service error, a local
// file, a stop.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "support/manager_fixture.h"
#include "support/scratch_path.h"
#include "transport/curl_transport.h"

using Harbor::FailureKind;
using HarborKestrel::FailureKindFor;

namespace {

// Failures to resolve, connect, send, receive or finish a transfer, and TLS handshake errors, are
// Unreachable. Certificate verification errors are CertificateUntrusted, a callback abort is
// Stopped, and write and memory errors are LocalError. Malformed replies and redirect loops are
// ServiceError, and CURLE_OK is None.
TEST(CurlFailureKind, EachCodeHasTheKindACallerActsOn) {
    const std::pair<CURLcode, FailureKind> rows[] = {
        {CURLE_COULDNT_RESOLVE_HOST, FailureKind::Unreachable},
        {CURLE_COULDNT_RESOLVE_PROXY, FailureKind::Unreachable},
        {CURLE_COULDNT_CONNECT, FailureKind::Unreachable},
        {CURLE_OPERATION_TIMEDOUT, FailureKind::Unreachable},
        {CURLE_SEND_ERROR, FailureKind::Unreachable},
        {CURLE_RECV_ERROR, FailureKind::Unreachable},
        {CURLE_GOT_NOTHING, FailureKind::Unreachable},
        {CURLE_PARTIAL_FILE, FailureKind::Unreachable},
        {CURLE_SSL_CONNECT_ERROR, FailureKind::Unreachable},
        {CURLE_PEER_FAILED_VERIFICATION, FailureKind::CertificateUntrusted},
        {CURLE_SSL_CACERT_BADFILE, FailureKind::CertificateUntrusted},
        {CURLE_SSL_PINNEDPUBKEYNOTMATCH, FailureKind::CertificateUntrusted},
        {CURLE_ABORTED_BY_CALLBACK, FailureKind::Stopped},
        {CURLE_WRITE_ERROR, FailureKind::LocalError},
        {CURLE_OUT_OF_MEMORY, FailureKind::LocalError},
        {CURLE_WEIRD_SERVER_REPLY, FailureKind::ServiceError},
        {CURLE_TOO_MANY_REDIRECTS, FailureKind::ServiceError},
        {CURLE_OK, FailureKind::None},
    };
    for (const auto& [code, kind] : rows) {
        // Labels each row with libcurl's own text for the code, so a failing row is recognizable
        // in the output.
        SCOPED_TRACE(curl_easy_strerror(code));
        EXPECT_EQ(FailureKindFor(code), kind);
    }
}

// Every operation, against canned replies: what it returns, and the kind and text read after it.
class FailureKinds : public ManagerFixture {
protected:
    // Queues the gateway reply that sign-in reads before the token step; rows that reach the token
    // step queue it first.
    void QueueGateway() {
        m_transport.Reply(Reply("<servicegateway>gw.quillory.example</servicegateway>"));
    }
    // The folders, then a listing of one capture, 120.jpg with id 55.
    Harbor::IPage* ListOneCapture() {
        // Returns nullptr when the listing fails, so the download rows return -1 instead of using
        // a missing page. A returned page must be released by the caller.
        QueueFolders();
        m_transport.Reply(Reply("<file><display>MTIwLmpwZw==</display><id>55</id></file>"));
        if (m_pManager->ListEntries(0, 1) != Harbor::kResultOk) return nullptr;
        return m_pManager->GetPage(0);
    }
};

TEST_F(FailureKinds, EachFailureIsReadWithItsKind) {
    const std::filesystem::path folder = ScratchPath("ferrolink_failure_kinds");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Paths are UTF-16 because Download takes a char16_t string; the second path lies in a folder
    // that is never created.
    const std::u16string strTarget = (folder / "120.jpg").u16string();
    const std::u16string strNoFolder = (folder / "missing" / "120.jpg").u16string();

    struct Row {
        const char* what;
        std::function<int()> act;
        int result;
        FailureKind kind;
    };
    // Wraps a sign-in with a given password as a callable; the rows call it at once with ().
    auto signIn = [this](const char16_t* pszPassword) {
        return [this, pszPassword] { return m_pManager->SignIn(u"alice", pszPassword); };
    };
    auto download = [this](const std::u16string& strPath, CannedReply reply) {
        // Path and reply are captured by value because the rows are stored and run later. Each run
        // lists first and queues the download reply only after the listing has used its own, so
        // Download is the one to consume it.
        return [this, strPath, reply] {
            Harbor::IPage* pPage = ListOneCapture();
            if (!pPage) return -1;
            m_transport.Queue(reply);
            const int nResult = pPage->Download(strPath.c_str(), 0);
            pPage->Release();
            return nResult;
        };
    };
    // These are canned transport outcomes: a refused connection; a refusal that also carries an
    // error text and the certificate kind; an HTTP 503 with a body; a body cut off after it is
    // sent; and a plain picture body.
    CannedReply refused;
    refused.bRefused = true;
    CannedReply untrusted = refused;
    untrusted.strError = "the server's certificate is not trusted";
    untrusted.kind = FailureKind::CertificateUntrusted;
    CannedReply serverError;
    serverError.body = "<html>busy</html>";
    serverError.nHttpStatus = 503;
    CannedReply cut;
    cut.body = "half a pic";
    cut.bCutAfterBody = true;
    CannedReply picture;
    picture.body = "picture bytes";

    const std::vector<Row> rows = {
        {"password refused at the token step",
         [&] {
             QueueGateway();
             m_transport.Reply(Reply("", "232"));
             return signIn(u"wrong")();
         },
         Harbor::kResultBadCredentials, FailureKind::CredentialsRefused},
        {"unknown user at the token step",
         [&] {
             QueueGateway();
             m_transport.Reply(Reply("", "222"));
             return signIn(u"pw")();
         },
         Harbor::kResultBadCredentials, FailureKind::CredentialsRefused},
        {"no password", [&] { return m_pManager->SignIn(u"alice", nullptr); },
         Harbor::kResultBadCredentials, FailureKind::CredentialsRefused},
        {"gateway refuses the request",
         [&] {
             m_transport.Reply(Reply("", "400"));
             return signIn(u"pw")();
         },
         Harbor::kResultFailed, FailureKind::ServiceError},
        {"connection refused",
         [&] {
             m_transport.Queue(refused);
             return signIn(u"pw")();
         },
         Harbor::kResultFailed, FailureKind::Unreachable},
        {"certificate not trusted",
         [&] {
             m_transport.Queue(untrusted);
             return signIn(u"pw")();
         },
         Harbor::kResultFailed, FailureKind::CertificateUntrusted},
        {"listing not well-formed",
         [&] {
             QueueFolders();
             m_transport.Reply("<r><status>0</status><file>");
             return m_pManager->ListEntries(0, 1);
         },
         Harbor::kResultFailed, FailureKind::ServiceError},
        {"listing under HTTP 503",
         [&] {
             QueueFolders();
             m_transport.Queue(serverError);
             return m_pManager->ListEntries(0, 1);
         },
         Harbor::kResultFailed, FailureKind::ServiceError},
        {"listing stopped",
         [&] {
             // A tokener value of 1 requests a stop; it goes back to 0 so the rows after are not
             // stopped.
             m_tokener.m_nValue = 1;
             const int nResult = m_pManager->ListEntries(0, 1);
             m_tokener.m_nValue = 0;
             return nResult;
         },
         Harbor::kResultFailed, FailureKind::Stopped},
        {"download under HTTP 503", download(strTarget, serverError), Harbor::kResultFailed,
         FailureKind::ServiceError},
        {"download cut off", download(strTarget, cut), Harbor::kResultFailed,
         FailureKind::Unreachable},
        {"download into a folder that is not there", download(strNoFolder, picture),
         Harbor::kResultFailed, FailureKind::LocalError},
        {"a download that arrives", download(strTarget, picture), Harbor::kResultOk,
         FailureKind::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Drops replies a row left unused and the tokener's bytes, so each row sees only what it
        // queues itself.
        m_transport.m_replies.clear();
        m_tokener.m_strBytes.clear();
        m_pManager->SetTokener(&m_tokener);  // folders are looked up afresh
        EXPECT_EQ(row.act(), row.result);
        EXPECT_EQ(Harbor::GetLastFailureKind(), row.kind);
        // The text is set together with the kind: a failure always has one.
        EXPECT_EQ(std::u16string(Harbor::GetLastFailureText()).empty(),
                  row.kind == FailureKind::None);
    }
    std::filesystem::remove_all(folder);
}

// A later operation that succeeds clears the kind with the text, so a reader never pairs an old
// kind with a new outcome.
TEST_F(FailureKinds, ASuccessClearsTheKind) {
    // The first listing gets text that is not XML and must fail as a ServiceError.
    QueueFolders();
    m_transport.Reply("not xml");
    ASSERT_EQ(m_pManager->ListEntries(0, 1), Harbor::kResultFailed);
    ASSERT_EQ(Harbor::GetLastFailureKind(), FailureKind::ServiceError);
    // Only a listing reply is queued, so the second ListEntries runs without new folder replies.
    // Its success must reset the kind to None and the text to empty.
    m_transport.Reply(Reply(""));
    EXPECT_EQ(m_pManager->ListEntries(0, 1), Harbor::kResultOk);
    EXPECT_EQ(Harbor::GetLastFailureKind(), FailureKind::None);
    EXPECT_EQ(std::u16string(Harbor::GetLastFailureText()), u"");
}

}  // namespace
