// The library's exports: a data set whose I/O managers come from Ferrolink, its failure text and
// its stop.
#include <new>
#include <string_view>

#include <ferrolink/harbor.h>
#include <tidewell/tidewell.h>

#include "data_set/sync_data_set.h"
#include "text/utf16.h"

TIDEWELL_API ISyncDataSet* GetSyncDataSet(const char16_t* pszFolder) {
    const std::u16string_view folder =
        pszFolder ? std::u16string_view(pszFolder, tidewell::BoundedLength(pszFolder, 4096))
                  : std::u16string_view();
    const tidewell::IOManagerSource ferrolink{&Harbor::GetIOManager, &Harbor::ReleaseIOManager,
                                              &Harbor::GetLastFailureText};
    return new (std::nothrow) tidewell::CSyncDataSet(folder, ferrolink);
}

TIDEWELL_API const char16_t* GetLastSyncFailure(ISyncDataSet* pDataSet) {
    auto* pSet = dynamic_cast<tidewell::CSyncDataSet*>(pDataSet);
    return pSet ? pSet->GetLastFailure() : u"";
}

TIDEWELL_API void StopSyncDataSet(ISyncDataSet* pDataSet) {
    // Anything else behind the interface (a caller's fake) has no exchanges to stop.
    if (auto* pSet = dynamic_cast<tidewell::CSyncDataSet*>(pDataSet)) pSet->RequestStop();
}
