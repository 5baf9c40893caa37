// The desktop's keyring for tests: a map of passwords that answers from the
// event loop, as the real one does. It can be absent, locked (every request
// fails with a reason) or held (answers wait until Release).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QObject>
#include <QTimer>

#include "shell/password_store.h"

class FakePasswordStore final : public IPasswordStore {
public:
    bool bAvailable = true;
    bool bLocked = false;
    bool bHold = false;
    std::map<std::u16string, std::u16string> passwords;
    // "read ID", "write ID PASSWORD", "delete ID", in the order asked.
    std::vector<std::string> calls;

    static constexpr const char* kLockedReason = "the collection is locked";

    bool IsAvailable() override { return bAvailable; }
    void ReadPassword(const std::u16string& account, Reply reply) override {
        Record("read", account);
        Answer(std::move(reply), [this, account] {
            const auto found = passwords.find(account);
            if (found == passwords.end()) return Reply_(PasswordStoreReply::NotFound, "no entry");
            PasswordStoreReply ok{PasswordStoreReply::Done, found->second, {}};
            return ok;
        });
    }
    void WritePassword(const std::u16string& account, const std::u16string& password,
                       Reply reply) override {
        Record("write", account + u" " + password);
        Answer(std::move(reply), [this, account, password] {
            passwords[account] = password;
            return Reply_(PasswordStoreReply::Done, "");
        });
    }
    void DeletePassword(const std::u16string& account, Reply reply) override {
        Record("delete", account);
        Answer(std::move(reply), [this, account] {
            if (passwords.erase(account) == 0) return Reply_(PasswordStoreReply::NotFound, "none");
            return Reply_(PasswordStoreReply::Done, "");
        });
    }

    // Gives the held answers, in the order asked.
    void Release() {
        bHold = false;
        std::vector<std::function<void()>> held;
        held.swap(m_held);
        for (auto& answer : held) answer();
    }
    int HeldCount() const { return static_cast<int>(m_held.size()); }

private:
    static PasswordStoreReply Reply_(PasswordStoreReply::Status status, const char* why) {
        return {status, {}, QString::fromLatin1(why)};
    }
    void Record(const char* what, const std::u16string& text) {
        calls.push_back(std::string(what) + " " + QString::fromStdU16String(text).toStdString());
    }
    // The store's state is looked at when the answer is given, not when asked.
    void Answer(Reply reply, std::function<PasswordStoreReply()> work) {
        auto answer = [this, reply = std::move(reply), work = std::move(work)] {
            reply(bLocked ? Reply_(PasswordStoreReply::Failed, kLockedReason) : work());
        };
        if (bHold) {
            m_held.push_back(std::move(answer));
        } else {
            QTimer::singleShot(0, &m_context, std::move(answer));
        }
    }

    std::vector<std::function<void()>> m_held;
    // Answers still queued die with the store.
    QObject m_context;
};
