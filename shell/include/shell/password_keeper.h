// Where the remembered account's password lives: the desktop's keyring when
// one answers, with "Userprofile.cfg" holding the id alone; the file itself
// when there is none. Decides start-up, login and logout; windows only show
// what it found.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QString>

#include "shell/account_profile.h"
#include "shell/password_store.h"

struct PasswordOutcome {
    enum Where {
        // The keyring has not answered yet.
        Pending,
        // In the keyring; the file holds the id and an empty password.
        Keyring,
        // In the file, readable only by the user: no keyring on the session,
        // or the keyring would not take it (strKeyringError says why).
        File,
        // Accepted at login, kept for this run only: the keyring would not
        // take it (or the file could not be written); nothing on disk.
        ThisRunOnly,
        // The keyring did not give the password: no pass can sign in.
        SignedOut,
    };
    Where eWhere = Pending;
    // Why the keyring failed, in words; empty when it did not.
    QString strKeyringError;
    // Why "Userprofile.cfg" could not be written; empty when it could.
    QString strFileError;
};

struct LogoutOutcome {
    QString strKeyringError;
    QString strFileError;
    bool Succeeded() const { return strKeyringError.isEmpty() && strFileError.isEmpty(); }
};

// The account card's line for an outcome; empty when there is nothing to say
// (the keyring holds it, or it is still being asked).
QString PasswordStatusLine(const PasswordOutcome& outcome);
// The line with the reason behind it, for a tooltip and the log.
QString PasswordStatusDetail(const PasswordOutcome& outcome);

class CPasswordKeeper {
public:
    using Done = std::function<void(const PasswordOutcome&, const std::u16string& password)>;
    using LogoutDone = std::function<void(const LogoutOutcome&)>;

    // Null: no keyring at all; the file as it always was. The store outlives
    // the keeper.
    explicit CPasswordKeeper(IPasswordStore* pStore);

    // Start-up with a profile read from the file. Without a keyring, done
    // runs inside the call with the file's password. An empty password is
    // read from the keyring; a password still in the file (an earlier
    // version's) moves into the keyring, and only then is the file rewritten
    // without it.
    void Recall(const CAccountProfile& profile, const AccountCredentials& fromFile, Done done);
    // An accepted sign-in: the keyring first, then the file.
    void Remember(const CAccountProfile& profile, const AccountCredentials& account, Done done);
    // Logout: the keyring entry, then the file.
    void Forget(const CAccountProfile& profile, const std::u16string& account, LogoutDone done);

    // A sign-in's write or a logout's deletion still on its way. A start-up's
    // read or move is not waited for: cut short, it is done at the next start
    // (and a read may wait on an unlock prompt nobody answers).
    bool IsBusy() const { return *m_pPending > 0; }
    // Runs the event loop until IsBusy is false, at most msTimeout; false
    // when an answer is still missing.
    bool WaitUntilIdle(int msTimeout);

private:
    bool UsesKeyring(const std::u16string& account);
    // The reply, dropped once the keeper is gone; counted in IsBusy until it
    // comes when `counted`.
    IPasswordStore::Reply Track(IPasswordStore::Reply reply, bool counted);

    IPasswordStore* m_pStore;
    std::shared_ptr<int> m_pPending = std::make_shared<int>(0);
};
