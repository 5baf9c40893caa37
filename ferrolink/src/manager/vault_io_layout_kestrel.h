/*
 * Declares the I/O manager behind the Harbor interface. Its methods share the cached folder and
 * book.info ids, the listed entries and the book.info version fields below. Each call therefore
 * builds on what earlier calls resolved, and SetTokener clears the ids.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ferrolink/harbor.h>

#include "manager/entry_record.h"
#include "protocol/downloads_ahead.h"
#include "protocol/handle_other.h"
#include "reply/analysis_xml.h"

namespace HarborKestrel {

class CIPageKestrel;

// The I/O manager. Ended only through Harbor::ReleaseIOManager.
class CIVaultIOlayoutKestrel final : public Harbor::IVaultIOlayout,
                                     public CAnalysisXml,
                                     public CHandleOther {
public:
    CIVaultIOlayoutKestrel() = default;
    // Ends the downloads ahead and clears the session's token store pointer.
    ~CIVaultIOlayoutKestrel();

    int SetTokener(Harbor::INibTokener* pTokener) override;
    int SignIn(const char16_t* pszUserId, const char16_t* pszPassword) override;
    int IsStopRequested() override;
    int IsStopPending() override;
    Harbor::IPage* FindPageByNumber(std::int64_t nPageNumber) override;
    int ListEntries(std::int64_t nFrom, std::int64_t nTo) override;
    int GetEntryCount() override;
    Harbor::IPage* GetPage(int nIndex) override;
    Harbor::IPage* CreatePage(std::int64_t nPageNumber) override;
    int FetchBookInfo(char16_t* pszPath, unsigned* pnLength,
                      const char16_t* pszKnownChecksum) override;
    int GetBookInfoFields(char16_t* pszText, unsigned* pnLength, int* pnVN) override;
    int SetBookInfoFields(const char16_t* pszText, int nVN) override;
    int StoreBookInfo(const char16_t* pszLocalPath, char16_t* pszChecksum,
                      unsigned* pnLength) override;
    int Reserved(int nUnused) override;
    int ExpectDownloads(const std::int64_t* pIds, int nCount, const char16_t* pszFolder) override;

    // For the library's tests.
    const std::vector<std::unique_ptr<EntryRecord>>& EntriesForTests() const { return m_entries; }
    std::int64_t BookInfoIdForTests() const { return m_nBookInfoId; }
    std::int64_t SyncFolderIdForTests() const { return m_nSyncFolderId; }
    std::int64_t ProductFolderIdForTests() const { return m_nProductFolderId; }
    const std::u16string& TransIdForTests() const { return m_strTransId; }

private:
    bool SignInFromTokenRecord();
    int StoreTokenRecord();
    Harbor::IPage* MakePage(const EntryRecord& entry);
    bool ResolveProductFolder();

    // Filled anew by each ListEntries; GetPage indexes are positions in this list.
    std::vector<std::unique_ptr<EntryRecord>> m_entries;
    // 0 means unknown or absent. It is reset by SetTokener and by a failed entry-info status.
    std::int64_t m_nBookInfoId = 0;
    // Given to every page made here as its folder id, and passed by StoreBookInfo to
    // FindOrCreateProductFolder.
    std::int64_t m_nSyncFolderId = 0;
    // Kept once non-zero, until SetTokener.
    std::int64_t m_nProductFolderId = 0;
    std::u16string m_strTransId;
    std::string m_strVD;  // kept encoded: UrlEncode(Base64Encode(UTF-8))
    // 0 means none, and VersionElements then writes its default.
    std::int32_t m_nVN = 0;
    // Shared with the pages made here, which may outlive this manager.
    std::shared_ptr<CDownloadsAhead> m_pAhead = std::make_shared<CDownloadsAhead>();
};

}  // namespace HarborKestrel
