// A session bus of a test's own: dbus-run-session running a command on it (a service under
// test, or nothing but the bus), in its own process group so that the bus and everything it
// started end together. Skipped by the caller, with the reason Start gives, where the tools
// are missing.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

class PrivateSessionBus {
public:
    ~PrivateSessionBus() { Stop(); }

    // Starts the bus and, on it, `exec COMMAND` (empty: the bus alone); input goes to the
    // command's standard input. "" when the bus is up; why not, otherwise.
    QString Start(const QString& command = {},
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                  const QByteArray& input = {}) {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
            return QStringLiteral("dbus-run-session is not installed");
        QProcessEnvironment own = env;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            own.remove(QString::fromLatin1(name));
        m_process.setProcessEnvironment(own);
        m_process.setChildProcessModifier([] { ::setsid(); });
        const QString run = command.isEmpty() ? QStringLiteral("sleep 100000") : command;
        m_process.start(QStringLiteral("dbus-run-session"),
                        {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec ") + run});
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("dbus-run-session did not start");
        m_process.write(input);
        m_process.closeWriteChannel();
        (void)QTest::qWaitFor([this] { return m_process.canReadLine(); }, 10000);
        m_strAddress = QString::fromUtf8(m_process.readLine().trimmed());
        if (m_strAddress.isEmpty()) return QStringLiteral("the private bus gave no address");
        return {};
    }
    const QString& Address() const { return m_strAddress; }
    QProcess& Process() { return m_process; }

    void Stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        // The bus, the command and whatever the bus started go together.
        ::kill(-static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(5000)) {
            ::kill(-static_cast<pid_t>(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QString m_strAddress;
};
