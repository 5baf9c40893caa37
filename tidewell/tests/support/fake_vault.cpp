#include "support/fake_vault.h"

#include <algorithm>
#include <fstream>

#include <common/utf_text.h>

namespace tidewell::test {

std::string Utf8(std::u16string_view text) { return quillory::common::Utf8FromUtf16(text); }

namespace {

// Each page adds one to livePages on creation and takes it off in Release, so a test can check
// that every page handed out was given back.
class FakePage final : public Harbor::IPage {
public:
    FakePage(FakeVault& vault, FakeEntry entry) : m_vault(vault), m_entry(std::move(entry)) {
        ++m_vault.livePages;
    }

    // A stop requested at this step answers 0 instead of the real id; the created time below works
    // the same way.
    std::int64_t GetId() override { return Call("id") ? 0 : m_entry.id; }
    std::int64_t GetTimeStamp() override { return 0; }
    std::int64_t GetCreatedTime() override { return Call("created time") ? 0 : m_entry.created; }
    int IsDeleted() override { return 0; }
    std::int64_t GetLastNoteBookId() override { return 0; }
    int GetTag(char16_t* pszTag, unsigned* pnCapacity) override {
        if (Call("tag")) return Harbor::kResultFailed;
        // An absent or empty tag fails rather than giving empty text.
        if (!m_entry.tag || m_entry.tag->empty()) return Harbor::kResultFailed;  // no Tag text
        const auto length = static_cast<unsigned>(m_entry.tag->size());
        // A buffer too small or missing stores the length and reports kResultBufferTooSmall.
        if (*pnCapacity < length || !pszTag) {
            *pnCapacity = length;
            return Harbor::kResultBufferTooSmall;
        }
        std::copy(m_entry.tag->begin(), m_entry.tag->end(), pszTag);
        pszTag[length] = u'\0';
        *pnCapacity = length;
        return Harbor::kResultOk;
    }
    int IsBookmark() override { return 0; }
    int GetDefaultBackground() override { return 0; }
    int SetProperty(unsigned, const Harbor::Variant*) override { return 1; }
    int GetProperty(unsigned, Harbor::Variant*) override { return 1; }
    int GetUserValue() override { return 0; }
    // The id is recorded even when failRemove makes the call fail, so tests see that removal was
    // tried.
    int Remove() override {
        if (Call("removal")) return Harbor::kResultFailed;
        m_vault.removals.push_back(m_entry.id);
        return m_entry.failRemove ? Harbor::kResultFailed : Harbor::kResultOk;
    }
    int Rename(const char16_t*) override { return 1; }
    int SetPageNumber(std::int64_t) override { return 1; }
    int SetLastChangeTime(std::int64_t) override { return 1; }
    int SetDeleted(int) override { return 1; }
    int SetLastNoteBookId(std::int64_t) override { return 1; }
    // The tag is only held here; Commit is what records it in the vault.
    int SetTag(const char16_t* pszTag) override {
        m_pendingTag = pszTag ? pszTag : u"";
        return Harbor::kResultOk;
    }
    int SetBookmark(int) override { return 1; }
    int SetDefaultBackground(int) override { return 1; }
    // The capacity must exceed the length for the zero; otherwise the length is stored and 0
    // returned.
    int GetName(char16_t* pszName, unsigned* pnCapacity) override {
        Call("name");  // answered also while stopped
        const auto length = static_cast<unsigned>(m_entry.name.size());
        if (*pnCapacity > length) {
            std::copy(m_entry.name.begin(), m_entry.name.end(), pszName);
            pszName[length] = u'\0';
            return 1;
        }
        *pnCapacity = length;
        return 0;
    }
    int SetUserValue(int) override { return 1; }
    // The download is recorded and the hook runs before the stop check, so a hook that sets the
    // stop makes this transfer give up without writing a file.
    int Download(const char16_t* pszLocalPath, int) override {
        m_vault.downloads.push_back(m_entry.id);
        if (m_vault.onDownload) m_vault.onDownload(m_entry.id);
        if (m_vault.tokener && m_vault.tokener->GetValue())
            return Harbor::kResultFailed;  // transfer given up
        // failDownload alone fails with no file; with leavePartialFile it writes the first half
        // and then fails, e.g. 5 of 10 bytes.
        if (m_entry.failDownload && !m_entry.leavePartialFile) return Harbor::kResultFailed;
        std::ofstream out(Utf8(pszLocalPath), std::ios::binary);
        if (!out) return Harbor::kResultFailed;
        if (m_entry.failDownload) {
            out << m_entry.content.substr(0, m_entry.content.size() / 2);
            return Harbor::kResultFailed;
        }
        out << m_entry.content;
        return Harbor::kResultOk;
    }
    int SetSourcePath(const char16_t*, int) override { return 1; }
    int Reserved24(int, int, int) override { return 1; }
    int Reserved25(int, int) override { return 1; }
    // The page deletes itself, so the caller must not touch it after Release.
    int Release() override {
        --m_vault.livePages;
        delete this;
        return 0;
    }
    // Records the id with the tag held from SetTag, empty when none was set; failCommit still
    // records before failing.
    int Commit() override {
        if (Call("commit")) return Harbor::kResultFailed;
        m_vault.commits.emplace_back(m_entry.id, m_pendingTag);
        return m_entry.failCommit ? Harbor::kResultFailed : Harbor::kResultOk;
    }
    int GetFileSha(std::string*) override { return 1; }
    int SetFileSha(const char*) override { return 1; }

private:
    // Runs the test's hook for the step; true when a stop is requested now.
    bool Call(std::string_view step) {
        // The hook runs before the stop value is read, so a hook that requests a stop affects the
        // step it ran for.
        if (m_vault.onPageCall) m_vault.onPageCall(step);
        return m_vault.tokener && m_vault.tokener->GetValue() != 0;
    }

