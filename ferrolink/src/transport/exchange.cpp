#include "transport/exchange.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <common/part_file.h>

#include "reply/analysis_xml.h"
#include "reply/failure_note.h"
#include "session/cloud_session.h"
#include "text/wide_text.h"

namespace HarborKestrel {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t nWritten = ::write(fd, bytes.data(), bytes.size());
        if (nWritten < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(nWritten));
    }
    return true;
}

// Requests by their path, as a failure text names them.
std::string RequestNameFor(const std::string& strTarget) {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"/member/requestservicegateway/", "service gateway"},
        {"/member/acquiretoken/", "token"},
        {"/folder/getmysyncfolder/", "sync folder"},
        {"/find/propfind/", "folder lookup"},
        {"/folder/browse/", "browse"},
        {"/folder/create/", "folder creation"},
        {"/file/remove/", "removal"},
        {"/file/rename/", "rename"},
        {"/file/updateattribute/", "attribute update"},
        {"/fsentry/getentryinfo/", "entry information"},
        {"/webrelay/initbinaryupload/", "upload start"},
        {"/webrelay/resumebinaryupload/", "upload"},
        {"/webrelay/finishbinaryupload/", "upload finish"},
        {"/webrelay/directdownload/", "download"},
    };
    for (const auto& [path, name] : kNames) {
        if (strTarget.starts_with(path)) return std::string(name);
    }
    return strTarget.substr(0, strTarget.find('?'));
}

std::string ErrorText(int nError) {
    return std::error_code(nError, std::generic_category()).message();
}

// Gives a whole download in an unnamed file the target's name, then closes it; a write the
// close reports failed takes the name away again.
bool NameAndClose(int fd, const std::filesystem::path& target) {
    if (!quillory::common::PlaceUnnamedFile(fd, target)) {
        const int nError = errno;
        ::close(fd);
        NoteFailure(
            Harbor::FailureKind::LocalError,
            "cannot name the downloaded file " + target.string() + ": " + ErrorText(nError));
        return false;
    }
    if (::close(fd) != 0) {
        const int nError = errno;
        ::unlink(target.c_str());
        NoteFailure(Harbor::FailureKind::LocalError,
                    "cannot write " + target.string() + ": " + ErrorText(nError));
        return false;
    }
    return true;
}

// The transport's reason, or a stop, which the caller asked for and needs no other words.
void NoteTransportFailure(const HttpRequest& request, const ExchangeOutcome& outcome) {
    if (StopRequested()) {
        NoteFailure(Harbor::FailureKind::Stopped, "stopped on request");
        return;
    }
    // A transport that gives no kind failed to reach the service.
    const Harbor::FailureKind kind =
        outcome.kind == Harbor::FailureKind::None ? Harbor::FailureKind::Unreachable : outcome.kind;
    if (!outcome.strError.empty()) {
        NoteFailure(kind, outcome.strError);
    } else {
        NoteFailure(kind, "the " + request.strName + " request to " + request.strHost + " failed");
    }
}

// A refused download is answered with a small XML document whose root holds a "status";
// only the first bytes of a body are kept to look at.
constexpr std::size_t kStatusDocumentLimit = 4096;

// The status text when the bytes are a whole service status document, else nothing.
std::optional<std::string> StatusDocumentStatus(const std::string& strHead) {
    const std::size_t nStart = strHead.find_first_not_of(" \t\r\n");
    if (nStart == std::string::npos || strHead.compare(nStart, 5, "<?xml") != 0)
        return std::nullopt;
    TiXmlDocument doc;
    const TiXmlElement* pRoot = nullptr;
    std::string strStatus;
    if (!CAnalysisXml::ReadReplyStatus(strHead, doc, pRoot, strStatus)) return std::nullopt;
    return strStatus;
}

}  // namespace

const std::vector<std::string>& CommonHeaderLines() {
    static const std::vector<std::string> s_lines = {
        "Cookie:ONE_VER=1_0",
        "Cookie:path=/",
        "Content-type:application/x-www-form-urlencoded",
    };
    return s_lines;
}

HttpRequest MakeRequest(std::u16string_view host, CRequestTarget target) {
    HttpRequest request;
    request.strHost = Utf8FromUtf16(host);
    request.target = std::move(target);
    request.headerLines = CommonHeaderLines();
    request.strName = RequestNameFor(request.target.Designed());
    return request;
}

bool ExchangeForText(const HttpRequest& request, std::string& strReply) {
    if (StopRequested()) {
        NoteFailure(Harbor::FailureKind::Stopped, "stopped on request");
        return false;
    }
    if (request.strHost.empty()) {
        NoteFailure(Harbor::FailureKind::ServiceError,
                    "not signed in: no host for the " + request.strName + " request");
        return false;
    }
    bool bTooLarge = false;
    const ReplySink sink = [&strReply, &bTooLarge](std::string_view piece) {
        if (piece.size() > kMaxReplyTextBytes - std::min(strReply.size(), kMaxReplyTextBytes)) {
            bTooLarge = true;
            return false;
        }
        strReply.append(piece);
        return true;
    };
    const ExchangeOutcome outcome = SessionTransport().Post(request, SessionStopProbe(), sink);
    NoteExchange(request.strName, outcome.nHttpStatus, strReply.size());
    if (bTooLarge) {
        NoteFailure(
            Harbor::FailureKind::ServiceError,
            "the reply to the " + request.strName + " request is larger than any reply can be");
    } else if (!outcome.bCompleted) {
        NoteTransportFailure(request, outcome);
    }
    return outcome.bCompleted;
}

