// Failure texts of the libcurl transport: a system without CA certificates is named as such.
#include <filesystem>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "support/scratch_path.h"
#include "transport/curl_transport.h"

namespace {

using HarborKestrel::DescribeFailure;
using HarborKestrel::HasCaCertificates;

// Gives each test an empty scratch folder in which bundle files and certificate folders can be
// created or left missing.
class CaCertificates : public ScratchFolderTest {};

TEST_F(CaCertificates, ABundleFileOrAFolderWithEntriesCounts) {
    const std::string strBundle = Write("ca-certificates.crt", "-----BEGIN CERTIFICATE-----\n");
    const std::filesystem::path emptyFolder = m_dir / "empty";
    const std::filesystem::path fullFolder = m_dir / "certs";
    std::filesystem::create_directories(emptyFolder);
    std::filesystem::create_directories(fullFolder);
    // Any entry is enough to make the folder count; its contents are never parsed.
    Write("certs/5a3f0ff8.0", "-----BEGIN CERTIFICATE-----\n");
    const std::string strMissing = (m_dir / "missing.crt").string();
    const std::string strNoFolder = (m_dir / "no-folder").string();
    const std::string strEmpty = emptyFolder.string(), strFull = fullFolder.string();

    struct Row {
        const char* pszName;
        const char* pszFile;
        const char* pszFolder;
        bool bHas;
    };
    // A bundle counts only when it is an existing regular file, and a folder only when it has an
    // entry; a folder given in place of the bundle does not count, and null means the place is not
    // checked.
    const Row rows[] = {
        {"the bundle file alone", strBundle.c_str(), nullptr, true},
        {"a folder of certificates alone", nullptr, strFull.c_str(), true},
        {"a missing bundle beside a folder of certificates", strMissing.c_str(), strFull.c_str(),
         true},
        {"a missing bundle and no folder", strMissing.c_str(), nullptr, false},
        {"a missing bundle and a missing folder", strMissing.c_str(), strNoFolder.c_str(), false},
        // What a minimal system has: the TLS library's folder, but nothing in it.
        {"a missing bundle and an empty folder", strMissing.c_str(), strEmpty.c_str(), false},
        {"a folder where the bundle should be", strFull.c_str(), nullptr, false},
        {"no places at all", nullptr, nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(HasCaCertificates(row.pszFile, row.pszFolder), row.bHas);
    }
}

TEST_F(CaCertificates, AFailedVerificationOnASystemWithoutThemSaysSo) {
    // libcurl's default places, pointed into the scratch folder where neither exists.
    const std::string strBundle = (m_dir / "ca-certificates.crt").string();
    const std::string strFolder = (m_dir / "certs").string();
    // Neither path exists in the fresh scratch folder, so this flag is true, and both failures
    // below get the no-certificates wording.
    const bool bNoSystemCertificates = !HasCaCertificates(strBundle.c_str(), strFolder.c_str());

    const char* pszBadFile = "error setting certificate file: /etc/ssl/certs/ca-certificates.crt";
    // The libcurl detail is kept and appended in parentheses after the explanation.
    EXPECT_EQ(DescribeFailure(CURLE_SSL_CACERT_BADFILE, "api.quillory.example", pszBadFile,
                              bNoSystemCertificates),
              std::string("the system has no CA certificates (install ca-certificates) (") +
                  pszBadFile + ")");
    EXPECT_EQ(DescribeFailure(CURLE_PEER_FAILED_VERIFICATION, "api.quillory.example",
                              "unable to get local issuer certificate", bNoSystemCertificates),
              "the system has no CA certificates (install ca-certificates) (unable to get local "
              "issuer certificate)");
}

// The no-certificates flag changes the text only for a failed verification or an unreadable
// bundle; connection, resolution and timeout failures keep their own text with the host name even
// when the flag is true.
TEST(FailureText, OtherCausesKeepTheirOwnWords) {
    struct Row {
        int nCode;
        bool bNoSystemCertificates;
        const char* pszText;
    };
    const Row rows[] = {
        // With certificates on the system, a refusal is the server's certificate's fault.
        {CURLE_PEER_FAILED_VERIFICATION, false, "the server's certificate is not trusted (d)"},
        {CURLE_SSL_CACERT_BADFILE, false, "the trusted certificates cannot be read (d)"},
        // Missing certificates explain nothing but a verification.
        {CURLE_COULDNT_CONNECT, true, "the host api.quillory.example cannot be reached (d)"},
        {CURLE_COULDNT_RESOLVE_HOST, true, "the host api.quillory.example cannot be found (d)"},
        {CURLE_OPERATION_TIMEDOUT, true, "the host api.quillory.example timed out (d)"},
    };
    for (const Row& row : rows) {
        // The code is traced, so a failing row can be told apart from the others.
        SCOPED_TRACE(row.nCode);
        EXPECT_EQ(
            DescribeFailure(row.nCode, "api.quillory.example", "d", row.bNoSystemCertificates),
            row.pszText);
    }
}

}  // namespace
