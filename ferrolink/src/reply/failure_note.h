// Why the calling thread's latest operation failed, in words. Each thread keeps its own note,
// the way errno works: the operation that fails writes it, its caller reads it at once.
#pragma once

#include <string>
#include <string_view>

#include <ferrolink/harbor.h>

namespace HarborKestrel {

const std::string& FailureText();  // UTF-8; empty when nothing failed or no reason is known
Harbor::FailureKind FailureKindNoted();
void ClearFailure();
void NoteFailure(Harbor::FailureKind kind, std::string strText);

// The exchange whose reply is read next: the request's name and what came back, so a reply
// that cannot be read is explained by its HTTP status or its emptiness where they tell more.
void NoteExchange(std::string_view request, long nHttpStatus, std::size_t nBodyBytes);

// A reply without a readable status element (a service error); detail, when given, says what
// was missing.
void NoteUnreadableReply(std::string_view detail = {});
// A reply whose status element does not say success (a service error).
void NoteRefusedReply(std::string_view status);

}  // namespace HarborKestrel
