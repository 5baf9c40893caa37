#include "transport/curl_transport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>

#include <curl/curl.h>

namespace HarborKestrel {
namespace {

struct CallContext {
    const StopProbe* pStop = nullptr;
    const ReplySink* pSink = nullptr;
    CBodyPieces* pPieces = nullptr;
    std::string_view pending;  // rest of the current upload piece
};

bool AskStop(const CallContext& ctx) { return ctx.pStop && *ctx.pStop && (*ctx.pStop)(); }

size_t OnReplyBytes(char* pData, size_t nSize, size_t nCount, void* pUser) {
    auto& ctx = *static_cast<CallContext*>(pUser);
    const size_t nBytes = nSize * nCount;
    if (AskStop(ctx)) return 0;  // makes libcurl fail the transfer
    if (ctx.pSink && !(*ctx.pSink)(std::string_view(pData, nBytes))) return 0;
    return nBytes;
}

size_t OnUploadBytes(char* pBuffer, size_t nSize, size_t nCount, void* pUser) {
    auto& ctx = *static_cast<CallContext*>(pUser);
    if (ctx.pending.empty()) {
        if (!ctx.pPieces || !ctx.pPieces->Next(ctx.pending)) {
            return (ctx.pPieces && ctx.pPieces->Stopped()) ? CURL_READFUNC_ABORT : 0;
        }
    }
    const size_t nCopy = std::min(nSize * nCount, ctx.pending.size());
    std::memcpy(pBuffer, ctx.pending.data(), nCopy);
    ctx.pending.remove_prefix(nCopy);
    return nCopy;
}

// Called about once a second even while nothing moves, so a stop ends a stalled transfer.
int OnProgress(void* pUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return AskStop(*static_cast<CallContext*>(pUser)) ? 1 : 0;
}

const char* Environment(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return (pszValue && *pszValue) ? pszValue : nullptr;
}

struct HeaderList {
    curl_slist* pList = nullptr;
    ~HeaderList() { curl_slist_free_all(pList); }
    bool Append(const std::string& strLine) {
        curl_slist* pNew = curl_slist_append(pList, strLine.c_str());
        if (!pNew) return false;
        pList = pNew;
        return true;
    }
};

}  // namespace

bool HasCaCertificates(const char* pszFile, const char* pszFolder) {
    std::error_code error;
    if (pszFile && *pszFile && std::filesystem::is_regular_file(pszFile, error)) return true;
    if (!pszFolder || !*pszFolder) return false;
    std::filesystem::directory_iterator entries(pszFolder, error);
    return !error && entries != std::filesystem::directory_iterator();
}

// The reasons a user can act on get their own words; libcurl's text follows in brackets.
std::string DescribeFailure(int nCurlCode, const std::string& strHost, const char* pszDetail,
                            bool bNoSystemCertificates) {
    const auto code = static_cast<CURLcode>(nCurlCode);
    std::string strText;
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            // A minimal system has no CA bundle at all: then nothing can be verified.
            if (bNoSystemCertificates) {
                strText = "the system has no CA certificates (install ca-certificates)";
            } else if (code == CURLE_PEER_FAILED_VERIFICATION) {
                strText = "the server's certificate is not trusted";
            } else {
                strText = "the trusted certificates cannot be read";
            }
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            strText = "the host " + strHost + " cannot be found";
            break;
        case CURLE_COULDNT_CONNECT:
            strText = "the host " + strHost + " cannot be reached";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            strText = "the host " + strHost + " timed out";
            break;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            strText = "the connection to " + strHost + " broke off";
            break;
        default:
            strText = std::string("the exchange with ") + strHost +
                      " failed: " + curl_easy_strerror(code);
            break;
    }
    if (pszDetail && *pszDetail) strText.append(" (").append(pszDetail).append(")");
    return strText;
}

// Whatever breaks the way to the host is Unreachable, so a caller waits and tries again; a
// reply the protocol cannot use is the service's error.
Harbor::FailureKind FailureKindFor(int nCurlCode) {
    using Harbor::FailureKind;
    switch (static_cast<CURLcode>(nCurlCode)) {
        case CURLE_OK:
            return FailureKind::None;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_SSL_CONNECT_ERROR:  // the handshake broke off before any verification
        case CURLE_INTERFACE_FAILED:
            return FailureKind::Unreachable;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
            return FailureKind::CertificateUntrusted;
        case CURLE_ABORTED_BY_CALLBACK:
            return FailureKind::Stopped;
        case CURLE_WRITE_ERROR:  // the reply's bytes could not be kept
        case CURLE_READ_ERROR:
        case CURLE_OUT_OF_MEMORY:
            return FailureKind::LocalError;
        default:
            return FailureKind::ServiceError;
    }
}

