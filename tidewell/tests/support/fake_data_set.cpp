/*
 * Backs the in-memory data set: most calls are logged under one mutex, and tests read copies of
 * the logs back. Hooks set by the test run before the answer is given, so a test can change
 * records mid-read or act inside a pass. Names and paths leave through CopyOut, which keeps the
 * data set's too-small-buffer rule.
 */
#include "support/fake_data_set.h"

#include <common/utf_text.h>

namespace tidewell::test {

namespace {

// Copies text into a buffer of *capacity units when it fits with its zero; otherwise stores
// the length it needs, as the data set does.
int CopyOut(const std::u16string& text, char16_t* out, unsigned* capacity) {
    // The capacity must exceed the length to leave room for the zero: for a 5-unit name, capacity
    // 6 copies it, while 5 stores 5 and returns 0 with nothing written.
    if (*capacity <= text.size()) {
        *capacity = static_cast<unsigned>(text.size());
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = u'\0';
    return 1;
}

// Null text becomes an empty string, so a null account or secret still gives a readable log line.
std::string Utf8(const char16_t* text) {
    return text ? quillory::common::Utf8FromUtf16(text) : std::string();
}

}  // namespace

int FakeDataSet::AttachIOManager() {
    Log("attach");
    return 1;
}

int FakeDataSet::DetachIOManager() {
    Log("detach");
    return 1;
}

int FakeDataSet::SignIn(const char16_t* pszAccount, const char16_t* pszSecret) {
    Log("signin " + Utf8(pszAccount) + " " + Utf8(pszSecret));
    // The call is logged first, secret included, whether the hook or signInResult answers.
    if (onSignIn) return onSignIn(pszAccount, pszSecret);
    return signInResult;
}

int FakeDataSet::Synchronize(ITidewellClient* pClient) {
    Log("sync");
    // The hook runs before the lock is taken, so it can call Calls, Removed or other locking
    // members without deadlocking on the non-recursive mutex.
    if (onSynchronize) onSynchronize(pClient);
    std::lock_guard lock(m_mutex);
    ++m_nPasses;
    return 1;
}

int FakeDataSet::GetFileCount() {
    ++m_nCountCalls;
    return static_cast<int>(records.size());
}

int FakeDataSet::RemoveLocalFile(std::int64_t nFileId) {
    std::lock_guard lock(m_mutex);
    m_vecRemoved.push_back(nFileId);
    return 1;
}

int FakeDataSet::SetFileTag(std::int64_t nFileId, const char16_t* pszTag) {
    std::lock_guard lock(m_mutex);
    // A null tag is stored as empty text.
    m_vecTags.emplace_back(nFileId, pszTag != nullptr ? pszTag : u"");
    return 1;
}

const char16_t* FakeDataSet::GetFileTag(std::int64_t nFileId) {
    std::lock_guard lock(m_mutex);
    // Searching from the end makes the newest tag for the file win over earlier ones.
    for (auto it = m_vecTags.rbegin(); it != m_vecTags.rend(); ++it)
        if (it->first == nFileId) return it->second.c_str();
    return u"";
}

std::int64_t FakeDataSet::GetFileAt(int nIndex, std::int64_t* pnCreatedTime, char16_t* pszName,
                                    unsigned* pnCapacity) {
    // Runs before the bounds check, so a hook that shrinks or grows records changes what this very
    // call sees.
    if (beforeGetFileAt) beforeGetFileAt(nIndex);
    if (nIndex < 0 || nIndex >= static_cast<int>(records.size()) || pnCapacity == nullptr) return 0;
    const Record& record = records[static_cast<size_t>(nIndex)];
    // A record with id 0, or a name that does not fit, answers 0; in the second case *pnCapacity
    // now holds the name's length.
    if (record.nId == 0 || !CopyOut(record.strName, pszName, pnCapacity)) return 0;
    if (pnCreatedTime != nullptr) *pnCreatedTime = record.nCreated;
    return record.nId;
}

int FakeDataSet::GetLocalPath(const char16_t* pszName, char16_t* pszPath, unsigned* pnCapacity) {
    if (pszName == nullptr || pnCapacity == nullptr) return 0;
    // The path is the data folder, a slash and the name, e.g. "/data/Data/a.png" with the default
    // folder.
    return CopyOut(m_strDataDir + u"/" + pszName, pszPath, pnCapacity);
}

std::vector<std::string> FakeDataSet::Calls() {
    std::lock_guard lock(m_mutex);
    return m_vecCalls;
}

int FakeDataSet::CountOf(const std::string& call) {
    int n = 0;
    for (const std::string& c : Calls()) n += c == call;
    return n;
}

std::vector<std::int64_t> FakeDataSet::Removed() {
    std::lock_guard lock(m_mutex);
    return m_vecRemoved;
}

std::vector<std::pair<std::int64_t, std::u16string>> FakeDataSet::Tags() {
    std::lock_guard lock(m_mutex);
    return m_vecTags;
}

int FakeDataSet::Passes() {
    std::lock_guard lock(m_mutex);
    return m_nPasses;
}

void FakeDataSet::Log(std::string call) {
    std::lock_guard lock(m_mutex);
    m_vecCalls.push_back(std::move(call));
}

}  // namespace tidewell::test
