// Tidewell: the synchronisation library. This is its whole public surface.
#pragma once

#include <cstdint>

#if defined(TIDEWELL_BUILDING)
#define TIDEWELL_API __attribute__((visibility("default")))
#else
#define TIDEWELL_API
#endif

// Callbacks of one sync pass, implemented by the caller. They run on the
// thread that runs the pass, never while the data set holds its lock.
class ITidewellClient {
public:
    virtual int OnFileAdded(std::int64_t nFileId, const char16_t* pszName,
                            std::int64_t nCreatedTime) = 0;
    virtual int Reserved1(std::int64_t nFileId, const char16_t* pszName,
                          std::int64_t nCreatedTime) = 0;
    virtual int OnFileRemoved(std::int64_t nFileId) = 0;
    virtual int OnFileReady(std::int64_t nFileId, const char16_t* pszName,
                            std::int64_t nCreatedTime) = 0;
    virtual int IsStopRequested() = 0;
    virtual int Release() = 0;

protected:
    ~ITidewellClient() = default;
};

// The synchronisation data set of one account folder. Results: 1 success, 0 failure.
// Record operations may be called from any thread while a pass runs on another;
// the I/O manager operations (slots 0 to 3) belong to one thread at a time.
class ISyncDataSet {
public:
    virtual int AttachIOManager() = 0;
    virtual int DetachIOManager() = 0;
    virtual int SignIn(const char16_t* pszAccount, const char16_t* pszSecret) = 0;
    virtual int Synchronize(ITidewellClient* pClient) = 0;
    virtual int GetFileCount() = 0;
    virtual void Release() = 0;
    virtual int RemoveLocalFile(std::int64_t nFileId) = 0;
    // The text stays valid at least until the calling thread's next call of this data set.
    virtual const char16_t* GetFileTag(std::int64_t nFileId) = 0;
    virtual int SetFileTag(std::int64_t nFileId, const char16_t* pszTag) = 0;
    virtual std::int64_t GetFileAt(int nIndex, std::int64_t* pnCreatedTime, char16_t* pszName,
                                   unsigned* pnCapacity) = 0;
    virtual int GetLocalPath(const char16_t* pszName, char16_t* pszPath, unsigned* pnCapacity) = 0;

protected:
    ~ISyncDataSet() = default;
};

// Creates the data set for an account folder (shorter than 260 UTF-16 units);
// null only when memory is exhausted.
TIDEWELL_API ISyncDataSet* GetSyncDataSet(const char16_t* pszFolder);

// Stops every exchange of the data set, those of SignIn as well as a pass's,
// now and for good: the program calls it at exit so that a worker waiting on
// the network ends at once. Other implementations of the interface are left alone.
TIDEWELL_API void StopSyncDataSet(ISyncDataSet* pDataSet);

// Why the data set's latest SignIn or Synchronize failed, as "STEP failed: REASON" (for
// example "listing failed: the server's certificate is not trusted (...)"); empty when it met
// no failure. A pass that completed may still name a step it went on after, such as a
// download that is tried again next time. The text stays valid until the calling thread's
// next call of this function; other implementations of the interface give an empty text.
TIDEWELL_API const char16_t* GetLastSyncFailure(ISyncDataSet* pDataSet);

// What kind of failure GetLastSyncFailure describes.
enum TidewellFailureKind : int {
    kTidewellNoFailure = 0,
    kTidewellUnreachable = 1,  // host not found, connection refused, network unreachable, timed out
    kTidewellCredentialsRefused = 2,    // the service refused the account or password
    kTidewellCertificateUntrusted = 3,  // TLS verification of the server failed
    kTidewellServiceError = 4,  // an HTTP status or a malformed reply (the text names the request)
    kTidewellDiskFull = 5,      // the account folder's file system is below the reserve
    kTidewellLocalError = 6,    // a local file could not be written or read (not disk full)
    kTidewellStopped = 7,       // the pass was stopped or cancelled
    kTidewellFolderBusy = 8,    // another pass (another process) holds the account folder
};
// The kind of the data set's latest SignIn or Synchronize failure: a pass that completed gives
// kTidewellNoFailure, or kTidewellDiskFull when it held downloads back for want of space.
TIDEWELL_API int GetLastSyncFailureKind(ISyncDataSet* pDataSet);

// A snapshot of the running pass (or the latest one), readable from any thread while the pass
// runs.
struct TidewellSyncProgress {
    // Captures this pass's listing found to download; -1 until the listing is known.
    int nNewTotal;
    // Of them, stored so far.
    int nNewDone;
    // Captures this pass could not download (tried again next pass).
    int nFailedDownloads;
    // Free bytes of the account folder's file system at the last check; -1 unknown.
    std::int64_t nFreeBytes;
};
// 1 with the snapshot; 0 for other implementations of the interface, which get zero counts and
// nFreeBytes -1.
TIDEWELL_API int GetSyncProgress(ISyncDataSet* pDataSet, TidewellSyncProgress* pProgress);
// The captures the latest pass could not download, one "NAME: REASON" per line ("" when none).
// Same lifetime rule as GetLastSyncFailure.
TIDEWELL_API const char16_t* GetFailedDownloads(ISyncDataSet* pDataSet);

// What the next pass has to carry to the service, from the records alone (no network).
struct TidewellPendingWork {
    int nPendingDeletions;   // captures deleted here whose remote file is still to be removed
    int nPendingTagUploads;  // tags set here that are still to be uploaded
};
// 1 with the counts; 0 (and zero counts) for other implementations of the interface.
TIDEWELL_API int GetPendingWork(ISyncDataSet* pDataSet, TidewellPendingWork* pWork);
