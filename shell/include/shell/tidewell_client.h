// CTidewellClient: receives the sync pass's reports on the worker thread and
// hands each to the window thread, where it changes the item panel.
//
// Reports travel in a queue behind the client's own lock and one coalesced
// wake-up event, so every report's data is handed over by a lock the
// thread checkers can see, and a burst of reports costs one event.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include <QObject>

#include "uikit/preview_items.h"
#include <tidewell/tidewell.h>

class CTidewellClient final : public ITidewellClient {
public:
    // The most time one turn of the window thread spends on reports.
    static constexpr int kDrainBudgetMs = 8;

    explicit CTidewellClient(ISyncDataSet* pDataSet);

    // The panel and the object whose thread runs its changes (the main
    // window); set before the worker starts, which is stopped before either
    // goes. Reports queued for a context that is gone are dropped.
    void SetMainWindow(QObject* pContext, IPreviewItems* pItems);
    // Runs the queued reports on the window thread (the wake-up does it).
    void DrainReports();

    int OnFileAdded(std::int64_t nFileId, const char16_t* pszName,
                    std::int64_t nCreatedTime) override;
    int Reserved1(std::int64_t nFileId, const char16_t* pszName,
                  std::int64_t nCreatedTime) override;
    int OnFileRemoved(std::int64_t nFileId) override;
    int OnFileReady(std::int64_t nFileId, const char16_t* pszName,
                    std::int64_t nCreatedTime) override;
    int IsStopRequested() override;
    int Release() override;

    void SetCancel(bool bCancel) { m_nCancel.store(bCancel ? 1 : 0); }
    // At exit: every later question answers "stop", whatever the cancel flag.
    void SetExiting() { m_bExiting.store(true); }

private:
    using Report = std::function<void(IPreviewItems&)>;
    void Post(Report report);

    ISyncDataSet* m_pDataSet;
    IPreviewItems* m_pItems = nullptr;
    // Lives on the window thread, a child of the main window.
    QObject* m_pPump = nullptr;
    std::mutex m_mutex;
    std::vector<Report> m_reports;
    std::atomic<int> m_nCancel{0};
    std::atomic<bool> m_bExiting{false};
};
