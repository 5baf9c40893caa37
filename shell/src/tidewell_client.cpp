#include "shell/tidewell_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include "uikit/item_kind.h"

namespace {

constexpr unsigned kPathCapacity = 260;

QString LocalPathOf(ISyncDataSet* pDataSet, const char16_t* pszName) {
    char16_t path[kPathCapacity] = {};
    unsigned capacity = kPathCapacity;
    if (pDataSet == nullptr || pszName == nullptr ||
        pDataSet->GetLocalPath(pszName, path, &capacity) == 0)
        return {};
    return QString::fromUtf16(path);
}

// Wakes the window thread to run the queued reports.
class CReportPump final : public QObject {
public:
    CReportPump(CTidewellClient* pClient, QObject* pParent)
        : QObject(pParent), m_pClient(pClient) {}
    static QEvent::Type WakeType() {
        static const auto s_type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return s_type;
    }

    // After a turn's share: a timer, not a posted event, so that the window
    // thread paints and answers before it takes the next share (posted events
    // that arrive while posted events are sent are sent in the same turn).
    void WakeLater() {
        if (m_nTimer == 0) m_nTimer = startTimer(0);
    }

protected:
    // The wake-up is the only event this object is sent. Its type is not
    // read: the event was made on the worker, and Qt's hand-over is not one
    // ThreadSanitizer can see.
    void customEvent(QEvent*) override { m_pClient->DrainReports(); }
    void timerEvent(QTimerEvent*) override {
        killTimer(m_nTimer);
        m_nTimer = 0;
        m_pClient->DrainReports();
    }

private:
    CTidewellClient* m_pClient;
    int m_nTimer = 0;
};

}  // namespace

CTidewellClient::CTidewellClient(ISyncDataSet* pDataSet) : m_pDataSet(pDataSet) {}

void CTidewellClient::SetMainWindow(QObject* pContext, IPreviewItems* pItems) {
    m_pItems = pItems;
    m_pPump = pContext != nullptr && pItems != nullptr ? new CReportPump(this, pContext) : nullptr;
}

void CTidewellClient::Post(Report report) {
    if (m_pPump == nullptr) return;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        wake = m_reports.empty();
        m_reports.push_back(std::move(report));
    }
    // One event wakes the window thread for the whole burst that follows it.
    if (wake) QCoreApplication::postEvent(m_pPump, new QEvent(CReportPump::WakeType()));
}

// A first sync reports thousands of captures in a burst; the window thread
// takes them a few milliseconds at a time, so it keeps painting and answering.
void CTidewellClient::DrainReports() {
    std::vector<Report> reports;
    {
        std::lock_guard lock(m_mutex);
        reports.swap(m_reports);
    }
    QElapsedTimer spent;
    spent.start();
    std::size_t done = 0;
    while (done < reports.size()) {
        reports[done++](*m_pItems);
        if (spent.elapsed() >= kDrainBudgetMs) break;
    }
    if (done == reports.size()) return;
    {
        std::lock_guard lock(m_mutex);
        m_reports.insert(
            m_reports.begin(),
            std::make_move_iterator(reports.begin() + static_cast<std::ptrdiff_t>(done)),
            std::make_move_iterator(reports.end()));
    }
    static_cast<CReportPump*>(m_pPump)->WakeLater();
}

// The path and kind are worked out here, on the worker; only the panel's
// change runs on the window thread.
int CTidewellClient::OnFileAdded(std::int64_t nFileId, const char16_t* pszName,
                                 std::int64_t nCreatedTime) {
    QString path = LocalPathOf(m_pDataSet, pszName);
    const int kind = ItemKindOf(QString::fromUtf16(pszName ? pszName : u""));
    Post([path = std::move(path), kind, nFileId, nCreatedTime](IPreviewItems& items) {
        const int index = items.FindItem(nFileId);
        if (index >= 0) {
            // Reported again under its own name, or renamed on the server.
            items.SetItemFile(index, path, kind);
            if (items.RefreshCell(index)) items.InvalidateView();
            return;
        }
        items.InsertItem(path, kind, nFileId, nCreatedTime, 0, false);
    });
    return 1;
}

int CTidewellClient::Reserved1(std::int64_t nFileId, const char16_t* pszName,
                               std::int64_t nCreatedTime) {
    return OnFileAdded(nFileId, pszName, nCreatedTime);
}

int CTidewellClient::OnFileRemoved(std::int64_t nFileId) {
    Post([nFileId](IPreviewItems& items) {
        const int index = items.FindItem(nFileId);
        if (index >= 0) items.MarkItemForRemoval(index, false);
    });
    return 0;
}

int CTidewellClient::OnFileReady(std::int64_t nFileId, const char16_t*, std::int64_t) {
    Post([nFileId](IPreviewItems& items) { items.MarkItemLoaded(nFileId); });
    return 1;
}

int CTidewellClient::IsStopRequested() {
    return m_bExiting.load() || m_nCancel.load() != 0 ? 1 : 0;
}

// The program owns this object for its whole run; the pass never ends it.
int CTidewellClient::Release() { return 1; }
