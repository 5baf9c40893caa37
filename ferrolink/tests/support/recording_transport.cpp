/*
 * Wraps the real transport's behaviour with bookkeeping for tests. Post stores a copy of each
 * request before it takes the next canned reply, then either refuses, or reads an upload body
 * piece by piece and hands the reply body to the sink in chunks. Exchange sets come from the base
 * transport and are wrapped so that their start and cancel calls are logged by target into the
 * transport's m_setCalls. Tests read m_requests, m_setCalls and the piece sizes afterwards.
 */
#include "support/recording_transport.h"

#include <algorithm>
#include <map>
#include <utility>

using namespace HarborKestrel;

namespace {

// Reply bodies go to the sink in pieces of at most this size: a 2500-byte body arrives as 1000,
// 1000 and 500 bytes, and m_onReplyBytes sees 1000, 2000 and 2500.
constexpr std::size_t kReplyChunk = 1000;

// Passes every call through to the inner set and keeps a ticket-to-target map, so that a cancel
// can be logged with the target its start named.
class CRecordingSet final : public IExchangeSet {
public:
    CRecordingSet(std::unique_ptr<IExchangeSet> pInner, std::vector<std::string>& calls)
        : m_pInner(std::move(pInner)), m_calls(calls) {}
    Ticket Start(const HttpRequest& request, ReplySink sink) override {
        // The inner set must hand out the ticket before the target can be filed under it.
        const Ticket ticket = m_pInner->Start(request, std::move(sink));
        m_targets[ticket] = request.target.Designed();
        m_calls.push_back("start " + m_targets[ticket]);
        return ticket;
    }
    ExchangeOutcome Finish(Ticket ticket) override { return m_pInner->Finish(ticket); }
    // A ticket that was never started is logged as "cancel " with an empty target, because
    // operator[] inserts an empty string for it.
    void Cancel(Ticket ticket) override {
        m_calls.push_back("cancel " + m_targets[ticket]);
        m_pInner->Cancel(ticket);
    }

private:
    std::unique_ptr<IExchangeSet> m_pInner;
    // Refers to the owning transport's log, so the transport must outlive every set it opened.
    std::vector<std::string>& m_calls;
    std::map<Ticket, std::string> m_targets;
};

}  // namespace

std::unique_ptr<IExchangeSet> CRecordingTransport::OpenExchangeSet(StopProbe stop) {
    return std::make_unique<CRecordingSet>(ITransport::OpenExchangeSet(std::move(stop)),
                                           m_setCalls);
}

// The request is recorded before a reply is looked at, so it shows up in m_requests even when no
// reply is queued or the exchange is refused.
ExchangeOutcome CRecordingTransport::Post(const HttpRequest& request, const StopProbe& stop,
                                          const ReplySink& sink) {
    RecordedRequest recorded;
    recorded.strHost = request.strHost;
    recorded.strTarget = request.target.Designed();
    recorded.strWireTarget = request.target.ForWire();
    recorded.headerLines = request.headerLines;
    recorded.body = request.body;
    recorded.bWriteInPieces = request.bWriteInPieces;
    m_requests.push_back(recorded);
    RecordedRequest& stored = m_requests.back();

    ExchangeOutcome outcome;
    // With no canned reply left, a default outcome comes back, with no status and nothing
    // delivered to the sink.
    if (m_replies.empty()) return outcome;
    const CannedReply reply = m_replies.front();
    m_replies.pop_front();
    // A refused exchange reads no body pieces and delivers nothing; it only carries the queued
    // error text and failure kind.
    if (reply.bRefused) {
        outcome.strError = reply.strError;
        outcome.kind = reply.kind;
        return outcome;
    }

    if (request.bWriteInPieces) {
        CBodyPieces pieces(request.body, stop);
        std::string_view piece;
        // m_onPiece runs before each Next, including the final one that finds no piece, so a
        // three-piece body calls it with 0, 1, 2 and 3.
        for (std::size_t nIndex = 0;; ++nIndex) {
            if (m_onPiece) m_onPiece(nIndex);
            if (!pieces.Next(piece)) break;
            stored.pieceSizes.push_back(piece.size());
        }
        // A stop while pieces are being read ends the exchange before a status is set or any reply
        // byte is sent.
        if (pieces.Stopped()) return outcome;
    }

    // The status is set before the body, so a stop or a sink refusal partway through still returns
    // the status, but without bCompleted.
    outcome.nHttpStatus = reply.nHttpStatus;
    for (std::size_t nOffset = 0; nOffset < reply.body.size(); nOffset += kReplyChunk) {
        if (stop && stop()) return outcome;
        const std::size_t nLength = std::min(kReplyChunk, reply.body.size() - nOffset);
        if (!sink(std::string_view(reply.body).substr(nOffset, nLength))) {
            return outcome;
        }
        if (m_onReplyBytes) m_onReplyBytes(nOffset + nLength);
    }
    // With bCutAfterBody the sink has already received the whole body, yet the exchange reports
    // that it did not complete.
    outcome.bCompleted = !reply.bCutAfterBody;
    return outcome;
}
