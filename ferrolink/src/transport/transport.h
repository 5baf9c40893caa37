#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ferrolink/harbor.h>

#include "transport/request_target.h"

namespace HarborKestrel {

// True when the caller asked every operation to stop.
using StopProbe = std::function<bool()>;

// Receives the reply body piece by piece; false aborts the exchange.
using ReplySink = std::function<bool(std::string_view piece)>;

// One POST to port 443 over verified TLS.
struct HttpRequest {
    std::string strHost;                   // UTF-8 host name
    CRequestTarget target;                 // path, or path and query
    std::vector<std::string> headerLines;  // raw lines, sent in this order
    std::string body;                      // text body or the bytes of an upload
    bool bWriteInPieces = false;           // upload: declared length, then 8192-byte pieces
    std::string strName;                   // what the request is, for failure texts ("browse")
};

struct ExchangeOutcome {
    bool bCompleted = false;  // request sent and the whole reply body read
    long nHttpStatus = 0;     // 0 when no status line arrived
    std::string strError;     // why it did not complete, in words; may be empty
    Harbor::FailureKind kind = Harbor::FailureKind::None;  // of that failure; None: not known
};

// Hands out an upload body in consecutive pieces, asking for a stop before each one.
class CBodyPieces {
public:
    static constexpr std::size_t kPieceSize = 8192;

    CBodyPieces(std::string_view bytes, StopProbe stop) : m_bytes(bytes), m_stop(std::move(stop)) {}

    // The next piece; false when all bytes are out or a stop was requested (see Stopped()).
    bool Next(std::string_view& piece);
    bool Stopped() const { return m_bStopped; }

private:
    std::string_view m_bytes;
    StopProbe m_stop;
    std::size_t m_nOffset = 0;
    bool m_bStopped = false;
};

// An exchange that failed on this side, before it could run, for the reason given.
ExchangeOutcome LocalFailure(std::string strError);

// Exchanges that run side by side, each on a connection of its own: one is handed in with
// Start, and its outcome taken with Finish, which moves the others along while it waits. An
// exchange not finished is abandoned by Cancel or when the set ends; its sink is not called
// after that. Used by one thread at a time.
class IExchangeSet {
public:
    using Ticket = std::uint64_t;
    virtual ~IExchangeSet() = default;
    virtual Ticket Start(const HttpRequest& request, ReplySink sink) = 0;
    // The outcome of a started exchange (an unknown ticket fails as a local error).
    virtual ExchangeOutcome Finish(Ticket ticket) = 0;
    virtual void Cancel(Ticket ticket) = 0;
};

class ITransport {
public:
    virtual ~ITransport() = default;
    // Runs one exchange. stop is asked repeatedly while it runs; a stop ends it as incomplete.
    virtual ExchangeOutcome Post(const HttpRequest& request, const StopProbe& stop,
                                 const ReplySink& sink) = 0;
    // Ends connections kept open for later exchanges (an I/O manager has ended).
    virtual void DropKeptConnections() {}
    // A set of exchanges run side by side, asking stop as Post does. This one runs each
    // through Post when it is finished, one after the other, in the order they are finished.
    virtual std::unique_ptr<IExchangeSet> OpenExchangeSet(StopProbe stop);
};

}  // namespace HarborKestrel