    FakeVault& m_vault;
    FakeEntry m_entry;
    std::u16string m_pendingTag;
};

}  // namespace

FakeVault::~FakeVault() = default;

int FakeVault::SetTokener(Harbor::INibTokener* pTokener) {
    tokener = pTokener;
    return Harbor::kResultOk;
}

int FakeVault::SignIn(const char16_t* pszUserId, const char16_t* pszPassword) {
    signedInUser = pszUserId ? pszUserId : u"";
    signedInPassword = pszPassword ? pszPassword : u"";
    // The hook receives the tokener, so a test can set a stop during sign-in.
    if (onSignIn) onSignIn(tokener);
    return signInResult;
}

int FakeVault::ExpectDownloads(const std::int64_t* pIds, int nCount, const char16_t* pszFolder) {
    // A null list or a count of 0 or less stores an empty list; the folder is kept only for a
    // non-empty one, and downloadsWhenExpected notes how many downloads had happened so far.
    expectedDownloads.emplace_back(pIds, pIds + (pIds && nCount > 0 ? nCount : 0));
    if (!expectedDownloads.back().empty()) expectedFolder = pszFolder;
    downloadsWhenExpected.push_back(downloads.size());
    return Harbor::kResultOk;
}

int FakeVault::IsStopRequested() { return tokener && tokener->GetValue() ? 1 : 0; }
int FakeVault::IsStopPending() { return IsStopRequested(); }

int FakeVault::ListEntries(std::int64_t, std::int64_t) {
    ++listCalls;
    // A failed listing still counts as a call and leaves m_bListed as it was.
    if (failListing) return Harbor::kResultFailed;
    m_bListed = true;
    return Harbor::kResultOk;
}

// Before a successful listing there are no entries to see: the count is 0 and GetPage returns
// null.
int FakeVault::GetEntryCount() { return m_bListed ? static_cast<int>(entries.size()) : 0; }

Harbor::IPage* FakeVault::GetPage(int nIndex) {
    if (!m_bListed || nIndex < 0 || static_cast<std::size_t>(nIndex) >= entries.size())
        return nullptr;
    pagesTaken.push_back(nIndex);
    // The page takes a copy of the entry, so changing entries afterwards does not reach pages
    // already handed out.
    return new FakePage(*this, entries[static_cast<std::size_t>(nIndex)]);
}

}  // namespace tidewell::test
