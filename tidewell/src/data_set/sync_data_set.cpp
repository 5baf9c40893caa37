#include "data_set/sync_data_set.h"

#include <ferrolink/harbor.h>

#include "file_set/folder_lock.h"
#include "sync_pass/failure_kind.h"

namespace tidewell {

CSyncDataSet::CSyncDataSet(std::u16string_view folder, IOManagerSource source,
                           SyncPassOptions options)
    : CFileSet(folder), m_source(source), m_options(options) {}

// A data set released while it holds an I/O manager (signed in, never
// detached, as after a login check) gives the manager back.
CSyncDataSet::~CSyncDataSet() { DetachIOManager(); }

int CSyncDataSet::AttachIOManager() {
    if (m_pIOManager || !m_source.acquire) return 0;
    m_pIOManager = m_source.acquire();
    return m_pIOManager ? 1 : 0;
}

int CSyncDataSet::DetachIOManager() {
    if (!m_pIOManager) return 0;
    if (m_source.release) m_source.release(m_pIOManager);
    m_pIOManager = nullptr;
    return 1;
}

int CSyncDataSet::SignIn(const char16_t* pszAccount, const char16_t* pszSecret) {
    SetLastFailure({}, kTidewellNoFailure);
    m_strSignInFailure.clear();
    m_nSignInFailureKind = kTidewellNoFailure;
    AttachIOManager();
    if (!m_pIOManager) {
        m_strSignInFailure = u"sign-in failed: no I/O manager could be made";
        m_nSignInFailureKind = kTidewellLocalError;
        SetLastFailure(m_strSignInFailure, m_nSignInFailureKind);
        return 0;
    }
    int result = m_pIOManager->SetTokener(&m_tokener);
    if (result == Harbor::kResultOk) result = m_pIOManager->SignIn(pszAccount, pszSecret);
    if (result == Harbor::kResultOk) return 1;
    const char16_t* reason = m_source.lastFailure ? m_source.lastFailure() : nullptr;
    std::u16string text = u"sign-in failed: ";
    if (reason && *reason)
        text += reason;
    else if (result == Harbor::kResultBadCredentials)
        text += u"the service refused the user id or password";
    else
        text += u"no reason was given";
    TidewellFailureKind kind = KindOfIOFailure(
        m_source.lastFailureKind ? m_source.lastFailureKind() : Harbor::FailureKind::None);
    // Refused credentials are told by the result itself, whatever the layer noted.
    if (result == Harbor::kResultBadCredentials) kind = kTidewellCredentialsRefused;
    m_strSignInFailure = text;
    m_nSignInFailureKind = kind;
    SetLastFailure(std::move(text), kind);
    return 0;
}

int CSyncDataSet::Synchronize(ITidewellClient* pClient) {
    // Another process's pass in this folder would race this one's downloads, cleanup and
    // "profile.cfg". A folder that cannot hold the lock file cannot hold the records either:
    // the pass goes on and says why it failed.
    CFolderLock folderLock;
    if (folderLock.TryLock(m_strBaseDir) == CFolderLock::Result::Busy) {
        SetLastFailure(kFolderBusyFailure, kTidewellFolderBusy);
        return 0;
    }
    m_tokener.SetStopProbe(pClient);
    SyncPassOptions options = m_options;
    if (!options.ioFailure) options.ioFailure = m_source.lastFailure;
    if (!options.ioFailureKind) options.ioFailureKind = m_source.lastFailureKind;
    const int result = RunSyncPass(*this, m_pIOManager, pClient, options, &m_report);
    m_tokener.SetStopProbe(nullptr);
    // A pass run after a failed sign-in fails for the sign-in's reason (the program runs one
    // whatever the sign-in gave): that reason is what the user can act on.
    if (result == 0 && m_nSignInFailureKind != kTidewellNoFailure &&
        m_report.kind != kTidewellStopped) {
        SetLastFailure(m_strSignInFailure, m_nSignInFailureKind);
    } else {
        SetLastFailure(m_report.strFailure, m_report.kind);
    }
    return result;
}

void CSyncDataSet::SetLastFailure(std::u16string text, TidewellFailureKind kind) {
    std::lock_guard lock(m_failureMutex);
    m_strLastFailure = std::move(text);
    m_nLastFailureKind = kind;
}

const char16_t* CSyncDataSet::CopyForThread(std::map<std::thread::id, std::u16string>& copies,
                                            std::u16string text) {
    std::lock_guard lock(m_failureMutex);
    std::u16string& copy = copies[std::this_thread::get_id()];
    copy = std::move(text);
    return copy.c_str();
}

const char16_t* CSyncDataSet::GetLastFailure() {
    std::u16string text;
    {
        std::lock_guard lock(m_failureMutex);
        text = m_strLastFailure;
    }
    return CopyForThread(m_failureCopies, std::move(text));
}

TidewellFailureKind CSyncDataSet::GetLastFailureKind() {
    std::lock_guard lock(m_failureMutex);
    return m_nLastFailureKind;
}

const char16_t* CSyncDataSet::GetFailedDownloads() {
    return CopyForThread(m_failedDownloadCopies, m_report.FailedDownloads());
}

int CSyncDataSet::GetFileCount() { return CFileSet::GetFileCount(); }

void CSyncDataSet::Release() { delete this; }

int CSyncDataSet::RemoveLocalFile(std::int64_t nFileId) {
    return CFileSet::RemoveLocalFile(nFileId);
}

const char16_t* CSyncDataSet::GetFileTag(std::int64_t nFileId) {
    std::u16string tag;
    if (!CopyFileTag(nFileId, tag)) return nullptr;
    std::lock_guard lock(m_tagMutex);
    std::u16string& copy = m_tagCopies[std::this_thread::get_id()];
    copy = std::move(tag);
    return copy.c_str();
}

int CSyncDataSet::SetFileTag(std::int64_t nFileId, const char16_t* pszTag) {
    return CFileSet::SetFileTag(nFileId, pszTag);
}

std::int64_t CSyncDataSet::GetFileAt(int nIndex, std::int64_t* pnCreatedTime, char16_t* pszName,
                                     unsigned* pnCapacity) {
    return CFileSet::GetFileAt(nIndex, pnCreatedTime, pszName, pnCapacity);
}

int CSyncDataSet::GetLocalPath(const char16_t* pszName, char16_t* pszPath, unsigned* pnCapacity) {
    return CFileSet::GetLocalPath(pszName, pszPath, pnCapacity);
}

}  // namespace tidewell
