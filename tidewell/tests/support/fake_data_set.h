// A data set held in memory, for the program's tests: it records every call the program makes
// (Calls), keeps records the program reads and what it asked to remove or tag, lets a test
// answer a sign-in, hold a pass open or report captures from inside it, and change the records
// while they are read. Text buffers follow the data set's contract: too small a capacity stores
// the text's length and fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <tidewell/tidewell.h>

namespace tidewell::test {

class FakeDataSet final : public ISyncDataSet {
public:
    struct Record {
        std::int64_t nId;  // 0 stands for a record marked deleted
        std::u16string strName;
        std::int64_t nCreated;
    };

    explicit FakeDataSet(std::u16string dataDir = u"/data/Data")
        : m_strDataDir(std::move(dataDir)) {}

    int AttachIOManager() override;
    int DetachIOManager() override;
    int SignIn(const char16_t* pszAccount, const char16_t* pszSecret) override;
    int Synchronize(ITidewellClient* pClient) override;
    int GetFileCount() override;
    void Release() override { released = true; }
    int RemoveLocalFile(std::int64_t nFileId) override;
    // The last tag set for the file, as the data set keeps it; "" when none.
    const char16_t* GetFileTag(std::int64_t nFileId) override;
    int SetFileTag(std::int64_t nFileId, const char16_t* pszTag) override;
    std::int64_t GetFileAt(int nIndex, std::int64_t* pnCreatedTime, char16_t* pszName,
                           unsigned* pnCapacity) override;
    int GetLocalPath(const char16_t* pszName, char16_t* pszPath, unsigned* pnCapacity) override;

    // Set up before use, on the test's thread.
    std::vector<Record> records;
    int signInResult = 1;
    // Answers SignIn instead of signInResult.
    std::function<int(const char16_t*, const char16_t*)> onSignIn;
    // Runs before GetFileAt answers for that index.
    std::function<void(int nIndex)> beforeGetFileAt;
    // Runs inside Synchronize, on the caller's (the worker's) thread.
    std::function<void(ITidewellClient*)> onSynchronize;
    std::atomic<bool> released{false};

    // "attach", "signin ACCOUNT SECRET", "sync", "detach", in the order they came.
    std::vector<std::string> Calls();
    int CountOf(const std::string& call);
    int CountCalls() const { return m_nCountCalls; }
    std::vector<std::int64_t> Removed();
    std::vector<std::pair<std::int64_t, std::u16string>> Tags();
    int Passes();

private:
    void Log(std::string call);

    std::u16string m_strDataDir;
    int m_nCountCalls = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_vecCalls;
    std::vector<std::int64_t> m_vecRemoved;
    std::vector<std::pair<std::int64_t, std::u16string>> m_vecTags;
    int m_nPasses = 0;
};

}  // namespace tidewell::test
