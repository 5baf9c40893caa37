/*
 * Carries each exchange over libcurl as an HTTPS POST. CCurlExchange::Prepare turns an HttpRequest
 * into easy-handle options, with callbacks that feed upload pieces, pass reply bytes to the sink
 * and ask the stop probe. Outcome then maps the libcurl result to a FailureKind and a readable
 * text. CCurlTransport::Post runs one exchange on a handle taken from a small per-host cache and
 * returns the handle afterwards, so later exchanges reuse open connections; a mutex guards the
 * cache. OpenExchangeSet hands work with several transfers to the exchange set.
 */
#include "transport/curl_transport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>

#include <curl/curl.h>

#include "transport/curl_exchange.h"

namespace HarborKestrel {
namespace {

// A stop is asked about only when a probe is present and non-empty.
bool AskStop(const CCurlExchange& ctx) { return ctx.pStop && *ctx.pStop && (*ctx.pStop)(); }

size_t OnReplyBytes(char* pData, size_t nSize, size_t nCount, void* pUser) {
    auto& ctx = *static_cast<CCurlExchange*>(pUser);
    const size_t nBytes = nSize * nCount;
    if (AskStop(ctx)) return 0;  // makes libcurl fail the transfer
    // A sink that returns false ends the transfer the same way; libcurl reports it as a write
    // error, which FailureKindFor maps to LocalError.
    if (ctx.pSink && !(*ctx.pSink)(std::string_view(pData, nBytes))) return 0;
    return nBytes;
}

size_t OnUploadBytes(char* pBuffer, size_t nSize, size_t nCount, void* pUser) {
    auto& ctx = *static_cast<CCurlExchange*>(pUser);
    // The next piece is fetched only when the current one is used up. A buffer smaller than the
    // piece, such as 16 KiB against a 40 KiB piece, takes three calls.
    if (ctx.pending.empty()) {
        if (!ctx.pPieces || !ctx.pPieces->Next(ctx.pending)) {
            // When no pieces are left, returning 0 ends the body, while a stop aborts the transfer
            // with CURLE_ABORTED_BY_CALLBACK, which maps to Stopped.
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
    // A nonzero return ends the transfer with CURLE_ABORTED_BY_CALLBACK, which FailureKindFor
    // reports as Stopped.
    return AskStop(*static_cast<CCurlExchange*>(pUser)) ? 1 : 0;
}

const char* Environment(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    // An empty variable counts as unset.
    return (pszValue && *pszValue) ? pszValue : nullptr;
}

// Appends a line to a list that stays whole when memory runs out. False then.
bool AppendLine(curl_slist*& pList, const std::string& strLine) {
    // curl_slist_append returns null on failure and leaves the old list intact, so pList is
    // overwritten only on success.
    curl_slist* pNew = curl_slist_append(pList, strLine.c_str());
    if (!pNew) return false;
    pList = pNew;
    return true;
}

}  // namespace

// True when the CA file exists as a regular file or the CA folder has at least one entry; any
// error counts as absence.
bool HasCaCertificates(const char* pszFile, const char* pszFolder) {
    std::error_code error;
    if (pszFile && *pszFile && std::filesystem::is_regular_file(pszFile, error)) return true;
    if (!pszFolder || !*pszFolder) return false;
    // The error_code overloads keep a missing or unreadable folder from throwing.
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
    // Only the codes listed here are sorted; any other libcurl failure counts as the service's
    // error.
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

// Allows only letters, digits, '.', '-' and '_', so the host cannot add a port, path, user part or
// bracketed address once pasted into the URL. For example, 'host:443' is refused.
bool IsUsableHostName(const std::string& strHost) {
    if (strHost.empty()) return false;
    return std::all_of(strHost.begin(), strHost.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
}

CCurlTransport::CCurlTransport(bool bKeepConnections) : m_bKeepConnections(bKeepConnections) {
    static std::once_flag s_once;
    // curl_global_init runs once per process, however many transports are built, and before any
    // handle is made.
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CCurlTransport::~CCurlTransport() { DropKeptConnections(); }

// Reuses the kept handle for this host and removes it from the cache, so no other thread shares
// it. Otherwise it makes a new handle, which is null when memory runs out.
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
        // When keeping is off, or this host is already kept, the handle is cleaned up below.
        if (m_bKeepConnections && !bHostKept) {
            pDropped = nullptr;
            // At kMaxKeptHosts the oldest kept entry is evicted, and the new one goes to the back.
            if (m_kept.size() == kMaxKeptHosts) {
                pDropped = m_kept.front().pCurl;
                m_kept.erase(m_kept.begin());
            }
            m_kept.push_back(KeptHandle{strHost, pCurl});
        }
    }
    // Cleanup runs after the lock is released, so the lock is not held while libcurl closes
    // connections.
    if (pDropped) curl_easy_cleanup(pDropped);
}

void CCurlTransport::DropKeptConnections() {
    std::vector<KeptHandle> kept;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping empties the cache under the lock; the handles are cleaned up after the lock is
        // released.
        std::swap(kept, m_kept);
    }
    for (const KeptHandle& handle : kept) curl_easy_cleanup(handle.pCurl);
}

CCurlExchange::CCurlExchange(const HttpRequest& request, const StopProbe& stop,
                             const ReplySink& sink)
    : pStop(&stop), pSink(&sink), m_request(request), m_pieces(request.body, stop) {}

CCurlExchange::~CCurlExchange() {
    curl_slist_free_all(m_pHeaders);
    curl_slist_free_all(m_pConnectTo);
}

bool CCurlExchange::HostUsable(ExchangeOutcome& outcome) const {
    if (IsUsableHostName(m_request.strHost)) return true;
    outcome.strError = "the host name \"" + m_request.strHost + "\" cannot be used";
    outcome.kind = Harbor::FailureKind::ServiceError;  // the service handed it out
    return false;
}

bool CCurlExchange::Prepare(CURL* pCurl, ExchangeOutcome& outcome) {
    outcome.kind = Harbor::FailureKind::LocalError;  // until libcurl has run: out of memory
    for (const std::string& strLine : m_request.headerLines) {
        if (!AppendLine(m_pHeaders, strLine)) return false;
    }
    // The service sees exactly our header lines: no added Accept or Expect lines.
    if (!AppendLine(m_pHeaders, "Accept:") || !AppendLine(m_pHeaders, "Expect:")) return false;

    if (const char* pszConnectTo = Environment("QUILLORY_CONNECT_TO")) {
        if (!AppendLine(m_pConnectTo, std::string("::") + pszConnectTo)) return false;
        curl_easy_setopt(pCurl, CURLOPT_CONNECT_TO, m_pConnectTo);
    }
    // Kept in a member because Outcome checks it to tell whether the system's default CA paths
    // were in use.
    m_pszCaFile = Environment("QUILLORY_CA_FILE");
    if (m_pszCaFile) curl_easy_setopt(pCurl, CURLOPT_CAINFO, m_pszCaFile);

    m_strUrl = "https://" + m_request.strHost + m_request.target.ForWire();
    curl_easy_setopt(pCurl, CURLOPT_URL, m_strUrl.c_str());
    // Only https is allowed, with peer and host verification on. NOSIGNAL keeps libcurl from using
    // signals for timeouts in a threaded program.
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(pCurl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, CCurlTransport::kConnectTimeoutSeconds);
    // A transfer that stays slower than kLowSpeedBytesPerSecond for kLowSpeedSeconds fails as
    // timed out, which maps to Unreachable.
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, CCurlTransport::kLowSpeedBytesPerSecond);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, CCurlTransport::kLowSpeedSeconds);
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, m_pHeaders);
    curl_easy_setopt(pCurl, CURLOPT_POST, 1L);
    // The body's size is given up front, so a body sent in pieces still carries a Content-Length
    // rather than being chunked.
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(m_request.body.size()));
    if (m_request.bWriteInPieces) {
        pPieces = &m_pieces;
        curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, &OnUploadBytes);
        curl_easy_setopt(pCurl, CURLOPT_READDATA, this);
    } else {
        // POSTFIELDS does not copy the data, so request.body must live until the transfer ends.
        curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, m_request.body.data());
    }
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &OnReplyBytes);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, this);
    // Progress calls must be turned on for OnProgress to run.
    curl_easy_setopt(pCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFODATA, this);
    // m_szDetail lives in the exchange, so Outcome unsets the buffer before the handle outlives
    // it.
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, m_szDetail);
    return true;
}

