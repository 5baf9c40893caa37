#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "transport/transport.h"

namespace HarborKestrel {

// One exchange's settings on an easy handle and all they point to, which must outlive the
// transfer: the same for an exchange run alone and one run beside others.
class CCurlExchange {
public:
    CCurlExchange(const HttpRequest& request, const StopProbe& stop, const ReplySink& sink);
    ~CCurlExchange();
    CCurlExchange(const CCurlExchange&) = delete;
    CCurlExchange& operator=(const CCurlExchange&) = delete;

    // False (with the outcome to give) when the request's host cannot stand in a URL.
    bool HostUsable(ExchangeOutcome& outcome) const;
    // Sets the handle up for the exchange. False (with the outcome to give) when there is no
    // memory for the header lines.
    bool Prepare(CURL* pCurl, ExchangeOutcome& outcome);
    // What the finished transfer came to; the handle is left fit to be kept.
    ExchangeOutcome Outcome(CURL* pCurl, CURLcode code);

    // The reply's bytes and the upload's pieces move through these (the handle's data pointer).
    const StopProbe* pStop;
    const ReplySink* pSink;
    CBodyPieces* pPieces = nullptr;
    std::string_view pending;  // rest of the current upload piece

private:
    const HttpRequest& m_request;
    CBodyPieces m_pieces;
    curl_slist* m_pHeaders = nullptr;
    curl_slist* m_pConnectTo = nullptr;
    std::string m_strUrl;
    const char* m_pszCaFile = nullptr;
    char m_szDetail[CURL_ERROR_SIZE] = {};
};

// The set libcurl runs side by side on connections of its own (see IExchangeSet).
std::unique_ptr<IExchangeSet> OpenCurlExchangeSet(StopProbe stop);

}  // namespace HarborKestrel
