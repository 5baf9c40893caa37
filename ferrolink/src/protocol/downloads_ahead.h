#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "transport/exchange.h"
#include "transport/transport.h"

namespace HarborKestrel {

// Downloads fetched ahead of their pages' Download calls: a few run side by side, each on a
// connection of its own and into a file with no name in the folder they are expected in, so
// that the service sends the next files while the caller deals with the last one. A file is
// only named by its own page's Download, judged as a download made then would be; whatever is
// not asked for vanishes with its descriptor. Small files only: a few of them in the air cost
// next to no disk, while a large one's transfer time dwarfs the wait between files anyway.
class CDownloadsAhead {
public:
    struct Expected {
        std::int64_t nFileId;
        std::int64_t nSize;  // listed; -1 unknown
    };
    static constexpr std::size_t kWindow = 4;
    static constexpr std::int64_t kMaxBytes = std::int64_t(1) << 20;
    // Transfers left alone longer than this (the caller was busy elsewhere, with a large file
    // or a slow removal) start again: libcurl's connect and low-speed limits run while
    // nothing drives them, and would fail files that did nothing wrong.
    static constexpr std::chrono::milliseconds kIdleLimit{10000};

    explicit CDownloadsAhead(std::chrono::milliseconds idleLimit = kIdleLimit)
        : m_idleLimit(idleLimit) {}

    // Replaces what is expected: these files, in this order, into the folder. An empty list
    // abandons every download ahead (their connections stay for the next list).
    void Expect(const std::vector<Expected>& files, const std::filesystem::path& folder);
    // When the file was fetched ahead for target's folder: its download's outcome, with any
    // failure noted as a download notes it. Nothing otherwise: the caller downloads it.
    std::optional<bool> Take(std::int64_t nFileId, const std::filesystem::path& target,
                             std::int64_t nExpectedSize);
    // Abandons everything and closes the connections.
    void End();

private:
    struct InFlight {
        Expected file;
        HttpRequest request;
        std::u16string strToken, strWebRelay;  // the session's when it was sent
        IExchangeSet::Ticket ticket;
        std::unique_ptr<CDownloadBody> pBody;
    };
    void AbandonLocked();
    void RefillLocked();
    void RestartLocked();

    const std::chrono::milliseconds m_idleLimit;
    std::chrono::steady_clock::time_point m_lastDriven;  // when the transfers last moved
    std::mutex m_mutex;
    std::unique_ptr<IExchangeSet> m_pSet;
    const ITransport* m_pSetTransport = nullptr;  // the set's, to notice a transport put in place
    std::filesystem::path m_folder;
    std::deque<Expected> m_waiting;
    std::unordered_set<std::int64_t> m_waitingIds;  // of m_waiting
    std::deque<InFlight> m_inFlight;
};

}  // namespace HarborKestrel
