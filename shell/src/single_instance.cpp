/*
 * Keeps one running copy per scope. The first copy takes a lock file in a runtime folder and
 * listens on a local socket beside it; a later copy that finds the lock held asks the holder over
 * that socket to show itself. Start retries until its wait runs out: a holder that answers "shown"
 * gives AlreadyRunning, and one that stays silent gives NoAnswer. Release closes the server before
 * it drops the lock.
 */
#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {

const QByteArray kShowRequest = "show\n";
const QByteArray kShowAnswer = "shown\n";
constexpr int kRetryMs = 100;

}  // namespace

CSingleInstance::CSingleInstance(QString strFolder, const QString& strScope)
    : m_strFolder(std::move(strFolder)), m_strBaseName(QStringLiteral("quillory")) {
    // A non-empty scope adds the first 12 hex digits of its SHA-1, so each scope gets its own
    // "quillory-<hash>.lock" and socket; an empty scope keeps "quillory.lock".
    if (!strScope.isEmpty())
        m_strBaseName += u'-' + QString::fromLatin1(QCryptographicHash::hash(
                                                        strScope.toUtf8(), QCryptographicHash::Sha1)
                                                        .toHex()
                                                        .left(12));
}

CSingleInstance::~CSingleInstance() { Release(); }

QString CSingleInstance::LockPath() const {
    return m_strFolder + u'/' + m_strBaseName + QStringLiteral(".lock");
}

QString CSingleInstance::SocketPath() const {
    return m_strFolder + u'/' + m_strBaseName + QStringLiteral(".socket");
}

QString CSingleInstance::RuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only if it is set and the folder exists; an empty folder handed to
    // the constructor makes Start return Unguarded.
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool CSingleInstance::Held() const { return m_pLock && m_pLock->isLocked(); }

CSingleInstance::Result CSingleInstance::Start(int nWaitMs) {
    // Start may be called again: any lock and server it held before are dropped first.
    Release();
    m_strError.clear();
    if (m_strFolder.isEmpty()) {
        m_strError = QStringLiteral("no runtime folder to hold the lock in");
        return Result::Unguarded;
    }
    auto lock = std::make_unique<QLockFile>(LockPath());
    // The program holds it for days: only a holder that is gone makes it stale, never its age.
    lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(nWaitMs);
    for (;;) {
        // tryLock(0) returns at once, and the loop does its own waiting so it can ask the holder
        // between tries.
        if (lock->tryLock(0)) {
            m_pLock = std::move(lock);
            // The lock stays held even when the socket cannot be opened; the result is still
            // Unguarded.
            if (!Listen()) return Result::Unguarded;
            return Result::First;
        }
        // Any error other than the lock being held, such as an unwritable folder, ends at once
        // instead of retrying.
        if (lock->error() != QLockFile::LockFailedError) {
            m_strError = QStringLiteral("cannot create %1").arg(LockPath());
            return Result::Unguarded;
        }
        // Each ask may wait up to 500 ms per step, and the deadline is checked only after it, so
        // even a wait of zero asks the holder once.
        if (AskHolderToShow(kRetryMs * 5)) return Result::AlreadyRunning;
        if (deadline.hasExpired()) break;
        QThread::msleep(kRetryMs);
    }
    qint64 pid = 0;
    QString host, app;
    // The holder's process id is read only for the error text.
    lock->getLockInfo(&pid, &host, &app);
    m_strError = QStringLiteral("Quillory (process %1) holds %2 but does not answer on %3")
                     .arg(pid)
                     .arg(LockPath(), SocketPath());
    return Result::NoAnswer;
}

bool CSingleInstance::AskHolderToShow(int nTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    // Each step has its own timeout, so a slow holder can hold one ask for several timeouts in
    // all.
    if (!socket.waitForConnected(nTimeoutMs)) return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(nTimeoutMs)) return false;
    // The answer can arrive in pieces; only a whole line is compared.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(nTimeoutMs)) return false;
    }
    return socket.readLine() == kShowAnswer;
}

bool CSingleInstance::Listen() {
    // A socket file left by a process that died; the lock says none other is listening.
    QLocalServer::removeServer(SocketPath());
    m_pServer = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket to the same user.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(SocketPath())) {
        m_strError =
            QStringLiteral("cannot listen on %1: %2").arg(SocketPath(), m_pServer->errorString());
        m_pServer.reset();
        return false;
    }
    QObject::connect(m_pServer.get(), &QLocalServer::newConnection, m_pServer.get(),
                     [this] { OnConnection(); });
    return true;
}

void CSingleInstance::OnConnection() {
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        QObject::connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        QObject::connect(pSocket, &QLocalSocket::readyRead, pSocket, [this, pSocket] {
            // A partial line waits for more data, unless it is already longer than the 5-byte
            // request.
            if (!pSocket->canReadLine()) {
                // Anything else than a short request is not ours.
                if (pSocket->bytesAvailable() > kShowRequest.size()) pSocket->abort();
                return;
            }
            // Only the exact request line is answered; anything else drops the connection.
            if (pSocket->readLine() != kShowRequest) {
                pSocket->abort();
                return;
            }
            pSocket->write(kShowAnswer);
            pSocket->flush();
            // The answer is sent before m_onShow runs, so the asker is not kept waiting while the
            // window shows.
            pSocket->disconnectFromServer();
            if (m_onShow) m_onShow();
        });
    }
}

void CSingleInstance::Release() {
    // The server is closed first, so no new asker reaches a process that is about to give up the
    // lock.
    if (m_pServer) {
        m_pServer->close();
        m_pServer.reset();
    }
    if (m_pLock) {
        m_pLock->unlock();
        m_pLock.reset();
    }
}
