// The sync worker: one thread that runs a sync pass every time the sync
// event is signalled, and the auto-reset event it sleeps on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "shell/sync_status.h"

class ISyncDataSet;
class CTidewellClient;
class IPreviewItems;
class QObject;

// Unnamed, auto-reset, initially not signalled: signals that arrive while
// nobody waits leave it signalled once.
class CSyncEvent {
public:
    void Set();
    // Waits until signalled, then resets. False when Abort was called.
    bool Wait();
    // Wakes every waiter for good; Wait returns false from then on.
    void Abort();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bSignalled = false;
    bool m_bAborted = false;
};

// The main window as the worker sees it. Called on the worker thread: an
// implementation hands anything that touches windows to the window thread.
class ISyncView {
public:
    // A pass begins: set the syncing flag, start the spinner, redraw.
    virtual void BeginSyncPass() = 0;
    // The pass is over: clear the syncing flag. The outcome says how it went.
    virtual void EndSyncPass(const SyncPassOutcome& outcome) = 0;
    // The panel the pass's reports change and the window on whose thread they
    // are changed; asked once, when the worker starts. Null: reports are dropped.
    virtual IPreviewItems* ReportTarget() { return nullptr; }
    virtual QObject* ReportContext() { return nullptr; }

protected:
    ~ISyncView() = default;
};

class CSyncWorker {
public:
    // The data set and client outlive the worker.
    CSyncWorker(ISyncDataSet* pDataSet, CTidewellClient* pClient, std::u16string strAccount,
                std::u16string strPassword);
    ~CSyncWorker();
    CSyncWorker(const CSyncWorker&) = delete;
    CSyncWorker& operator=(const CSyncWorker&) = delete;

    // Starts the thread once; false when it could not be started (the window
    // then works without syncs).
    bool Start(ISyncView* pView);
    // Asks for one pass (the sync event).
    void RequestSync();
    // Stops the running pass after its current entry.
    void CancelSync();
    // At exit: stops every exchange in flight, wakes and joins the thread.
    void Stop();
    // The password is still being fetched (the keyring answers later): passes
    // wait, before they begin, until SetPassword gives it or Stop. Called
    // before Start.
    void AwaitPassword();
    void SetPassword(std::u16string strPassword);

    bool IsRunning() const { return m_thread.joinable(); }
    // Passes completed so far (tests).
    int PassCount() const { return m_nPasses.load(); }
    CSyncEvent& Event() { return m_event; }

private:
    void Run();
    // Why the pass went as it went, read right after it.
    SyncPassOutcome ReadOutcome(int nSignInKind, std::u16string strSignInFailure);
    // False when stopped while waiting for the password.
    bool TakePassword(std::u16string& strPassword);

    ISyncDataSet* m_pDataSet;
    CTidewellClient* m_pClient;
    const std::u16string m_strAccount;
    std::mutex m_passwordMutex;
    std::condition_variable m_passwordCond;
    std::u16string m_strPassword;
    bool m_bAwaitingPassword = false;
    bool m_bStopping = false;
    ISyncView* m_pView = nullptr;
    CSyncEvent m_event;
    std::thread m_thread;
    std::atomic<int> m_nPasses{0};
};
