/*
 * Runs sync passes on a thread of its own. Each RequestSync sets an auto-reset event; the thread
 * wakes, waits for a password if one is awaited, signs in, synchronizes through the client and
 * reports the outcome to the view. The password and the awaiting and stopping flags share one
 * mutex and condition with the calling thread, and Stop wakes every wait before it joins. Requests
 * made during a pass fold into one more pass. Each outcome lists the records that appeared during
 * the pass, found by comparing file ids before and after.
 */
#include "shell/sync_worker.h"

#include <unordered_set>
#include <vector>

#include "shell/tidewell_client.h"
#include <tidewell/tidewell.h>

void CSyncEvent::Set() {
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the mutex so a waiter cannot miss it between its check and its
        // sleep; several Sets before a Wait count as one.
        m_bSignalled = true;
    }
    m_cond.notify_one();
}

bool CSyncEvent::Wait() {
    std::unique_lock lock(m_mutex);
    // An abort wins over a pending signal, and a successful wait clears the signal so each Set
    // wakes at most one pass.
    m_cond.wait(lock, [this] { return m_bSignalled || m_bAborted; });
    if (m_bAborted) return false;
    m_bSignalled = false;
    return true;
}

void CSyncEvent::Abort() {
    {
        std::lock_guard lock(m_mutex);
        m_bAborted = true;
    }
    // notify_all, because every waiter must see the abort.
    m_cond.notify_all();
}

CSyncWorker::CSyncWorker(ISyncDataSet* pDataSet, CTidewellClient* pClient,
                         std::u16string strAccount, std::u16string strPassword)
    : m_pDataSet(pDataSet),
      m_pClient(pClient),
      m_strAccount(std::move(strAccount)),
      m_strPassword(std::move(strPassword)) {}

CSyncWorker::~CSyncWorker() { Stop(); }