ExchangeOutcome CCurlExchange::Outcome(CURL* pCurl, CURLcode code) {
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, nullptr);  // the handle may be kept
    ExchangeOutcome outcome;
    long nStatus = 0;
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &nStatus);
    outcome.nHttpStatus = nStatus;
    // A transfer counts as completed on CURLE_OK whatever its HTTP status; callers judge
    // nHttpStatus.
    outcome.bCompleted = (code == CURLE_OK);
    outcome.kind = FailureKindFor(code);
    if (code != CURLE_OK) {
        // Without a CA file of our own, libcurl trusts what its default paths hold (a build
        // without default paths leaves the choice to the TLS library: then nothing is known).
        const curl_version_info_data* pInfo = curl_version_info(CURLVERSION_NOW);
        // The failure blames a missing CA bundle only when libcurl names default paths and none of
        // them holds certificates.
        const bool bNoSystemCertificates = !m_pszCaFile && (pInfo->cainfo || pInfo->capath) &&
                                           !HasCaCertificates(pInfo->cainfo, pInfo->capath);
        outcome.strError =
            DescribeFailure(code, m_request.strHost, m_szDetail, bNoSystemCertificates);
    }
    return outcome;
}

ExchangeOutcome CCurlTransport::Post(const HttpRequest& request, const StopProbe& stop,
                                     const ReplySink& sink) {
    CCurlExchange exchange(request, stop, sink);
    ExchangeOutcome outcome;
    if (!exchange.HostUsable(outcome)) return outcome;
    // Hands the handle back on every return path, including a failed Prepare.
    struct Handle {
        CCurlTransport& owner;
        const std::string& strHost;
        CURL* pCurl;
        ~Handle() {
            if (pCurl) owner.GiveBack(strHost, pCurl);
        }
    } handle{*this, request.strHost, TakeHandle(request.strHost)};
    outcome.kind = Harbor::FailureKind::LocalError;  // no handle: out of memory
    if (!handle.pCurl || !exchange.Prepare(handle.pCurl, outcome)) return outcome;
    return exchange.Outcome(handle.pCurl, curl_easy_perform(handle.pCurl));
}

std::unique_ptr<IExchangeSet> CCurlTransport::OpenExchangeSet(StopProbe stop) {
    return OpenCurlExchangeSet(std::move(stop));
}

}  // namespace HarborKestrel
