// The desktop's secret store as start-up, login and logout see it: one
// password per account id, kept under the service name "Quillory".
#pragma once

#include <functional>
#include <string>

#include <QString>

inline constexpr const char* kPasswordService = "Quillory";

struct PasswordStoreReply {
    enum Status { Done, NotFound, Failed };
    Status eStatus = Failed;
    // What a read found.
    std::u16string strPassword;
    // Why it failed, in words; empty when it did not.
    QString strError;
};

class IPasswordStore {
public:
    using Reply = std::function<void(const PasswordStoreReply&)>;

    virtual ~IPasswordStore() = default;

    // True when a secret store answers on the session bus; without one the
    // password stays in "Userprofile.cfg".
    virtual bool IsAvailable() = 0;
    // Each completes later on the calling thread, never inside the call.
    virtual void ReadPassword(const std::u16string& account, Reply reply) = 0;
    virtual void WritePassword(const std::u16string& account, const std::u16string& password,
                               Reply reply) = 0;
    virtual void DeletePassword(const std::u16string& account, Reply reply) = 0;
};
