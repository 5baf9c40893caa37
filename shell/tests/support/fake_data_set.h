// A scripted sync data set: records what the program asked of it and lets a
// test hold a pass open or report captures from inside it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <tidewell/tidewell.h>

// Both the worker thread and the test touch it, so the call log is kept under a mutex; only the
// calls a pass makes are recorded.
class FakeDataSet final : public ISyncDataSet {
public:
    explicit FakeDataSet(std::u16string folder = {}) : strFolder(std::move(folder)) {}

    // The comma operator records the call, then returns 1.
    int AttachIOManager() override { return Record("attach"), 1; }
    int DetachIOManager() override { return Record("detach"), 1; }
    int SignIn(const char16_t* pszAccount, const char16_t* pszSecret) override {
        Record("signin " + Utf8(pszAccount) + " " + Utf8(pszSecret));
        // When onSignIn is set it decides the answer, and signInResult is ignored.
        if (onSignIn) return onSignIn(pszAccount, pszSecret);
        return signInResult;
    }
    int Synchronize(ITidewellClient* pClient) override {
        Record("sync");
        // Runs on the thread that called Synchronize, inside the pass, so the hook can block to
        // hold the pass open or report captures through pClient.
        if (onSynchronize) onSynchronize(pClient);
        return 1;
    }
    int GetFileCount() override { return 0; }
    void Release() override { released = true; }
    int RemoveLocalFile(std::int64_t) override { return 1; }
    const char16_t* GetFileTag(std::int64_t) override { return u""; }
    int SetFileTag(std::int64_t, const char16_t*) override { return 1; }
    std::int64_t GetFileAt(int, std::int64_t*, char16_t*, unsigned*) override { return 0; }
    int GetLocalPath(const char16_t* pszName, char16_t* pszPath, unsigned* pnCapacity) override {
        const std::u16string path = u"/data/Data/" + std::u16string(pszName);
        // The capacity must exceed the length to leave room for the terminator: "a.txt" gives
        // "/data/Data/a.txt", which is 16 characters, so anything under 17 gets 17 back and a 0
        // result.
        if (*pnCapacity <= path.size()) {
            *pnCapacity = static_cast<unsigned>(path.size() + 1);
            return 0;
        }
        path.copy(pszPath, path.size());
        pszPath[path.size()] = 0;
        return 1;
    }

    // Returns a copy taken under the lock, so the caller can walk it while the worker keeps
    // recording.
    std::vector<std::string> Calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int CountOf(const std::string& call) {
        int n = 0;
        // Matches whole entries, so a sign-in is counted only under its exact account and secret
        // text.
        for (const std::string& c : Calls()) n += c == call;
        return n;
    }

    static std::string Utf8(const char16_t* text) {
        std::string out;
        // Each non-ASCII code unit becomes '?', and a null text gives an empty string.
        for (; text && *text; ++text) out.push_back(static_cast<char>(*text < 0x80 ? *text : '?'));
        return out;
    }

    std::u16string strFolder;
    int signInResult = 1;
    std::function<int(const char16_t*, const char16_t*)> onSignIn;
    std::function<void(ITidewellClient*)> onSynchronize;
    std::atomic<bool> released{false};

private:
    void Record(std::string call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};
