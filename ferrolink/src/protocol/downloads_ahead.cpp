#include "protocol/downloads_ahead.h"

#include <algorithm>
#include <utility>

#include "protocol/transfer.h"
#include "session/cloud_session.h"

namespace HarborKestrel {
namespace {

// A folder as a target's parent path compares with it: normal form, no trailing separator.
std::filesystem::path FolderKey(const std::filesystem::path& folder) {
    std::filesystem::path key = folder.lexically_normal();
    if (!key.has_filename() && key.has_relative_path()) key = key.parent_path();
    return key;
}

}  // namespace

void CDownloadsAhead::Expect(const std::vector<Expected>& files,
                             const std::filesystem::path& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    AbandonLocked();
    if (files.empty() || folder.empty()) return;
    ITransport& transport = SessionTransport();
    if (m_pSetTransport != &transport) {
        m_pSet.reset();
        m_pSetTransport = nullptr;
    }
    if (!m_pSet) {
        m_pSet = transport.OpenExchangeSet(SessionStopProbe());
        m_pSetTransport = &transport;
    }
    m_folder = FolderKey(folder);
    for (const Expected& file : files) {
        // An id listed twice is fetched once.
        if (file.nSize >= 0 && file.nSize <= kMaxBytes && m_waitingIds.insert(file.nFileId).second)
            m_waiting.push_back(file);
    }
    RefillLocked();
    m_lastDriven = std::chrono::steady_clock::now();
}

std::optional<bool> CDownloadsAhead::Take(std::int64_t nFileId, const std::filesystem::path& target,
                                          std::int64_t nExpectedSize) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_inFlight.empty() && std::chrono::steady_clock::now() - m_lastDriven > m_idleLimit)
        RestartLocked();
    const auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&](const InFlight& ahead) {
        return ahead.file.nFileId == nFileId;
    });
    if (it == m_inFlight.end()) {
        // Asked for further on than what is in the air: what comes before it was not wanted
        // after all, and it is fetched by the caller now.
        if (m_waitingIds.contains(nFileId)) {
            for (const InFlight& ahead : m_inFlight) m_pSet->Cancel(ahead.ticket);
            m_inFlight.clear();
            std::int64_t nPassed = 0;
            do {
                nPassed = m_waiting.front().nFileId;
                m_waitingIds.erase(nPassed);
                m_waiting.pop_front();
            } while (nPassed != nFileId);
            RefillLocked();
        }
        return std::nullopt;
    }
    if (!target.has_filename() || FolderKey(target.parent_path()) != m_folder) return std::nullopt;
    // Files expected before this one were not wanted after all.
    while (m_inFlight.begin() != it) {
        m_pSet->Cancel(m_inFlight.front().ticket);
        m_inFlight.pop_front();
    }
    InFlight ahead = std::move(m_inFlight.front());
    m_inFlight.pop_front();
    // Fetched under another token or host (signed in again meanwhile): not this download's.
    const CloudSession& session = TheCloudSession();
    if (session.m_strToken != ahead.strToken || session.m_strWebRelay != ahead.strWebRelay) {
        m_pSet->Cancel(ahead.ticket);
        return std::nullopt;
    }
    // The next file's request goes out before this one is waited for and named.
    RefillLocked();
    const ExchangeOutcome outcome = m_pSet->Finish(ahead.ticket);
    m_lastDriven = std::chrono::steady_clock::now();
    return ahead.pBody->Conclude(ahead.request, outcome, target, nExpectedSize);
}

void CDownloadsAhead::End() {
    std::lock_guard<std::mutex> lock(m_mutex);
    AbandonLocked();
    m_pSet.reset();
    m_pSetTransport = nullptr;
}

void CDownloadsAhead::AbandonLocked() {
    for (const InFlight& ahead : m_inFlight) m_pSet->Cancel(ahead.ticket);
    m_inFlight.clear();  // their unnamed files go with them
    m_waiting.clear();
    m_waitingIds.clear();
}

void CDownloadsAhead::RestartLocked() {
    for (auto it = m_inFlight.rbegin(); it != m_inFlight.rend(); ++it) {
        m_pSet->Cancel(it->ticket);
        m_waiting.push_front(it->file);
        m_waitingIds.insert(it->file.nFileId);
    }
    m_inFlight.clear();
    RefillLocked();
}

void CDownloadsAhead::RefillLocked() {
    while (m_inFlight.size() < kWindow && !m_waiting.empty()) {
        const Expected file = m_waiting.front();
        m_waiting.pop_front();
        m_waitingIds.erase(file.nFileId);
        auto pBody = CDownloadBody::IntoUnnamedFile(m_folder);
        HttpRequest request = DirectDownloadRequest(file.nFileId);
        // No unnamed files in this folder, or not signed in: each is fetched when asked for.
        if (!pBody || request.strHost.empty()) {
            m_waiting.clear();
            m_waitingIds.clear();
            return;
        }
        const IExchangeSet::Ticket ticket = m_pSet->Start(request, pBody->Sink());
        const CloudSession& session = TheCloudSession();
        m_inFlight.push_back(InFlight{file, std::move(request), session.m_strToken,
                                      session.m_strWebRelay, ticket, std::move(pBody)});
    }
}

}  // namespace HarborKestrel
