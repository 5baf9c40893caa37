/*
 * Keeps one failure note per thread, holding a kind and its text plus the latest exchange's
 * request name, HTTP status and body size. NoteExchange is called before a reply is read, so that
 * NoteUnreadableReply and NoteRefusedReply can name the request and explain the failure by the
 * HTTP status or the empty body. Both then record a ServiceError through NoteFailure.
 */
#include "reply/failure_note.h"

namespace HarborKestrel {
namespace {

struct Note {
    std::string strText;
    Harbor::FailureKind kind = Harbor::FailureKind::None;
    // Default request name, so a note written before any NoteExchange still reads as a sentence.
    std::string strRequest = "service";
    long nHttpStatus = 0;
    std::size_t nBodyBytes = 0;
};

thread_local Note t_note;

}  // namespace

const std::string& FailureText() { return t_note.strText; }

Harbor::FailureKind FailureKindNoted() { return t_note.kind; }

void ClearFailure() { t_note = Note(); }

void NoteFailure(Harbor::FailureKind kind, std::string strText) {
    t_note.kind = kind;
    t_note.strText = std::move(strText);
}

void NoteExchange(std::string_view request, long nHttpStatus, std::size_t nBodyBytes) {
    t_note.strRequest.assign(request);
    t_note.nHttpStatus = nHttpStatus;
    t_note.nBodyBytes = nBodyBytes;
}

void NoteUnreadableReply(std::string_view detail) {
    const Note& note = t_note;
    std::string strText;
    // Zero means no status was recorded; any status outside 2xx, such as 404, is given instead of
    // the parser's detail.
    if (note.nHttpStatus != 0 && (note.nHttpStatus < 200 || note.nHttpStatus > 299)) {
        strText = "the service answered HTTP " + std::to_string(note.nHttpStatus) + " to the " +
                  note.strRequest + " request";
    } else if (note.nBodyBytes == 0) {
        strText = "the reply to the " + note.strRequest + " request was empty";
    } else {
        strText = "the reply to the " + note.strRequest + " request is malformed";
        if (!detail.empty()) strText.append(" (").append(detail).append(")");
    }
    NoteFailure(Harbor::FailureKind::ServiceError, std::move(strText));
}

void NoteRefusedReply(std::string_view status) {
    std::string strText = "the service refused the " + t_note.strRequest + " request";
    if (!status.empty() && status[0] == '2') strText += ": the sign-in token is no longer valid";
    strText.append(" (status ").append(status).append(")");
    NoteFailure(Harbor::FailureKind::ServiceError, std::move(strText));
}

}  // namespace HarborKestrel
