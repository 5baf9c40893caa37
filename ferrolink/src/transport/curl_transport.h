#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "transport/transport.h"

typedef void CURL;

namespace HarborKestrel {

// The real transport over libcurl: HTTP/1.1 over verified TLS on port 443, the proxy taken
// from the environment as libcurl does by default. QUILLORY_CONNECT_TO=HOST:PORT and
// QUILLORY_CA_FILE=PATH are read at every exchange. When connections are kept, one easy
// handle per host (its connection and TLS sessions) serves that host's exchanges until they are
// dropped: a handle's look-up for a connection to reuse then meets only its own host's, also
// where every host is reached at one address.
class CCurlTransport : public ITransport {
public:
    explicit CCurlTransport(bool bKeepConnections);
    ~CCurlTransport() override;
    ExchangeOutcome Post(const HttpRequest& request, const StopProbe& stop,
                         const ReplySink& sink) override;
    void DropKeptConnections() override;
    std::unique_ptr<IExchangeSet> OpenExchangeSet(StopProbe stop) override;

    // Limits that keep a stalled connection from hanging a pass forever.
    static constexpr long kConnectTimeoutSeconds = 60;
    static constexpr long kLowSpeedBytesPerSecond = 1;
    static constexpr long kLowSpeedSeconds = 30;

private:
    struct KeptHandle {
        std::string strHost;
        CURL* pCurl;
    };
    // A service has a handful of hosts; beyond this many the oldest handle goes.
    static constexpr std::size_t kMaxKeptHosts = 8;

    CURL* TakeHandle(const std::string& strHost);
    void GiveBack(const std::string& strHost, CURL* pCurl);

    const bool m_bKeepConnections;
    std::mutex m_mutex;
    std::vector<KeptHandle> m_kept;  // the most recently used last
};

// True when a CA bundle file exists at pszFile or a folder with entries at pszFolder (either
// may be null): libcurl's default places for the certificates it trusts.
bool HasCaCertificates(const char* pszFile, const char* pszFolder);

// The words for a failed libcurl exchange (nCurlCode a CURLcode), libcurl's detail in brackets.
// bNoSystemCertificates: no CA file was named and the system has none, which explains any
// failed verification.
std::string DescribeFailure(int nCurlCode, const std::string& strHost, const char* pszDetail,
                            bool bNoSystemCertificates);

// What kind of failure a failed libcurl exchange is (nCurlCode a CURLcode other than CURLE_OK).
Harbor::FailureKind FailureKindFor(int nCurlCode);

// True when the text can stand as the host of a URL without changing its meaning.
bool IsUsableHostName(const std::string& strHost);

}  // namespace HarborKestrel
