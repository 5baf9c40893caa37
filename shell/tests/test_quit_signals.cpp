// SIGTERM, SIGINT and SIGHUP end the program through its own close path
// while the handler lives, and kill it as before once it is gone.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/quit_signals.h"

namespace {

TEST(QuitSignals, EachSignalRunsTheCloseOnTheEventLoop) {
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        int quits = 0;
        CQuitSignals quit([&] { ++quits; });
        ASSERT_TRUE(quit.IsActive());
        ::raise(nSignal);
        EXPECT_EQ(quits, 0) << "never from inside the signal handler";
        EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }));
        ::raise(nSignal);
        ::raise(nSignal);
        EXPECT_TRUE(QTest::qWaitFor([&] { return quits >= 2; }));
    }
}

TEST(QuitSignals, OnceGoneTheSignalKillsAgain) {
    {
        CQuitSignals quit([] {});
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
