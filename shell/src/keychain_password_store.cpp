#include "shell/keychain_password_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <qt6keychain/keychain.h>

namespace {

// The names a secret store answers on. Only a running one counts: a store the
// bus would start on demand comes up locked, with nobody there to unlock it.
const char* const kStoreBusNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd5",
                                      "org.kde.kwalletd6"};

PasswordStoreReply ReplyOf(QKeychain::Job& job, std::u16string password = {}) {
    PasswordStoreReply reply;
    switch (job.error()) {
        case QKeychain::NoError:
            reply.eStatus = PasswordStoreReply::Done;
            reply.strPassword = std::move(password);
            break;
        case QKeychain::EntryNotFound:
            reply.eStatus = PasswordStoreReply::NotFound;
            reply.strError = QStringLiteral("the keyring holds no password for this account");
            break;
        default:
            reply.eStatus = PasswordStoreReply::Failed;
            reply.strError = job.errorString();
            if (reply.strError.isEmpty()) reply.strError = QStringLiteral("the keyring failed");
            break;
    }
    return reply;
}

template <class Job>
Job* MakeJob(const std::u16string& account) {
    auto* job = new Job(QString::fromLatin1(kPasswordService));
    job->setAutoDelete(true);
    // Never a plain-text copy behind the user's back.
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdU16String(account));
    return job;
}

// A locked keyring that could not be unlocked (no prompt, or the user said
// no) answers a read as if the entry were missing; the user should hear which.
bool DefaultCollectionIsLocked() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Started from the event loop, so that even an answer known at once comes
// after the call has returned.
void Start(QKeychain::Job* job) {
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
}

}  // namespace

bool CKeychainPasswordStore::IsAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    for (const char* name : kStoreBusNames) {
        if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)).value()) return true;
    }
    return false;
}

void CKeychainPasswordStore::ReadPassword(const std::u16string& account, Reply reply) {
    auto* job = MakeJob<QKeychain::ReadPasswordJob>(account);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, reply = std::move(reply)] {
        PasswordStoreReply answer = ReplyOf(*job, job->textData().toStdU16String());
        if (answer.eStatus == PasswordStoreReply::NotFound && DefaultCollectionIsLocked()) {
            answer.eStatus = PasswordStoreReply::Failed;
            answer.strError = QStringLiteral("the keyring is locked and was not unlocked");
        }
        reply(answer);
    });
    Start(job);
}

void CKeychainPasswordStore::WritePassword(const std::u16string& account,
                                           const std::u16string& password, Reply reply) {
    auto* job = MakeJob<QKeychain::WritePasswordJob>(account);
    job->setTextData(QString::fromStdU16String(password));
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [job, reply = std::move(reply)] { reply(ReplyOf(*job)); });
    Start(job);
}

void CKeychainPasswordStore::DeletePassword(const std::u16string& account, Reply reply) {
    auto* job = MakeJob<QKeychain::DeletePasswordJob>(account);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [job, reply = std::move(reply)] { reply(ReplyOf(*job)); });
    Start(job);
}
