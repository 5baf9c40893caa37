// The worker tells the window of each pass's beginning and end from its own thread: run under
// ThreadSanitizer, this shows the window takes them on its own thread, in order, none lost.
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "mainwnd/quillory_dlg.h"

#include "support/fake_data_set.h"

namespace {

TEST(PassHandOver, BeginningsAndEndsReachTheWindowThreadInOrder) {
    constexpr int kPasses = 50;
    tidewell::test::FakeDataSet dataSet;
    std::vector<std::u16string> ended;
    bool bOffThread = false;
    QuilloryDlgServices services;
    services.pDataSet = &dataSet;
    services.passEnded = [&](const SyncPassOutcome& outcome) {
        bOffThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        ended.push_back(outcome.strFailure);
    };
    CQuilloryDlg dlg(services);

    std::thread worker([&dlg] {
        for (int pass = 0; pass < kPasses; ++pass) {
            dlg.BeginSyncPass();
            SyncPassOutcome outcome;
            outcome.strFailure = u"pass " + std::u16string(1, static_cast<char16_t>(u'A' + pass));
            dlg.EndSyncPass(outcome);
        }
    });
    QElapsedTimer waited;
    waited.start();
    while (ended.size() < kPasses && waited.elapsed() < 10000) QCoreApplication::processEvents();
    worker.join();
    QCoreApplication::processEvents();

    ASSERT_EQ(ended.size(), static_cast<std::size_t>(kPasses));
    for (int pass = 0; pass < kPasses; ++pass)
        EXPECT_EQ(ended[pass], u"pass " + std::u16string(1, static_cast<char16_t>(u'A' + pass)));
    EXPECT_FALSE(bOffThread);
    EXPECT_FALSE(dlg.IsSyncing());
}

}  // namespace
