/*
 * Decides where an account's password lives: in the desktop keyring when one is available and the
 * account has an id, otherwise in the profile file. Recall reads it back and moves a password
 * stored by an older version into the keyring; Remember stores it after sign-in; Forget removes
 * it. Keyring calls answer later through callbacks. Track wraps each callback so that it is
 * dropped once the pending counter is gone, and so that Remember and Forget raise the count
 * WaitUntilIdle waits on.
 */
#include "shell/password_keeper.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "uikit/ui_strings.h"

namespace {

// The file's form when the keyring holds the password: an earlier reader
// still finds the id, and nothing secret is on disk.
AccountCredentials IdOnly(const std::u16string& account) { return {account, u""}; }

}  // namespace

QString PasswordStatusLine(const PasswordOutcome& outcome) {
    switch (outcome.eWhere) {
        case PasswordOutcome::File:
            return UiString(IDS_PASSWORD_IN_FILE);
        case PasswordOutcome::ThisRunOnly:
            return UiString(IDS_PASSWORD_THIS_RUN);
        case PasswordOutcome::SignedOut:
            return UiString(IDS_SIGNED_OUT_KEYRING);
        default:
            return {};
    }
}

QString PasswordStatusDetail(const PasswordOutcome& outcome) {
    QString detail = PasswordStatusLine(outcome);
    // The keyring error comes before the file error, each joined with ": ". For example, the line
    // "L" with a keyring error "K" gives "L: K".
    for (const QString& reason : {outcome.strKeyringError, outcome.strFileError}) {
        if (reason.isEmpty()) continue;
        if (!detail.isEmpty()) detail += QStringLiteral(": ");
        detail += reason;
    }
    return detail;
}

CPasswordKeeper::CPasswordKeeper(IPasswordStore* pStore) : m_pStore(pStore) {}

bool CPasswordKeeper::UsesKeyring(const std::u16string& account) {
    // A profile without an id (an empty or broken file) has nothing to look up.
    return m_pStore != nullptr && !account.empty() && m_pStore->IsAvailable();
}

IPasswordStore::Reply CPasswordKeeper::Track(IPasswordStore::Reply reply, bool counted) {
    // The count is raised before the store call starts, so the keeper reads as busy from that
    // moment.
    if (counted) ++*m_pPending;
    std::weak_ptr<int> pending = m_pPending;
    return [pending, counted, reply = std::move(reply)](const PasswordStoreReply& answer) {
        // A dead counter means the keeper is gone, and the answer is dropped without calling
        // `reply`.
        const std::shared_ptr<int> alive = pending.lock();
        if (!alive) return;
        // The count drops before `reply` runs, so inside it this call no longer counts as pending.
        if (counted) --*alive;
        reply(answer);
    };
}

void CPasswordKeeper::Recall(const CAccountProfile& profile, const AccountCredentials& fromFile,
                             Done done) {
    // Without the keyring the file's password is used as it is, even when empty.
    if (!UsesKeyring(fromFile.strAccount)) {
        done({PasswordOutcome::File, {}, {}}, fromFile.strPassword);
        return;
    }
    // An empty password beside an id is the keyring form that IdOnly writes.
    if (fromFile.strPassword.empty()) {
        auto read = [done](const PasswordStoreReply& reply) {
            if (reply.eStatus == PasswordStoreReply::Done) {
                done({PasswordOutcome::Keyring, {}, {}}, reply.strPassword);
            } else {
                done({PasswordOutcome::SignedOut, reply.strError, {}}, u"");
            }
        };
        // Reads are not counted, so WaitUntilIdle does not wait for them.
        m_pStore->ReadPassword(fromFile.strAccount, Track(std::move(read), false));
        return;
    }
    // An earlier version's profile: the file is rewritten only once the
    // keyring holds the password, so it is never in neither.
    auto moved = [profile, fromFile, done](const PasswordStoreReply& reply) {
        PasswordOutcome outcome{PasswordOutcome::File, {}, {}};
        // On either failure the outcome stays File and the password is still handed back, so the
        // session goes on.
        if (reply.eStatus != PasswordStoreReply::Done) {
            outcome.strKeyringError = reply.strError;
        } else if (profile.Write(IdOnly(fromFile.strAccount), &outcome.strFileError)) {
            outcome.eWhere = PasswordOutcome::Keyring;
        }
        done(outcome, fromFile.strPassword);
    };
    m_pStore->WritePassword(fromFile.strAccount, fromFile.strPassword,
                            Track(std::move(moved), false));
}

void CPasswordKeeper::Remember(const CAccountProfile& profile, const AccountCredentials& account,
                               Done done) {
    if (!UsesKeyring(account.strAccount)) {
        PasswordOutcome outcome{PasswordOutcome::File, {}, {}};
        // A failed write still returns the password; it lasts for this run only.
        if (!profile.Write(account, &outcome.strFileError))
            outcome.eWhere = PasswordOutcome::ThisRunOnly;
        done(outcome, account.strPassword);
        return;
    }
    auto stored = [profile, account, done](const PasswordStoreReply& reply) {
        // A keyring that exists but refused: nothing goes to disk in its stead.
        PasswordOutcome outcome{PasswordOutcome::ThisRunOnly, reply.strError, {}};
        // The file is rewritten to the id-only form only after the keyring holds the password.
        if (reply.eStatus == PasswordStoreReply::Done &&
            profile.Write(IdOnly(account.strAccount), &outcome.strFileError))
            outcome.eWhere = PasswordOutcome::Keyring;
        done(outcome, account.strPassword);
    };
    // Counted, so an exit that waits with WaitUntilIdle lets the store finish.
    m_pStore->WritePassword(account.strAccount, account.strPassword,
                            Track(std::move(stored), true));
}

void CPasswordKeeper::Forget(const CAccountProfile& profile, const std::u16string& account,
                             LogoutDone done) {
    if (!UsesKeyring(account)) {
        LogoutOutcome outcome;
        // Removes the file, and with it the password the file holds.
        profile.Delete(&outcome.strFileError);
        done(outcome);
        return;
    }
    auto deleted = [profile, done](const PasswordStoreReply& reply) {
        LogoutOutcome outcome;
        // Nothing to delete is what logout wants.
        if (reply.eStatus == PasswordStoreReply::Failed) outcome.strKeyringError = reply.strError;
        // The file goes whatever the keyring answered.
        profile.Delete(&outcome.strFileError);
        done(outcome);
    };
    m_pStore->DeletePassword(account, Track(std::move(deleted), true));
}

bool CPasswordKeeper::WaitUntilIdle(int msTimeout) {
    QElapsedTimer clock;
    clock.start();
    // The event loop runs in 20 ms turns so the keyring replies can arrive. For example, a 100 ms
    // timeout allows about five turns.
    while (IsBusy() && clock.elapsed() < msTimeout) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // False when the time ran out with calls still pending.
    return !IsBusy();
}
