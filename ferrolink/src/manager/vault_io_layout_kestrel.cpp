/*
 * Carries the manager's sign-in, page and download-ahead side. SetTokener installs the caller's
 * token store in the shared session and clears the cached folder and book.info ids. SignIn stores
 * the user id and a password digest, tries the stored token record before a full sign-in, and
 * writes the record back after one. Pages come either from m_entries, filled by ListEntries, or
 * fresh from CreatePage; each is a new object the caller ends with Release. ExpectDownloads hands
 * m_pAhead the listed ids and sizes to fetch ahead.
 */
#include "manager/vault_io_layout_kestrel.h"

#include <filesystem>
#include <unordered_map>
#include <utility>
#include <vector>

#include "digest/md5.h"
#include "page/page_kestrel.h"
#include "protocol/folder_resolution.h"
#include "protocol/sign_in.h"
#include "reply/failure_note.h"
#include "session/cloud_session.h"
#include "text/wide_text.h"
#include "transport/transport.h"

namespace HarborKestrel {
namespace {

// Follows every piece, including the last, as in "T////I////W////G////".
constexpr char kRecordSeparator[] = "////";

}  // namespace

// Downloads ahead are ended first; then the shared session is left without a pointer to the
// caller's token store.
CIVaultIOlayoutKestrel::~CIVaultIOlayoutKestrel() {
    m_pAhead->End();
    TheCloudSession().m_pTokener = nullptr;
    SessionTransport().DropKeptConnections();
}

int CIVaultIOlayoutKestrel::SetTokener(Harbor::INibTokener* pTokener) {
    TheCloudSession().m_pTokener = pTokener;
    // Clearing the ids makes the next call look up the folders and book.info again.
    m_nBookInfoId = 0;
    m_nSyncFolderId = 0;
    m_nProductFolderId = 0;
    return Harbor::kResultOk;
}

int CIVaultIOlayoutKestrel::IsStopRequested() { return StopRequested() ? 1 : 0; }
int CIVaultIOlayoutKestrel::IsStopPending() { return StopRequested() ? 1 : 0; }
int CIVaultIOlayoutKestrel::Reserved(int) { return Harbor::kResultOk; }

int CIVaultIOlayoutKestrel::SignIn(const char16_t* pszUserId, const char16_t* pszPassword) {
    ClearFailure();
    if (NoteIfStopped()) return Harbor::kResultFailed;
    if (!pszUserId || !pszPassword) {
        NoteFailure(Harbor::FailureKind::CredentialsRefused, "no user id or password given");
        return Harbor::kResultBadCredentials;
    }

    CloudSession& session = TheCloudSession();
    std::string strDigest;
    // A failed digest leaves an empty digest in the session.
    if (!Md5Hex(Utf8FromUtf16(pszPassword), strDigest)) strDigest.clear();
    session.m_strUserId = pszUserId;
    session.m_strPasswordDigest = Utf16FromUtf8(strDigest);

    if (NoteIfStopped()) return Harbor::kResultFailed;
    // A record that reads as four pieces skips the full sign-in.
    if (SignInFromTokenRecord()) return Harbor::kResultOk;

    if (NoteIfStopped()) return Harbor::kResultFailed;
    const int nResult = RunFullSignIn();
    if (nResult != Harbor::kResultOk) return nResult;

    if (NoteIfStopped()) return Harbor::kResultFailed;
    // Its result, from the token store's SetBytes, becomes SignIn's result.
    return StoreTokenRecord();
}

// A record that is not four terminated pieces (damaged, or written by something else) is
// treated as no record, so the session never runs with half its hosts.
bool CIVaultIOlayoutKestrel::SignInFromTokenRecord() {
    CloudSession& session = TheCloudSession();
    if (!session.m_pTokener) return false;
    int nLength = 0;
    const char* pBytes = session.m_pTokener->GetBytes(&nLength);
    if (nLength <= 0 || !pBytes) return false;

    std::string strRecord(pBytes, static_cast<std::size_t>(nLength));
    // The last byte is forced to zero and the text is cut at the first zero. A record stored with
    // its terminating zero therefore loses only that zero, and one stored without it loses its
    // last byte.
    strRecord.back() = '\0';
    strRecord.resize(strRecord.find('\0'));

    std::u16string pieces[4];
    std::size_t nStart = 0;
    for (std::u16string& strPiece : pieces) {
        const std::size_t nEnd = strRecord.find(kRecordSeparator, nStart);
        // An empty piece fails as well; anything after the fourth separator is ignored.
        if (nEnd == std::string::npos || nEnd == nStart) return false;
        strPiece = Utf16FromUtf8(std::string_view(strRecord).substr(nStart, nEnd - nStart));
        nStart = nEnd + 4;
    }
    session.m_strToken = pieces[0];
    session.m_strInfoRelay = pieces[1];
    session.m_strWebRelay = pieces[2];
    session.m_strServiceGateway = pieces[3];
    return true;
}

int CIVaultIOlayoutKestrel::StoreTokenRecord() {
    const CloudSession& session = TheCloudSession();
    if (!session.m_pTokener) return Harbor::kResultFailed;
    std::string strRecord;
    for (const std::u16string* pPiece : {&session.m_strToken, &session.m_strInfoRelay,
                                         &session.m_strWebRelay, &session.m_strServiceGateway}) {
        strRecord += Utf8FromUtf16(*pPiece);
        strRecord += kRecordSeparator;
    }
    // The stored length counts the terminating zero.
    return session.m_pTokener->SetBytes(strRecord.c_str(), static_cast<int>(strRecord.size() + 1));
}

int CIVaultIOlayoutKestrel::GetEntryCount() {
    // While a stop is requested the count is 1, and GetPage then returns null for every index.
    if (StopRequested()) return 1;
    return static_cast<int>(m_entries.size());
}

// Copies the entry, so changes made through the page never reach m_entries. The page's folder id
// is the sync folder id.
Harbor::IPage* CIVaultIOlayoutKestrel::MakePage(const EntryRecord& entry) {
    PageSeed seed;
    seed.nPageNumber = entry.nPageNumber;
    seed.nId = entry.nId;
    seed.nCreatedTime = entry.nCreatedTime;
    seed.nSize = entry.nSize;
    seed.strAttributes = entry.strAttributes;
    seed.strName = entry.strName;
    seed.nVN = entry.nVN;
    seed.nFS = entry.nFS;
    seed.nNFS = entry.nNFS;
    seed.nNT = entry.nNT;
    seed.strVD = entry.strVD;
    seed.strTS = entry.strTS;
    seed.nFolderId = m_nSyncFolderId;
    seed.pAhead = m_pAhead;
    return CIPageKestrel::Create(std::move(seed));
}

int CIVaultIOlayoutKestrel::ExpectDownloads(const std::int64_t* pIds, int nCount,
                                            const char16_t* pszFolder) {
    std::vector<CDownloadsAhead::Expected> files;
    if (pIds && nCount > 0 && pszFolder && *pszFolder) {
        std::unordered_map<std::int64_t, std::int64_t> sizes;
        sizes.reserve(m_entries.size());
        // emplace keeps the first size for an id listed twice.
        for (const auto& pEntry : m_entries) sizes.emplace(pEntry->nId, pEntry->nSize);
        files.reserve(static_cast<std::size_t>(nCount));
        for (int i = 0; i < nCount; ++i) {
            const auto it = sizes.find(pIds[i]);
            // Ids absent from the current listing are skipped: for ids {7, 9} with only 7 listed,
            // one file is expected.
            if (it != sizes.end()) files.push_back({pIds[i], it->second});
        }
    }
    // With no file left, Expect gets an empty list and an empty path.
    m_pAhead->Expect(files, files.empty() ? std::filesystem::path()
                                          : std::filesystem::path(Utf8FromUtf16(pszFolder)));
    return Harbor::kResultOk;
}

Harbor::IPage* CIVaultIOlayoutKestrel::GetPage(int nIndex) {
    if (StopRequested()) return nullptr;
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_entries.size()) return nullptr;
    return MakePage(*m_entries[static_cast<std::size_t>(nIndex)]);
}