bool CSyncWorker::Start(ISyncView* pView) {
    // A second Start, a missing data set or client, or a thread that fails to start returns false.
    if (m_thread.joinable() || m_pDataSet == nullptr || m_pClient == nullptr) return false;
    m_pView = pView;
    // The view's report context reaches the client before the thread exists.
    if (pView) m_pClient->SetMainWindow(pView->ReportContext(), pView->ReportTarget());
    try {
        m_thread = std::thread(&CSyncWorker::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CSyncWorker::RequestSync() { m_event.Set(); }

void CSyncWorker::CancelSync() {
    // The cancel covers only the current pass: Run clears it when the next one begins.
    if (m_pClient) m_pClient->SetCancel(true);
}

void CSyncWorker::Stop() {
    // Stop before Start, or a second Stop, does nothing.
    if (!m_thread.joinable()) return;
    // Everything the worker might be waiting on gives up: the event, the
    // pass's entry loop and every exchange, sign-in included.
    m_pClient->SetExiting();
    // Client and data set are told first so a pass in progress returns; then the password wait and
    // the event are woken, and the join can finish.
    StopSyncDataSet(m_pDataSet);
    {
        std::lock_guard lock(m_passwordMutex);
        m_bStopping = true;
    }
    m_passwordCond.notify_all();
    m_event.Abort();
    m_thread.join();
}

void CSyncWorker::AwaitPassword() {
    std::lock_guard lock(m_passwordMutex);
    m_bAwaitingPassword = true;
}

void CSyncWorker::SetPassword(std::u16string strPassword) {
    {
        std::lock_guard lock(m_passwordMutex);
        m_strPassword = std::move(strPassword);
        m_bAwaitingPassword = false;
    }
    m_passwordCond.notify_all();
}

bool CSyncWorker::TakePassword(std::u16string& strPassword) {
    std::unique_lock lock(m_passwordMutex);
    // Stopping wins even when a password is already there.
    m_passwordCond.wait(lock, [this] { return !m_bAwaitingPassword || m_bStopping; });
    if (m_bStopping) return false;
    // Copied under the lock, so a SetPassword from another thread cannot change it mid-read.
    strPassword = m_strPassword;
    return true;
}

namespace {

std::unordered_set<std::int64_t> RecordIds(ISyncDataSet& set) {
    std::unordered_set<std::int64_t> ids;
    const int count = set.GetFileCount();
    for (int i = 0; i < count; ++i) {
        char16_t name[260] = {};
        unsigned capacity = 260;
        const std::int64_t id = set.GetFileAt(i, nullptr, name, &capacity);
        // Ids of 0 are skipped.
        if (id != 0) ids.insert(id);
    }
    return ids;
}

std::vector<ArrivedCapture> ArrivedSince(ISyncDataSet& set,
                                         const std::unordered_set<std::int64_t>& before) {
    std::vector<ArrivedCapture> arrived;
    const int count = set.GetFileCount();
    for (int i = 0; i < count; ++i) {
        ArrivedCapture capture;
        char16_t name[260] = {};
        unsigned capacity = 260;
        capture.nFileId = set.GetFileAt(i, &capture.nCreatedTime, name, &capacity);
        // A record counts as arrived only if its id was not seen before the pass and it has a
        // local path.
        if (capture.nFileId == 0 || before.contains(capture.nFileId)) continue;
        capture.strName = name;
        char16_t path[260] = {};
        capacity = 260;
        if (!set.GetLocalPath(name, path, &capacity)) continue;
        capture.strPath = path;
        arrived.push_back(std::move(capture));
    }
    return arrived;
}

}  // namespace

void CSyncWorker::Run() {
    std::u16string password;
    while (m_event.Wait()) {
        // False only when stopping, which ends the thread.
        if (!TakePassword(password)) break;
        if (m_pView) m_pView->BeginSyncPass();
        // A failed sign-in still lets the pass run, as it always has; its reason is
        // kept, as the pass's own failure would only be its echo.
        m_pDataSet->AttachIOManager();
        const int signedIn = m_pDataSet->SignIn(m_strAccount.c_str(), password.c_str());
        // The sign-in failure is read at once, before Synchronize sets its own.
        const int signInKind = signedIn ? kTidewellNoFailure : GetLastSyncFailureKind(m_pDataSet);
        std::u16string signInFailure = signedIn ? u"" : GetLastSyncFailure(m_pDataSet);
        m_pClient->SetCancel(false);
        const std::unordered_set<std::int64_t> before = RecordIds(*m_pDataSet);
        m_pDataSet->Synchronize(m_pClient);
        SyncPassOutcome outcome = ReadOutcome(signInKind, std::move(signInFailure));
        // An empty set before the pass marks the first pass.
        outcome.bFirstPass = before.empty();
        outcome.arrived = ArrivedSince(*m_pDataSet, before);
        m_pDataSet->DetachIOManager();
        if (m_pView) m_pView->EndSyncPass(outcome);
        m_nPasses.fetch_add(1);
    }
}

SyncPassOutcome CSyncWorker::ReadOutcome(int nSignInKind, std::u16string strSignInFailure) {
    SyncPassOutcome outcome;
    outcome.nFailureKind = GetLastSyncFailureKind(m_pDataSet);
    outcome.strFailure = GetLastSyncFailure(m_pDataSet);
    TidewellSyncProgress progress{};
    if (GetSyncProgress(m_pDataSet, &progress)) {
        outcome.nFailedDownloads = progress.nFailedDownloads;
        outcome.nFreeBytes = progress.nFreeBytes;
    }
    outcome.strFailedDownloads = GetFailedDownloads(m_pDataSet);
    const bool bStopped = outcome.nFailureKind == kTidewellStopped;
    // The sign-in reason replaces the pass's only when both failed and the pass was not stopped:
    // refused credentials followed by a failed pass report the refusal, while a stopped pass stays
    // stopped.
    if (nSignInKind != kTidewellNoFailure && outcome.nFailureKind != kTidewellNoFailure &&
        !bStopped) {
        outcome.nFailureKind = nSignInKind;
        outcome.strFailure = std::move(strSignInFailure);
    }
    return outcome;
}
