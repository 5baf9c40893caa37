// The data set handed out by GetSyncDataSet: the file set, the held I/O manager and the token
// holder.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <tidewell/tidewell.h>

#include "data_set/io_manager_source.h"
#include "file_set/file_set.h"
#include "sync_pass/pass_report.h"
#include "sync_pass/sync_pass.h"
#include "tokener/nib_tokener.h"

namespace tidewell {

class CSyncDataSet final : public CFileSet, public ISyncDataSet {
public:
    static constexpr const char16_t* kFolderBusyFailure =
        u"pass failed: the account folder is busy: another pass (the program or quillory-sync) "
        u"is running in it; try again when it has ended";

    CSyncDataSet(std::u16string_view folder, IOManagerSource source, SyncPassOptions options = {});
    ~CSyncDataSet();

    int AttachIOManager() override;
    int DetachIOManager() override;
    int SignIn(const char16_t* pszAccount, const char16_t* pszSecret) override;
    int Synchronize(ITidewellClient* pClient) override;
    int GetFileCount() override;
    void Release() override;
    int RemoveLocalFile(std::int64_t nFileId) override;
    const char16_t* GetFileTag(std::int64_t nFileId) override;
    int SetFileTag(std::int64_t nFileId, const char16_t* pszTag) override;
    std::int64_t GetFileAt(int nIndex, std::int64_t* pnCreatedTime, char16_t* pszName,
                           unsigned* pnCapacity) override;
    int GetLocalPath(const char16_t* pszName, char16_t* pszPath, unsigned* pnCapacity) override;

    // "STEP failed: REASON" for the latest SignIn or Synchronize, empty when it met no
    // failure. Valid until the calling thread's next call of this function.
    const char16_t* GetLastFailure();
    TidewellFailureKind GetLastFailureKind();
    // The running or latest pass; any thread.
    TidewellSyncProgress Progress() const { return m_report.Progress(); }
    // "NAME: REASON" lines of the running or latest pass. Valid as GetLastFailure's text.
    const char16_t* GetFailedDownloads();

    CNibTokener& Tokener() { return m_tokener; }
    // Every exchange from now on reads "stop", sign-in included; never undone.
    void RequestStop() { m_tokener.SetValue(1); }

private:
    // Used only by the thread that runs attach, sign-in, pass and detach.
    Harbor::IVaultIOlayout* m_pIOManager = nullptr;
    CNibTokener m_tokener;
    IOManagerSource m_source;
    SyncPassOptions m_options;

    void SetLastFailure(std::u16string text, TidewellFailureKind kind);
    // A per-thread copy of a text, valid until that thread's next copy of the same slot.
    const char16_t* CopyForThread(std::map<std::thread::id, std::u16string>& copies,
                                  std::u16string text);

    CPassReport m_report;
    // The latest SignIn's failure; a pass that fails after it fails because of it.
    std::u16string m_strSignInFailure;
    TidewellFailureKind m_nSignInFailureKind = kTidewellNoFailure;

    // Each thread's last GetFileTag text, so a pass removing the record cannot pull it away.
    std::mutex m_tagMutex;
    std::map<std::thread::id, std::u16string> m_tagCopies;

    // Written by the thread that signs in and syncs, read by any.
    std::mutex m_failureMutex;
    std::u16string m_strLastFailure;
    TidewellFailureKind m_nLastFailureKind = kTidewellNoFailure;
    std::map<std::thread::id, std::u16string> m_failureCopies;
    std::map<std::thread::id, std::u16string> m_failedDownloadCopies;
};

}  // namespace tidewell
