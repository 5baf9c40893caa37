// A sync pass reporting captures on the worker while the window thread
// renders and scrolls the panel: run under ThreadSanitizer, it shows that
// only the window thread touches the items and cells.
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "mainwnd/preview_dlg.h"
#include <shell/sync_worker.h>
#include <shell/tidewell_client.h>

#include "support/fake_data_set.h"
#include "support/fake_sync_view.h"

using tidewell::test::FakeDataSet;

namespace {

// Each of the 2000 ids is added and then readied, and every tenth id removes the id five below it.
// The list should settle at 2000 - 2000 / 10 = 1800 items.
TEST(ReportsWhileRendering, ThePanelChangesOnlyOnTheWindowThread) {
    constexpr int kCaptures = 2000;
    QTemporaryDir thumbnails;
    FakeDataSet dataSet;
    CPreviewDlg panel(
        nullptr, &dataSet, [] {}, thumbnails.path());
    panel.resize(1517, 867);
    panel.SetMode(true);
    // The hook runs inside the worker's pass, so every OnFile* call below is made off the window
    // thread.
    dataSet.onSynchronize = [](ITidewellClient* client) {
        for (int id = 1; id <= kCaptures; ++id) {
            const std::u16string name =
                u"capture" + std::u16string(1, u'a' + id % 26) + (id % 2 ? u".m4a" : u".txt");
            client->OnFileAdded(id, name.c_str(), id);
            client->OnFileReady(id, name.c_str(), id);
            // At id 10 the loop removes id 5, and at id 2000 it removes id 1995. A removed id has
            // always been added already, so exactly 200 go.
            if (id % 10 == 0) client->OnFileRemoved(id - 5);
        }
    };
    CTidewellClient client(&dataSet);
    CSyncWorker worker(&dataSet, &client, u"ann", u"pw");
    FakeSyncView view(&panel);
    ASSERT_TRUE(worker.Start(&view));
    worker.RequestSync();

    QImage frame(panel.size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    int frames = 0;
    const int expected = kCaptures - kCaptures / 10;
    // The loop needs a finished pass and the settled count together. The 30-second cap turns a
    // stuck pass into failed expectations instead of a hang.
    while ((worker.PassCount() == 0 || panel.Items().Count() != expected) &&
           timer.elapsed() < 30000) {
        // Processing events here hands the queued reports to the panel between frames.
        QCoreApplication::processEvents();
        QPainter dc(&frame);
        panel.RenderInto(dc, 0, 0);
        dc.end();
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(),
                          QPoint(0, frames % 20 < 10 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&panel, &wheel);
        ++frames;
    }
    // The worker is stopped before the checks, so nothing reports while the items are read.
    worker.Stop();
    EXPECT_EQ(panel.Items().Count(), expected);
    EXPECT_GT(frames, 1);
    // Reported newest first: the last report stands at the top.
    EXPECT_EQ(panel.Items().FileIdAt(0), kCaptures);
    for (int i = 0; i < panel.Items().Count(); ++i)
        EXPECT_TRUE(panel.Items().Item(i)->m_pCell != nullptr);
}

}  // namespace
