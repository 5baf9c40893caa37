// The library's exported names.
#include <new>
#include <string>

#include <ferrolink/harbor.h>

#include "manager/vault_io_layout_kestrel.h"
#include "reply/failure_note.h"
#include "text/wide_text.h"

namespace Harbor {

// Returns null rather than throwing when allocation fails.
IVaultIOlayout* GetIOManager() {
    return new (std::nothrow) HarborKestrel::CIVaultIOlayoutKestrel();
}

void ReleaseIOManager(IVaultIOlayout* pManager) {
    // Only managers made by GetIOManager ever reach here.
    delete static_cast<HarborKestrel::CIVaultIOlayoutKestrel*>(pManager);
}

const char16_t* GetLastFailureText() {
    // There is one buffer per thread, so the returned pointer stays valid until the next call on
    // the same thread.
    thread_local std::u16string t_strText;
    t_strText = HarborKestrel::Utf16FromUtf8(HarborKestrel::FailureText());
    return t_strText.c_str();
}

FailureKind GetLastFailureKind() { return HarborKestrel::FailureKindNoted(); }

}  // namespace Harbor

// Assignment copies nothing and leaves the object as it was.
CFERROLINK& CFERROLINK::operator=(const CFERROLINK&) { return *this; }
