/*
 * Signs the session in with two exchanges. RunFullSignIn first asks the fixed API host for a
 * service gateway, using the user id and password digest held in the session. It then asks that
 * gateway for a token, signing the request with HMAC-SHA1 over a nonce and timestamp, keyed by
 * kApplicationKey. Each reply's status must begin with '0'. A refused token request with one of
 * four listed statuses becomes a credentials failure, and any other refusal a plain one. On
 * success the session holds the gateway, the token and the info-relay and web-relay hosts that the
 * other request modules read.
 */
#include "protocol/sign_in.h"

#include <ctime>
#include <random>

#include <ferrolink/harbor.h>

#include "digest/hmac_sha1.h"
#include "encoding/base64.h"
#include "encoding/url_encoding.h"
#include "protocol/xml_body.h"
#include "reply/analysis_xml.h"
#include "reply/failure_note.h"
#include "session/cloud_session.h"
#include "text/wide_text.h"
#include "transport/exchange.h"

namespace HarborKestrel {
namespace {

// Produces plain decimal text, used in both the signed string and the header so the two match
// character for character.
std::string Decimal(std::int32_t nValue) { return std::to_string(nValue); }

}  // namespace

bool RequestServiceGateway(const std::u16string& strUserId, const std::u16string& strDigest,
                           std::string& strReply) {
    CXmlBody body;
    body.Raw("<requestservicegateway>")
        .Element("userid", strUserId)
        .Element("password", strDigest)
        .Raw("<language>zh_TW</language><service>1</service></requestservicegateway>");
    // Goes to the fixed API host, because no gateway is known yet.
    HttpRequest request = MakeRequest(kApiHost, CRequestTarget("/member/requestservicegateway/"));
    request.body = body.Text();
    return ExchangeForText(request, strReply);
}

// The signed base is the URL-encoded string nonce=N&signature_method=HMAC-SHA1&timestamp=T. Its
// digest is Base64-encoded and then URL-encoded again for the header. For example, nonce 5 and
// timestamp 100 give the base nonce=5&signature_method=HMAC-SHA1&timestamp=100.
std::string SignatureFor(std::int32_t nNonce, std::int32_t nTimestamp) {
    const std::string strBase =
        "nonce=" + Decimal(nNonce) + "&signature_method=HMAC-SHA1&timestamp=" + Decimal(nTimestamp);
    const CSha1::Digest digest = HmacSha1(UrlEncode(strBase), kApplicationKey);
    return UrlEncode(Base64Encode(
        std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())));
}

bool AcquireToken(const std::u16string& strUserId, const std::u16string& strDigest,
                  const std::u16string& strGatewayHost, std::string& strReply) {
    HttpRequest request = MakeRequest(strGatewayHost, CRequestTarget("/member/acquiretoken/"));
    // The cookie line goes first, ahead of any header lines MakeRequest added.
    request.headerLines.insert(request.headerLines.begin(), "Cookie:sid=61839204");

    // The current time_t cut to 32 bits. It seeds the generator and is sent as the timestamp in
    // the header, the signature and the body.
    const auto nTimestamp = static_cast<std::int32_t>(std::time(nullptr));
    std::minstd_rand random(static_cast<std::uint32_t>(nTimestamp));
    // The drawn offset lies in 0 to 32767 and depends only on the second the request is made.
    std::uniform_int_distribution<std::int32_t> draw(0, 32767);
    // The nonce is a 32-bit number; wrap instead of overflowing.
    const auto nNonce = static_cast<std::int32_t>(static_cast<std::uint32_t>(nTimestamp) +
                                                  static_cast<std::uint32_t>(draw(random)));

    // Nonce and timestamp appear here exactly as they were signed. Near the top of the range the
    // nonce wraps: timestamp 2147483600 plus a draw of 100 gives -2147483596.
    request.headerLines.push_back("Authorization:nonce=\"" + Decimal(nNonce) +
                                  "\",signature_method=\"HMAC-SHA1\",timestamp=\"" +
                                  Decimal(nTimestamp) + "\",signature=\"" +
                                  SignatureFor(nNonce, nTimestamp) + "\"");
    CXmlBody body;
    // The body repeats the header's timestamp alongside the user id and digest.
    body.Raw("<aaa>")
        .Element("userid", strUserId)
        .Element("password", strDigest)
        .Raw("<time>")
        .Raw(Decimal(nTimestamp))
        .Raw("</time></aaa>");
    request.body = body.Text();
    return ExchangeForText(request, strReply);
}

int RunFullSignIn() {
    CloudSession& session = TheCloudSession();
    std::string strReply;
    // A failed exchange returns before any status is read.
    if (!RequestServiceGateway(session.m_strUserId, session.m_strPasswordDigest, strReply)) {
        return Harbor::kResultFailed;
    }
    {
        TiXmlDocument doc;
        const TiXmlElement* pRoot = nullptr;
        std::string strStatus;
        if (!CAnalysisXml::ReadReplyStatus(strReply, doc, pRoot, strStatus))
            return Harbor::kResultFailed;
        if (strStatus[0] != '0') {
            NoteRefusedReply(strStatus);
            return Harbor::kResultFailed;
        }
        const char* pszGateway = CAnalysisXml::ChildText(pRoot, "servicegateway");
        if (!pszGateway || !*pszGateway) {
            NoteUnreadableReply("no \"servicegateway\"");
            return Harbor::kResultFailed;
        }
        // Stored before the token request, which is sent to this host.
        session.m_strServiceGateway = Utf16FromUtf8(pszGateway);
    }

    strReply.clear();
    if (!AcquireToken(session.m_strUserId, session.m_strPasswordDigest, session.m_strServiceGateway,
                      strReply)) {
        return Harbor::kResultFailed;
    }
    TiXmlDocument doc;
    const TiXmlElement* pRoot = nullptr;
    std::string strStatus;
    if (!CAnalysisXml::ReadReplyStatus(strReply, doc, pRoot, strStatus))
        return Harbor::kResultFailed;
    if (strStatus[0] != '0') {
        // The whole status text is parsed as a number. These four statuses return
        // kResultBadCredentials, so the caller can tell a rejected id or password from other
        // failures.
        switch (CAnalysisXml::ParseInt64(strStatus)) {
            case 222:
            case 223:
            case 232:
            case 233:
                NoteFailure(
                    Harbor::FailureKind::CredentialsRefused,
                    "the service refused the user id or password (status " + strStatus + ")");
                return Harbor::kResultBadCredentials;
            default:
                NoteRefusedReply(strStatus);
                return Harbor::kResultFailed;
        }
    }
    // Each value is kept as soon as it is read, as the session has always done. An empty one
    // counts as missing, as the gateway's does: no request could be served with it.
    const std::pair<const char*, std::u16string*> values[] = {
        {"token", &session.m_strToken},
        {"inforelay", &session.m_strInfoRelay},
        {"webrelay", &session.m_strWebRelay},
    };
    // Read in the order token, inforelay, webrelay. If a later value is missing, the call fails
    // with the earlier values already written into the session.
    for (const auto& [pszName, pTarget] : values) {
        const char* pszText = CAnalysisXml::ChildText(pRoot, pszName);
        if (!pszText || !*pszText) {
            NoteUnreadableReply(std::string("no \"") + pszName + "\"");
            return Harbor::kResultFailed;
        }
        *pTarget = Utf16FromUtf8(pszText);
    }
    // Success only once all three values are present and non-empty.
    return Harbor::kResultOk;
}

}  // namespace HarborKestrel
