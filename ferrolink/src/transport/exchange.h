#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "transport/transport.h"

namespace HarborKestrel {

// The three header lines every request carries, in this order.
const std::vector<std::string>& CommonHeaderLines();

// A POST to the host with the common header lines.
HttpRequest MakeRequest(std::u16string_view host, CRequestTarget target);

// Replies are small XML documents; a reply text beyond this is refused rather than held.
inline constexpr std::size_t kMaxReplyTextBytes = std::size_t(64) << 20;

// One exchange through the session's transport, reply collected as text. False when a stop
// is requested, the host is missing, the reply text grows beyond kMaxReplyTextBytes, or the
// request was not sent and fully answered. The HTTP status is not looked at: the reply's
// own status element decides.
bool ExchangeForText(const HttpRequest& request, std::string& strReply);

// The session's stop request, as a transport asks it.
const StopProbe& SessionStopProbe();

// A download's body on its way into a file, and the one judgement of whether it is the file.
// Whatever is not named in the end goes with this.
class CDownloadBody {
public:
    ~CDownloadBody();
    CDownloadBody(const CDownloadBody&) = delete;
    CDownloadBody& operator=(const CDownloadBody&) = delete;

    // A file with no name in the folder; null where the system cannot make one.
    static std::unique_ptr<CDownloadBody> IntoUnnamedFile(const std::filesystem::path& folder);
    // A file with no name beside the target, or else one under a marked temporary name; null
    // (the failure noted) when neither can be made.
    static std::unique_ptr<CDownloadBody> Beside(const std::filesystem::path& target);

    // Takes the reply's bytes; keeps the first ones to tell a status document from the file.
    ReplySink Sink();
    // Notes why not and returns false unless the body is the file (see ExchangeIntoFile);
    // when it is, it becomes the file at target. Called once.
    bool Conclude(const HttpRequest& request, const ExchangeOutcome& outcome,
                  const std::filesystem::path& target, std::int64_t nExpectedSize);

private:
    CDownloadBody() = default;
    int m_fd = -1;
    std::string m_strTemp;  // the marked name; empty for an unnamed file
    int m_nWriteError = 0;
    std::uint64_t m_nBytes = 0;
    std::string m_strHead;  // the first bytes
};

// One exchange whose reply body becomes the file at target. The body goes into a temporary
// file beside it that is renamed into place only when it is the file: the whole body arrived
// under a success status and has nExpectedSize bytes, or, when that is negative (no length is
// known), is not a service status document. On any failure the temporary file goes and
// whatever was at the target path stays as it was.
bool ExchangeIntoFile(const HttpRequest& request, const std::filesystem::path& target,
                      std::int64_t nExpectedSize = -1);

}  // namespace HarborKestrel