CDownloadBody::~CDownloadBody() {
    // An unnamed file that is not kept goes with its descriptor.
    if (m_fd >= 0) ::close(m_fd);
    if (!m_strTemp.empty()) ::unlink(m_strTemp.c_str());
}

std::unique_ptr<CDownloadBody> CDownloadBody::IntoUnnamedFile(const std::filesystem::path& folder) {
    const int fd = quillory::common::CreateUnnamedFile(folder);
    if (fd < 0) return nullptr;
    auto pBody = std::unique_ptr<CDownloadBody>(new CDownloadBody);
    pBody->m_fd = fd;
    return pBody;
}

std::unique_ptr<CDownloadBody> CDownloadBody::Beside(const std::filesystem::path& target) {
    // The body is written into a file with no name, named once it is whole: a new capture is
    // one change to the folder instead of two, and a killed run leaves nothing behind. A file
    // that is there (a link too) is replaced by a rename, so that it stays until then.
    if (auto pBody = IntoUnnamedFile(target.parent_path())) return pBody;
    std::string strTemp;
    const int fd = quillory::common::CreatePartFile(target, strTemp);
    if (fd < 0) {
        NoteFailure(
            Harbor::FailureKind::LocalError,
            "cannot create a file in " + target.parent_path().string() + ": " + ErrorText(errno));
        return nullptr;
    }
    auto pBody = std::unique_ptr<CDownloadBody>(new CDownloadBody);
    pBody->m_fd = fd;
    pBody->m_strTemp = std::move(strTemp);
    return pBody;
}

ReplySink CDownloadBody::Sink() {
    return [this](std::string_view piece) {
        if (m_nBytes < kStatusDocumentLimit)
            m_strHead.append(piece.substr(0, kStatusDocumentLimit - m_nBytes));
        m_nBytes += piece.size();
        if (!WriteAll(m_fd, piece)) m_nWriteError = errno;
        return m_nWriteError == 0;
    };
}

bool CDownloadBody::Conclude(const HttpRequest& request, const ExchangeOutcome& outcome,
                             const std::filesystem::path& target, std::int64_t nExpectedSize) {
    // No fsync: the rename already keeps cut transfers out, and a flush per capture
    // made a first sync more than twice as slow as the transfers themselves. An unnamed file
    // is closed only after it is named: closed first, it would be gone.
    const bool bUnnamed = m_strTemp.empty();
    if (!bUnnamed) {
        if (::close(m_fd) != 0 && m_nWriteError == 0) m_nWriteError = errno;
        m_fd = -1;
    }

    // A non-success status means the body is an error page, never the file.
    const bool bSuccessStatus = outcome.nHttpStatus >= 200 && outcome.nHttpStatus <= 299;
    if (m_nWriteError != 0) {
        NoteFailure(Harbor::FailureKind::LocalError,
                    "cannot write " + target.string() + ": " + ErrorText(m_nWriteError));
    } else if (!outcome.bCompleted) {
        NoteTransportFailure(request, outcome);
    } else if (!bSuccessStatus) {
        NoteFailure(Harbor::FailureKind::ServiceError,
                    "the service answered HTTP " + std::to_string(outcome.nHttpStatus) +
                        " to the " + request.strName + " request");
    } else if (nExpectedSize >= 0 && m_nBytes != static_cast<std::uint64_t>(nExpectedSize)) {
        NoteFailure(Harbor::FailureKind::ServiceError,
                    "the reply to the " + request.strName +
                        " request is not the file: " + std::to_string(m_nBytes) +
                        " bytes where the listing gave " + std::to_string(nExpectedSize));
    } else if (const auto status = nExpectedSize < 0 && m_nBytes <= kStatusDocumentLimit
                                       ? StatusDocumentStatus(m_strHead)
                                       : std::nullopt) {
        // Without a listed length only its shape tells a refusal from the file.
        NoteFailure(Harbor::FailureKind::ServiceError,
                    "the reply to the " + request.strName +
                        " request is a status document (status " + *status + "), not the file");
    } else if (bUnnamed) {
        const int fd = std::exchange(m_fd, -1);
        return NameAndClose(fd, target);
    } else if (::rename(m_strTemp.c_str(), target.c_str()) == 0) {
        m_strTemp.clear();
        return true;
    } else {
        NoteFailure(Harbor::FailureKind::LocalError, "cannot rename " + m_strTemp + " to " +
                                                         target.string() + ": " + ErrorText(errno));
    }
    return false;
}

bool ExchangeIntoFile(const HttpRequest& request, const std::filesystem::path& target,
                      std::int64_t nExpectedSize) {
    if (StopRequested()) {
        NoteFailure(Harbor::FailureKind::Stopped, "stopped on request");
        return false;
    }
    if (request.strHost.empty() || !target.has_filename()) {
        if (request.strHost.empty())
            NoteFailure(Harbor::FailureKind::ServiceError,
                        "not signed in: no host for the download request");
        else
            NoteFailure(Harbor::FailureKind::LocalError, "no file name to download into");
        return false;
    }
    const auto pBody = CDownloadBody::Beside(target);
    if (!pBody) return false;
    // The old copy stays until the new one has arrived whole: Conclude replaces it.
    const ExchangeOutcome outcome =
        SessionTransport().Post(request, SessionStopProbe(), pBody->Sink());
    return pBody->Conclude(request, outcome, target, nExpectedSize);
}

const StopProbe& SessionStopProbe() {
    static const StopProbe s_probe = [] { return StopRequested(); };
    return s_probe;
}

}  // namespace HarborKestrel