bool IsUsableHostName(const std::string& strHost) {
    if (strHost.empty()) return false;
    return std::all_of(strHost.begin(), strHost.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
}

CCurlTransport::CCurlTransport(bool bKeepConnections) : m_bKeepConnections(bKeepConnections) {
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CCurlTransport::~CCurlTransport() { DropKeptConnections(); }

CURL* CCurlTransport::TakeHandle(const std::string& strHost) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_kept.begin(), m_kept.end(), [&](const KeptHandle& kept) {
            return kept.strHost == strHost;
        });
        if (it != m_kept.end()) {
            CURL* pKept = it->pCurl;
            m_kept.erase(it);
            curl_easy_reset(pKept);  // keeps its open connections and TLS sessions
            return pKept;
        }
    }
    return curl_easy_init();
}

void CCurlTransport::GiveBack(const std::string& strHost, CURL* pCurl) {
    CURL* pDropped = pCurl;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Two exchanges with one host at once: the second's handle is not kept.
        const bool bHostKept =
            std::any_of(m_kept.begin(), m_kept.end(),
                        [&](const KeptHandle& kept) { return kept.strHost == strHost; });
        if (m_bKeepConnections && !bHostKept) {
            pDropped = nullptr;
            if (m_kept.size() == kMaxKeptHosts) {
                pDropped = m_kept.front().pCurl;
                m_kept.erase(m_kept.begin());
            }
            m_kept.push_back(KeptHandle{strHost, pCurl});
        }
    }
    if (pDropped) curl_easy_cleanup(pDropped);
}

void CCurlTransport::DropKeptConnections() {
    std::vector<KeptHandle> kept;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(kept, m_kept);
    }
    for (const KeptHandle& handle : kept) curl_easy_cleanup(handle.pCurl);
}

ExchangeOutcome CCurlTransport::Post(const HttpRequest& request, const StopProbe& stop,
                                     const ReplySink& sink) {
    ExchangeOutcome outcome;
    if (!IsUsableHostName(request.strHost)) {
        outcome.strError = "the host name \"" + request.strHost + "\" cannot be used";
        outcome.kind = Harbor::FailureKind::ServiceError;  // the service handed it out
        return outcome;
    }

    struct Handle {
        CCurlTransport& owner;
        const std::string& strHost;
        CURL* pCurl;
        ~Handle() {
            if (pCurl) owner.GiveBack(strHost, pCurl);
        }
    } handle{*this, request.strHost, TakeHandle(request.strHost)};
    outcome.kind = Harbor::FailureKind::LocalError;  // until libcurl has run: out of memory
    if (!handle.pCurl) return outcome;
    CURL* pCurl = handle.pCurl;

    HeaderList headers;
    for (const std::string& strLine : request.headerLines) {
        if (!headers.Append(strLine)) return outcome;
    }
    // The service sees exactly our header lines: no added Accept or Expect lines.
    if (!headers.Append("Accept:") || !headers.Append("Expect:")) return outcome;

    HeaderList connectTo;
    if (const char* pszConnectTo = Environment("QUILLORY_CONNECT_TO")) {
        if (!connectTo.Append(std::string("::") + pszConnectTo)) return outcome;
        curl_easy_setopt(pCurl, CURLOPT_CONNECT_TO, connectTo.pList);
    }
    const char* pszCaFile = Environment("QUILLORY_CA_FILE");
    if (pszCaFile) curl_easy_setopt(pCurl, CURLOPT_CAINFO, pszCaFile);

    const std::string strUrl = "https://" + request.strHost + request.target.ForWire();
    CallContext ctx;
    ctx.pStop = &stop;
    ctx.pSink = &sink;
    CBodyPieces pieces(request.body, stop);

    curl_easy_setopt(pCurl, CURLOPT_URL, strUrl.c_str());
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(pCurl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, headers.pList);
    curl_easy_setopt(pCurl, CURLOPT_POST, 1L);
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    if (request.bWriteInPieces) {
        ctx.pPieces = &pieces;
        curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, &OnUploadBytes);
        curl_easy_setopt(pCurl, CURLOPT_READDATA, &ctx);
    } else {
        curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, request.body.data());
    }
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &OnReplyBytes);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(pCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFODATA, &ctx);

    char szDetail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, szDetail);

    const CURLcode code = curl_easy_perform(pCurl);
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, nullptr);  // the handle may be kept
    long nStatus = 0;
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &nStatus);
    outcome.nHttpStatus = nStatus;
    outcome.bCompleted = (code == CURLE_OK);
    outcome.kind = FailureKindFor(code);
    if (code != CURLE_OK) {
        // Without a CA file of our own, libcurl trusts what its default paths hold (a build
        // without default paths leaves the choice to the TLS library: then nothing is known).
        const curl_version_info_data* pInfo = curl_version_info(CURLVERSION_NOW);
        const bool bNoSystemCertificates = !pszCaFile && (pInfo->cainfo || pInfo->capath) &&
                                           !HasCaCertificates(pInfo->cainfo, pInfo->capath);
        outcome.strError = DescribeFailure(code, request.strHost, szDetail, bNoSystemCertificates);
    }
    return outcome;
}

}  // namespace HarborKestrel
