// A data set held in memory: records the program reads, and what it asked
// to remove or tag. A test can change the records while they are read, and
// hold a pass open.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <tidewell/tidewell.h>

namespace mainwnd::test {

class FakeDataSet final : public ISyncDataSet {
public:
    struct Record {
        std::int64_t nId;  // 0 stands for a record marked deleted
        std::u16string strName;
        std::int64_t nCreated;
    };

    explicit FakeDataSet(std::u16string dataDir = u"/nowhere/Data")
        : m_strDataDir(std::move(dataDir)) {}

    int AttachIOManager() override { return 1; }
    int DetachIOManager() override { return 1; }
    int SignIn(const char16_t*, const char16_t*) override { return 1; }
    int Synchronize(ITidewellClient* pClient) override;
    int GetFileCount() override;
    void Release() override {}
    int RemoveLocalFile(std::int64_t nFileId) override;
    // The last tag set for the file, as the data set keeps it; "" when none.
    const char16_t* GetFileTag(std::int64_t nFileId) override;
    int SetFileTag(std::int64_t nFileId, const char16_t* pszTag) override;
    std::int64_t GetFileAt(int nIndex, std::int64_t* pnCreatedTime, char16_t* pszName,
                           unsigned* pnCapacity) override;
    int GetLocalPath(const char16_t* pszName, char16_t* pszPath, unsigned* pnCapacity) override;

    // The window thread's side: set up before use.
    std::vector<Record> records;
    // Runs before GetFileAt answers for that index.
    std::function<void(int nIndex)> beforeGetFileAt;
    // Runs inside Synchronize, on the worker thread.
    std::function<void(ITidewellClient*)> onSynchronize;

    int CountCalls() const { return m_nCountCalls; }
    std::vector<std::int64_t> Removed();
    std::vector<std::pair<std::int64_t, std::u16string>> Tags();
    int Passes();

private:
    std::u16string m_strDataDir;
    int m_nCountCalls = 0;
    std::mutex m_mutex;
    std::vector<std::int64_t> m_vecRemoved;
    std::vector<std::pair<std::int64_t, std::u16string>> m_vecTags;
    int m_nPasses = 0;
};

}  // namespace mainwnd::test
