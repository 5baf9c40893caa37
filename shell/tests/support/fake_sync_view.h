// The sync worker's view, for tests and benchmarks: counts the passes it is told of and hands
// the worker a panel to report into (none until one is set).
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include <QObject>

#include "shell/sync_worker.h"

class FakeSyncView : public ISyncView {
public:
    FakeSyncView() = default;
    // A panel is both the target of the reports and the object on whose thread they run.
    template <class Panel>
    explicit FakeSyncView(Panel* pPanel) {
        SetPanel(pPanel);
    }
    template <class Panel>
    void SetPanel(Panel* pPanel) {
        m_pTarget = pPanel;
        m_pContext = pPanel;
    }

    void BeginSyncPass() override { begun.fetch_add(1); }
    void EndSyncPass(const SyncPassOutcome& outcome) override {
        {
            std::lock_guard lock(m_mutex);
            m_outcomes.push_back(outcome);
        }
        ended.fetch_add(1);
    }
    std::vector<SyncPassOutcome> Outcomes() {
        std::lock_guard lock(m_mutex);
        return m_outcomes;
    }
    IPreviewItems* ReportTarget() override { return m_pTarget; }
    QObject* ReportContext() override { return m_pContext; }

    std::atomic<int> begun{0};
    std::atomic<int> ended{0};

private:
    std::mutex m_mutex;
    std::vector<SyncPassOutcome> m_outcomes;
    IPreviewItems* m_pTarget = nullptr;
    QObject* m_pContext = nullptr;
};
