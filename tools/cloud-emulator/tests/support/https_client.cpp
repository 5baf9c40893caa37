/*
 * Drives the emulator over real HTTPS from tests. Post sends one libcurl request, sending every
 * connection to the target address while the URL keeps the service host, and trusts only the CA
 * file set through UseCaFile, a process-wide setting. SignIn chains a gateway request to the API
 * host with a token request to the gateway host, whose Authorization line is signed by Signature
 * using FormEncode, Base64 and HMAC-SHA1. EmulatorFixture starts an emulator for each test, writes
 * its CA to a temporary file and points UseCaFile at it before the test body runs.
 */
#include "support/https_client.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <tinyxml.h>

namespace EmulatorTest {

namespace {

// libcurl write callback: appends each chunk to the std::string given as WRITEDATA and returns the
// full length, since any other value makes libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

std::string Base64(const unsigned char* data, std::size_t size) {
    // EVP_EncodeBlock writes 4 characters per 3 bytes plus a terminating NUL and returns a count
    // without the NUL, so the resize drops it. A 20-byte SHA-1 digest needs a 29-byte buffer and
    // yields 28 characters.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string FormEncode(const std::string& bytes) {
    std::string out;
    char escaped[4];
    // Only letters, digits and - _ . * pass through. Everything else becomes %XX in uppercase hex,
    // so a space becomes %20 and '=' becomes %3D; escaped holds the three characters plus the NUL.
    for (unsigned char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else {
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

// A function-local static shared by every Post in the process, so the last UseCaFile call wins.
std::string& CaFileSlot() {
    static std::string path;
    return path;
}

}  // namespace

void UseCaFile(const std::string& path) { CaFileSlot() = path; }
const std::string& CaFile() { return CaFileSlot(); }

std::vector<std::string> CommonHeaders() {
    return {"Cookie:ONE_VER=1_0", "Cookie:path=/",
            "Content-type:application/x-www-form-urlencoded"};
}

HttpResult Post(const Target& to, const std::string& host, const std::string& target,
                const std::string& body, const std::vector<std::string>& headerLines) {
    HttpResult result;
    CURL* curl = curl_easy_init();
    // libcurl's connect-to form HOST:PORT:ADDRESS with HOST and PORT left empty matches every host
    // and port. Requests therefore reach the target, while the URL's host still sets SNI and the
    // Host header.
    curl_slist* connectTo = curl_slist_append(nullptr, ("::" + to.connectTo).c_str());
    curl_slist* headers = nullptr;
    for (const auto& line : headerLines) headers = curl_slist_append(headers, line.c_str());
    // libcurl's own Accept and Expect lines only when the caller did not choose.
    auto mentions = [&](const char* prefix) {
        for (const auto& line : headerLines)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    };
    // A header given as "Accept:" with nothing after the colon removes libcurl's own line. The
    // prefix test is case-sensitive, so a caller's "accept:" does not count as a choice.
    if (!mentions("Accept:")) headers = curl_slist_append(headers, "Accept:");
    if (!mentions("Expect:")) headers = curl_slist_append(headers, "Expect:");
    const std::string url = "https://" + host + target;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Trust only the emulator's CA, read from the file it wrote.
    curl_easy_setopt(curl, CURLOPT_CAINFO, CaFile().c_str());
    // Clearing CAPATH stops libcurl from also consulting a CA directory.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // POSTFIELDS does not copy, and body here outlives curl_easy_perform; the explicit size lets
    // bodies contain NUL bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // NOSIGNAL keeps the 30-second timeout from relying on signals, which matters when tests run
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    result.curlCode = curl_easy_perform(curl);
    // httpStatus stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    curl_slist_free_all(headers);
    curl_slist_free_all(connectTo);
    curl_easy_cleanup(curl);
    return result;
}

std::string Signature(const std::string& nonce, const std::string& timestamp,
                      const std::string& key) {
    // The base string is form-encoded as a whole, so "nonce=5&" becomes "nonce%3D5%26". The digest
    // is Base64-encoded and then form-encoded again, turning '+', '/' and '=' into %2B, %2F and
    // %3D.
    const std::string message =
        FormEncode("nonce=" + nonce + "&signature_method=HMAC-SHA1&timestamp=" + timestamp);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &size);
    return FormEncode(Base64(digest, size));
}

std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    // MD5 gives 16 bytes, so the result is 32 lowercase hex characters.
    for (unsigned i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string WireName(const std::string& utf8) {
    // For example "a" becomes Base64 "YQ==" and then "YQ%3D%3D".
    return FormEncode(Base64(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size()));
}

std::string XmlDeclaration() { return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"; }

TokenRequest MakeTokenRequest(const std::string& userId, const std::string& password) {
    TokenRequest request;
    request.userId = userId;
    request.digest = Md5Hex(password);
    // The nonce is the timestamp plus 1234, so timestamp "1000" gives nonce "2234". Signature and
    // bodyTime stay empty, so SendTokenRequest supplies the correct signature and the matching
    // time.
    const long now = static_cast<long>(std::time(nullptr));
    request.timestamp = std::to_string(now);
    request.nonce = std::to_string(now + 1234);
    return request;
}

HttpResult SendTokenRequest(const Target& emulator, const TokenRequest& request) {
    // Header order is the cookie line when serviceCookie is set, then CommonHeaders, then
    // Authorization. Fields go into the body without escaping, and a set bodyTime lets a test send
    // a time different from the signed timestamp.
    const std::string signature =
        request.signature.empty() ? Signature(request.nonce, request.timestamp) : request.signature;
    std::vector<std::string> headers;
    if (request.serviceCookie) headers.push_back("Cookie:sid=61839204");
    for (const auto& line : CommonHeaders()) headers.push_back(line);
    headers.push_back("Authorization:nonce=\"" + request.nonce +
                      "\",signature_method=\"HMAC-SHA1\",timestamp=\"" + request.timestamp +
                      "\",signature=\"" + signature + "\"");
    const std::string body = XmlDeclaration() + "<aaa><userid>" + request.userId +
                             "</userid><password>" + request.digest + "</password><time>" +
                             (request.bodyTime.empty() ? request.timestamp : request.bodyTime) +
                             "</time></aaa>";
    return Post(emulator, QuilloryCloud::kGatewayHost, "/member/acquiretoken/", body, headers);
}

std::optional<std::string> SignIn(const Target& emulator, const std::string& userId,
                                  const std::string& password) {
    // Failures are recorded with EXPECT and ADD_FAILURE, which do not stop the test, so callers
    // must check for nullopt; a missing servicegateway compares unequal and fails.
    const auto gateway = Post(
        emulator, QuilloryCloud::kApiHost, "/member/requestservicegateway/",
        XmlDeclaration() + "<requestservicegateway><userid>" + userId + "</userid><password>" +
            Md5Hex(password) +
            "</password><language>zh_TW</language><service>1</service></requestservicegateway>");
    EXPECT_EQ(gateway.curlCode, CURLE_OK);
    if (ReplyText(gateway.body, "servicegateway") != std::string(QuilloryCloud::kGatewayHost)) {
        ADD_FAILURE() << "gateway reply: " << gateway.body;
        return std::nullopt;
    }
    const auto reply = SendTokenRequest(emulator, MakeTokenRequest(userId, password));
    if (ReplyText(reply.body, "status") != std::string("0")) {
        ADD_FAILURE() << "token reply: " << reply.body;
        return std::nullopt;
    }
    return ReplyText(reply.body, "token");
}

std::optional<std::string> ReplyText(const std::string& reply, const std::string& child) {
    TiXmlDocument doc;
    doc.Parse(reply.c_str());
    if (doc.Error() || !doc.RootElement()) return std::nullopt;
    const TiXmlElement* element = doc.RootElement()->FirstChildElement(child.c_str());
    if (!element) return std::nullopt;
    // An element without text gives "" and a missing one gives nullopt, so status and token checks
    // can tell the two apart.
    return std::string(element->GetText() ? element->GetText() : "");
}

std::string BrowseBody(const std::string& userId, const std::string& token, std::int64_t folderId) {
    // Paging, sort order and computerseq are fixed; only the user, token and folder vary.
    return XmlDeclaration() + "<browse><token>" + token +
           "</token><language>zh_TW</language><userid>" + userId + "</userid><folderid>" +
           std::to_string(folderId) +
           "</folderid><computerseq>1</computerseq><page><pageno>1</pageno><pagesize>5</pagesize>"
           "<enable>0</enable></page><sortby>2</sortby><sortdirection>1</sortdirection></browse>";
}

QuilloryCloud::Options EmulatorFixture::MakeOptions() {
    QuilloryCloud::Options options;
    // mkstemp creates an empty unique file and rewrites the XXXXXX in pattern. The descriptor is
    // closed at once, the emulator is pointed at that path for its CA, and TearDown unlinks it.
    char pattern[] = "/tmp/emulator-ca-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    caPath = pattern;
    options.caOutPath = caPath;
    return options;
}

void EmulatorFixture::SetUp() {
    // Configure lets subclasses adjust options, and the account is added, before Start. UseCaFile
    // follows Start so that Post trusts this emulator's CA. An ASSERT failure returns from SetUp
    // early and skips the remaining steps.
    QuilloryCloud::Options options = MakeOptions();
    Configure(options);
    ASSERT_TRUE(emulator.AddAccount(user, password));
    ASSERT_TRUE(emulator.Start(options)) << emulator.LastError();
    UseCaFile(caPath);
}

void EmulatorFixture::TearDown() {
    emulator.Stop();
    if (!caPath.empty()) unlink(caPath.c_str());
}

}  // namespace EmulatorTest
