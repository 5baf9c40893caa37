/*
 * Runs several HTTP exchanges at once on one libcurl multi handle. Start prepares and adds an easy
 * handle and returns a ticket. Finish drives the multi handle until that ticket's transfer ends,
 * recording any others that end meanwhile, and Cancel abandons one. Easy handles return to an idle
 * list through Detach. Each Running owns the request, sink and CCurlExchange that the handle's
 * callbacks point into.
 */
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "transport/curl_exchange.h"

namespace HarborKestrel {
namespace {

class CCurlExchangeSet final : public IExchangeSet {
public:
    explicit CCurlExchangeSet(StopProbe stop) : m_stop(std::move(stop)) {}

    ~CCurlExchangeSet() override {
        // Running transfers are detached first, so their handles leave the multi handle before it
        // is cleaned up.
        for (auto& [ticket, pRunning] : m_running) Detach(*pRunning);
        for (CURL* pCurl : m_idle) curl_easy_cleanup(pCurl);
        if (m_pMulti) curl_multi_cleanup(m_pMulti);
    }

    Ticket Start(const HttpRequest& request, ReplySink sink) override {
        auto pRunning = std::make_unique<Running>(request, std::move(sink), m_stop);
        Running& running = *pRunning;
        // Tickets start at 1 and only grow. A Running is held by unique_ptr, so the address stored
        // in CURLOPT_PRIVATE and in the callback data survives changes to the map.
        m_running.emplace(++m_nLastTicket, std::move(pRunning));
        // An unusable host finishes at once with the outcome HostUsable wrote, and no handle is
        // taken.
        if (!running.exchange.HostUsable(running.outcome)) {
            running.bDone = true;
            return m_nLastTicket;
        }
        // Preset so that a null multi or easy handle, or a failed Prepare, reports a local error.
        running.outcome.kind = Harbor::FailureKind::LocalError;  // out of memory
        if (!m_pMulti) m_pMulti = curl_multi_init();
        running.pCurl = TakeIdle();
        if (!m_pMulti || !running.pCurl ||
            !running.exchange.Prepare(running.pCurl, running.outcome)) {
            Detach(running);
            running.bDone = true;
            return m_nLastTicket;
        }
        curl_easy_setopt(running.pCurl, CURLOPT_PRIVATE, &running);
        if (curl_multi_add_handle(m_pMulti, running.pCurl) != CURLM_OK) {
            Detach(running);
            running.bDone = true;
        }
        // Only a handle the multi handle accepted is removed from it later.
        running.bAdded = !running.bDone;
        return m_nLastTicket;
    }

    ExchangeOutcome Finish(Ticket ticket) override {
        const auto it = m_running.find(ticket);
        if (it == m_running.end()) return LocalFailure("no such exchange was started");
        Running& running = *it->second;
        // Each pass advances every transfer in the set, not just this one. TakeFinished records
        // the others, so their own Finish returns without waiting.
        while (!running.bDone) {
            int nRunning = 0;
            if (curl_multi_perform(m_pMulti, &nRunning) != CURLM_OK) break;
            TakeFinished();
            if (running.bDone) break;
            // A stalled transfer is still asked about a stop once a second by its progress call.
            if (curl_multi_poll(m_pMulti, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
        }
        // Reached when a multi call fails before this transfer ended.
        if (!running.bDone) running.outcome = LocalFailure("libcurl failed to run the transfers");
        ExchangeOutcome outcome = std::move(running.outcome);
        Detach(running);
        // The Running is destroyed only after Detach, because the handle's callbacks point into
        // it.
        m_running.erase(it);
        return outcome;
    }

    void Cancel(Ticket ticket) override {
        const auto it = m_running.find(ticket);
        if (it == m_running.end()) return;
        Detach(*it->second);
        m_running.erase(it);
    }

private:
    struct Running {
        Running(const HttpRequest& request_, ReplySink sink_, const StopProbe& stop)
            : request(request_), sink(std::move(sink_)), exchange(request, stop, sink) {}
        HttpRequest request;
        ReplySink sink;
        CCurlExchange exchange;  // points into the two above
        CURL* pCurl = nullptr;
        bool bAdded = false;
        bool bDone = false;
        ExchangeOutcome outcome;
    };

    CURL* TakeIdle() {
        if (m_idle.empty()) return curl_easy_init();
        CURL* pCurl = m_idle.back();
        m_idle.pop_back();
        // Reset clears the previous exchange's options and callback pointers but keeps the
        // handle's connection cache.
        curl_easy_reset(pCurl);
        return pCurl;
    }

    // Takes the handle out of the set (a transfer still running is abandoned, its connection
    // closed) and keeps it for the next exchange.
    void Detach(Running& running) {
        if (!running.pCurl) return;
        if (running.bAdded) curl_multi_remove_handle(m_pMulti, running.pCurl);
        running.bAdded = false;
        m_idle.push_back(running.pCurl);
        running.pCurl = nullptr;
    }

    void TakeFinished() {
        int nLeft = 0;
        while (CURLMsg* pMessage = curl_multi_info_read(m_pMulti, &nLeft)) {
            if (pMessage->msg != CURLMSG_DONE) continue;
            Running* pRunning = nullptr;
            curl_easy_getinfo(pMessage->easy_handle, CURLINFO_PRIVATE, &pRunning);
            if (!pRunning) continue;
            const CURLcode code = pMessage->data.result;  // the message ends with the removal
            // Outcome is taken while the handle still holds the response code and the error
            // buffer.
            pRunning->outcome = pRunning->exchange.Outcome(pRunning->pCurl, code);
            pRunning->bDone = true;
            Detach(*pRunning);
        }
    }

    StopProbe m_stop;
    CURLM* m_pMulti = nullptr;
    std::map<Ticket, std::unique_ptr<Running>> m_running;
    std::vector<CURL*> m_idle;
    Ticket m_nLastTicket = 0;
};

}  // namespace

std::unique_ptr<IExchangeSet> OpenCurlExchangeSet(StopProbe stop) {
    return std::make_unique<CCurlExchangeSet>(std::move(stop));
}

}  // namespace HarborKestrel
