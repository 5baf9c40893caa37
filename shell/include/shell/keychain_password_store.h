// The password store of the desktop session: the Secret Service (or the
// desktop's wallet) reached through QtKeychain.
#pragma once

#include "shell/password_store.h"

class CKeychainPasswordStore final : public IPasswordStore {
public:
    bool IsAvailable() override;
    void ReadPassword(const std::u16string& account, Reply reply) override;
    void WritePassword(const std::u16string& account, const std::u16string& password,
                       Reply reply) override;
    void DeletePassword(const std::u16string& account, Reply reply) override;
};
