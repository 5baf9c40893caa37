#include <map>
#include <utility>

#include "transport/transport.h"

namespace HarborKestrel {
namespace {

// Runs each exchange whole when it is finished: a transport that cannot overlap exchanges
// (or a test's, whose requests then come in a known order) still serves a set.
class CSequentialExchangeSet final : public IExchangeSet {
public:
    CSequentialExchangeSet(ITransport& transport, StopProbe stop)
        : m_transport(transport), m_stop(std::move(stop)) {}

    Ticket Start(const HttpRequest& request, ReplySink sink) override {
        m_waiting.emplace(++m_nLastTicket, Waiting{request, std::move(sink)});
        return m_nLastTicket;
    }

    ExchangeOutcome Finish(Ticket ticket) override {
        const auto it = m_waiting.find(ticket);
        if (it == m_waiting.end()) return LocalFailure("no such exchange was started");
        const Waiting waiting = std::move(it->second);
        m_waiting.erase(it);
        return m_transport.Post(waiting.request, m_stop, waiting.sink);
    }

    void Cancel(Ticket ticket) override { m_waiting.erase(ticket); }

private:
    struct Waiting {
        HttpRequest request;
        ReplySink sink;
    };
    ITransport& m_transport;
    StopProbe m_stop;
    std::map<Ticket, Waiting> m_waiting;
    Ticket m_nLastTicket = 0;
};

}  // namespace

ExchangeOutcome LocalFailure(std::string strError) {
    ExchangeOutcome outcome;
    outcome.strError = std::move(strError);
    outcome.kind = Harbor::FailureKind::LocalError;
    return outcome;
}

std::unique_ptr<IExchangeSet> ITransport::OpenExchangeSet(StopProbe stop) {
    return std::make_unique<CSequentialExchangeSet>(*this, std::move(stop));
}

}  // namespace HarborKestrel
