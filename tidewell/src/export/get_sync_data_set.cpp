// The library's exports: a data set whose I/O managers come from Ferrolink, what it tells of its
// passes, and its stop.
#include <new>
#include <string_view>

#include <ferrolink/harbor.h>
#include <tidewell/tidewell.h>

#include "data_set/sync_data_set.h"
#include "text/utf16.h"

TIDEWELL_API ISyncDataSet* GetSyncDataSet(const char16_t* pszFolder) {
    // A null folder gives an empty view, and the length read is capped at 4096 UTF-16 units, so an
    // unterminated text is never scanned past that.
    const std::u16string_view folder =
        pszFolder ? std::u16string_view(pszFolder, tidewell::BoundedLength(pszFolder, 4096))
                  : std::u16string_view();
    // The four functions fill acquire, release, lastFailure and lastFailureKind in the order
    // IOManagerSource declares them.
    const tidewell::IOManagerSource ferrolink{&Harbor::GetIOManager, &Harbor::ReleaseIOManager,
                                              &Harbor::GetLastFailureText,
                                              &Harbor::GetLastFailureKind};
    tidewell::SyncPassOptions options;
    options.nDiskReserveBytes = tidewell::DiskReserveFromEnvironment();
    // With nothrow, exhausted memory gives null instead of an exception crossing the library's
    // boundary.
    return new (std::nothrow) tidewell::CSyncDataSet(folder, ferrolink, options);
}

TIDEWELL_API const char16_t* GetLastSyncFailure(ISyncDataSet* pDataSet) {
    // The cast yields null both for a null data set and for any other implementation, and either
    // gets the empty text.
    auto* pSet = dynamic_cast<tidewell::CSyncDataSet*>(pDataSet);
    return pSet ? pSet->GetLastFailure() : u"";
}

TIDEWELL_API int GetLastSyncFailureKind(ISyncDataSet* pDataSet) {
    auto* pSet = dynamic_cast<tidewell::CSyncDataSet*>(pDataSet);
    return pSet ? pSet->GetLastFailureKind() : kTidewellNoFailure;
}

TIDEWELL_API int GetSyncProgress(ISyncDataSet* pDataSet, TidewellSyncProgress* pProgress) {
    if (!pProgress) return 0;
    auto* pSet = dynamic_cast<tidewell::CSyncDataSet*>(pDataSet);
    *pProgress = pSet ? pSet->Progress() : TidewellSyncProgress{0, 0, 0, -1};
    return pSet ? 1 : 0;
}

TIDEWELL_API const char16_t* GetFailedDownloads(ISyncDataSet* pDataSet) {
    auto* pSet = dynamic_cast<tidewell::CSyncDataSet*>(pDataSet);
    return pSet ? pSet->GetFailedDownloads() : u"";
}

TIDEWELL_API int GetPendingWork(ISyncDataSet* pDataSet, TidewellPendingWork* pWork) {
    if (!pWork) return 0;
    *pWork = TidewellPendingWork{0, 0};
    auto* pSet = dynamic_cast<tidewell::CSyncDataSet*>(pDataSet);
    if (!pSet) return 0;
    pSet->CountPending(pWork->nPendingDeletions, pWork->nPendingTagUploads);
    return 1;
}

TIDEWELL_API void StopSyncDataSet(ISyncDataSet* pDataSet) {
    // Anything else behind the interface (a caller's fake) has no exchanges to stop.
    if (auto* pSet = dynamic_cast<tidewell::CSyncDataSet*>(pDataSet)) pSet->RequestStop();
}
