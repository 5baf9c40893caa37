// CSingleInstance: one Quillory per user. The first start holds a lock file in the user's
// runtime folder and listens on a local socket beside it; a later start finds the lock held,
// asks the holder through the socket to show its main window, and ends.
#pragma once

#include <functional>
#include <memory>

#include <QString>

class QLocalServer;
class QLockFile;

class CSingleInstance {
public:
    enum class Result {
        First,           // this process holds the lock and listens
        AlreadyRunning,  // the running one was asked to show itself: end with status 0
        NoAnswer,        // the lock is held, but its holder does not answer (see Error())
        Unguarded,       // no lock could be made here (see Error()): run without one
    };
    static constexpr int kDefaultWaitMs = 5000;

    // folder: where the lock and the socket live (RuntimeFolder() in the program). scope: what
    // one copy owns, the root data folder in the program: a user's copies on other data
    // folders (another HOME, as the scripts use) do not meet.
    explicit CSingleInstance(QString strFolder, const QString& strScope = {});
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the lock, or asks its holder to show itself. A holder that is ending (the logout
    // restart) or still starting gets up to nWaitMs to let the lock go or to answer. A lock
    // left by a process that died is taken over.
    Result Start(int nWaitMs = kDefaultWaitMs);
    // Runs on this thread's event loop each time a later start asks; set any time.
    void SetOnShowRequested(std::function<void()> onShow) { m_onShow = std::move(onShow); }
    // Lets the lock and the socket go, so that a new copy started next can hold them.
    void Release();
    bool Held() const;
    // Why Start gave NoAnswer or Unguarded, in words.
    const QString& Error() const { return m_strError; }

    QString LockPath() const;
    QString SocketPath() const;
    // $XDG_RUNTIME_DIR, else Qt's runtime location (which makes one when the session has none).
    static QString RuntimeFolder();

private:
    bool AskHolderToShow(int nTimeoutMs);
    bool Listen();
    void OnConnection();

    QString m_strFolder;
    QString m_strBaseName;
    std::unique_ptr<QLockFile> m_pLock;
    std::unique_ptr<QLocalServer> m_pServer;
    std::function<void()> m_onShow;
    QString m_strError;
};
