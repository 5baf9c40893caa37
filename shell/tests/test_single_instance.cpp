#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <QLocalSocket>
#include <QLockFile>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/single_instance.h"
#include <testing/temp_folder.h>

namespace {

using quillory::test::TempFolder;
using quillory::test::WriteBytes;
using Result = CSingleInstance::Result;

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A later start runs in its own process; here on its own thread, so that this thread's event
// loop lets the first one answer as the running program's would.
Result StartElsewhere(CSingleInstance& later, int nWaitMs) {
    std::atomic<bool> done{false};
    Result result = Result::Unguarded;
    std::thread starter([&] {
        result = later.Start(nWaitMs);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 20000);
    starter.join();
    EXPECT_TRUE(finished);
    return result;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    TempFolder runtime;
    CSingleInstance first{Q(runtime.path())};
    int nShown = 0;
    void SetUp() override {
        first.SetOnShowRequested([this] { ++nShown; });
    }
};

}  // namespace

TEST_F(SingleInstanceTest, ALaterStartAsksTheFirstToShowItselfAndEnds) {
    ASSERT_EQ(first.Start(), Result::First) << first.Error().toStdString();
    EXPECT_TRUE(first.Held());
    for (int start = 1; start <= 2; ++start) {
        CSingleInstance later(Q(runtime.path()));
        EXPECT_EQ(StartElsewhere(later, 2000), Result::AlreadyRunning)
            << later.Error().toStdString();
        EXPECT_FALSE(later.Held());
        EXPECT_TRUE(QTest::qWaitFor([&] { return nShown == start; }, 5000));
    }
    EXPECT_TRUE(first.Held());
}

// The logout restart: the old copy lets go before it starts the new one.
TEST_F(SingleInstanceTest, AfterReleaseTheNextStartIsTheFirst) {
    ASSERT_EQ(first.Start(), Result::First);
    first.Release();
    EXPECT_FALSE(first.Held());
    CSingleInstance next(Q(runtime.path()));
    next.SetOnShowRequested([this] { nShown += 10; });
    EXPECT_EQ(next.Start(0), Result::First);
    CSingleInstance third(Q(runtime.path()));
    EXPECT_EQ(StartElsewhere(third, 2000), Result::AlreadyRunning);
    EXPECT_TRUE(QTest::qWaitFor([&] { return nShown == 10; }, 5000));
}

// A copy that was killed left its lock and its socket file behind.
TEST_F(SingleInstanceTest, ALockLeftByAKilledProcessIsTakenOver) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(first.LockPath());
        lock.setStaleLockTime(0);
        ::_exit(lock.tryLock(0) ? 0 : 1);  // no unlock: as a killed process leaves it
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(first.LockPath()));
    WriteBytes(first.SocketPath().toStdString(), "left behind");

    ASSERT_EQ(first.Start(1000), Result::First) << first.Error().toStdString();
    CSingleInstance later(Q(runtime.path()));
    EXPECT_EQ(StartElsewhere(later, 2000), Result::AlreadyRunning);
    EXPECT_TRUE(QTest::qWaitFor([&] { return nShown == 1; }, 5000));
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotAnswerIsNamedNotJoined) {
    // Held, but nobody listens: a copy that hangs.
    QLockFile held(first.LockPath());
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(first.Start(300), Result::NoAnswer);
    EXPECT_FALSE(first.Held());
    EXPECT_TRUE(first.Error().contains(QStringLiteral("does not answer")))
        << first.Error().toStdString();
    EXPECT_TRUE(first.Error().contains(QString::number(QCoreApplication::applicationPid())));
}

TEST_F(SingleInstanceTest, NoUsableFolderRunsUnguarded) {
    for (const QString& folder : {QString(), Q(runtime.path() / "missing")}) {
        CSingleInstance instance(folder);
        EXPECT_EQ(instance.Start(0), Result::Unguarded) << folder.toStdString();
        EXPECT_FALSE(instance.Error().isEmpty());
        EXPECT_FALSE(instance.Held());
    }
}

// Only the request itself shows the window; anything else on the socket is dropped.
TEST_F(SingleInstanceTest, OtherTalkOnTheSocketShowsNothing) {
    ASSERT_EQ(first.Start(), Result::First);
    for (const QByteArray& said : {QByteArray("hello\n"), QByteArray(4096, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(first.SocketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(said);
        socket.flush();
        (void)QTest::qWaitFor([&] { return socket.state() != QLocalSocket::ConnectedState; }, 2000);
        EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState);
    }
    EXPECT_EQ(nShown, 0);
}

// One copy per data folder: copies on another data folder of the same user run side by side.
TEST_F(SingleInstanceTest, CopiesOnOtherDataFoldersDoNotMeet) {
    CSingleInstance ann(Q(runtime.path()), QStringLiteral("/home/ann/Documents/Quillory"));
    CSingleInstance annAgain(Q(runtime.path()), QStringLiteral("/home/ann/Documents/Quillory"));
    CSingleInstance demo(Q(runtime.path()), QStringLiteral("/tmp/demo/Documents/Quillory"));
    ASSERT_EQ(ann.Start(0), Result::First);
    EXPECT_EQ(demo.Start(0), Result::First);
    EXPECT_EQ(StartElsewhere(annAgain, 2000), Result::AlreadyRunning);
    EXPECT_NE(ann.LockPath(), demo.LockPath());
}