Harbor::IPage* CIVaultIOlayoutKestrel::FindPageByNumber(std::int64_t nPageNumber) {
    if (StopRequested()) return nullptr;
    // Page numbers are parsed from the listed names, so several entries can share one; the first
    // listed wins.
    for (const auto& pEntry : m_entries) {
        if (pEntry->nPageNumber == nPageNumber) return MakePage(*pEntry);
    }
    return nullptr;
}

// The new page is not added to m_entries, so GetPage and FindPageByNumber never return it.
Harbor::IPage* CIVaultIOlayoutKestrel::CreatePage(std::int64_t nPageNumber) {
    if (StopRequested()) return nullptr;
    PageSeed seed;
    seed.nPageNumber = nPageNumber;
    seed.strAttributes = kDefaultAttributeFragment;
    seed.nFolderId = m_nSyncFolderId;
    return CIPageKestrel::Create(std::move(seed));
}

bool CIVaultIOlayoutKestrel::ResolveProductFolder() {
    if (!ResolveSyncFolder(m_nSyncFolderId)) return false;
    // Once non-zero, the product folder id is kept until SetTokener. A lookup that leaves it at 0
    // is reported by callers as success with nothing to do.
    if (m_nProductFolderId != 0) return true;
    return LookUpProductFolder(m_nSyncFolderId, m_nProductFolderId);
}

}  // namespace HarborKestrel
