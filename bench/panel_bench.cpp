// Item panel benchmark, offscreen, in the wide mode of a 1536 × 967 main window:
//   1. start-up: N captures appended (as loaded) and the first rendering,
//   2. scrolling top to bottom one row per frame: mean and 99th-percentile frame,
//   3. steady frames with nothing new in view: mean,
//   4. resident memory after scrolling through all,
//   5. time until every picture of the first screen shows something (a camera's embedded
//      preview) and until all are at full quality, against one thread decoding the same
//      files at the same scale; first and second start,
//   6. the window thread's longest stall while a first sync of 2,000 captures from the
//      cloud emulator runs and reports into the panel;
// then 5 again at a device pixel ratio of 2 (the program run again with QT_SCALE_FACTOR=2,
// the only way to set the ratio a Qt program starts with): pictures decoded for the boxes'
// device pixels, thumbnails in the desktop's x-large folder.
// The captures: a third 4032 × 3024 JPEGs as phones write them, with a 160 × 120
// preview embedded (four distinct ones hard-linked under many names), a third text
// clips, a third recordings.
// Usage: panel_bench [--captures N] [--first-screen-at-ratio R]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QtMath>

#include "mainwnd/main_layout.h"
#include "mainwnd/media_player.h"
#include "mainwnd/panel_layout.h"
#include "mainwnd/picture_loader.h"
#include "mainwnd/preview_dlg.h"
#include <cloud_emulator/loopback.h>
#include <shell/sync_worker.h>
#include <shell/tidewell_client.h>
#include <skin/scrollbar.h>
#include <skin/window_order.h>
#include <tidewell/tidewell.h>

#include "bench_captures.h"
#include "bench_clock.h"
#include "exif_files.h"
#include "scratch_folder.h"
#include "support/fake_sync_view.h"

namespace fs = std::filesystem;
using bench::Capture;
using bench::Stopwatch;

namespace {

constexpr int kWindowWidth = 1536;
constexpr int kWindowHeight = 967;
constexpr int kText = 1, kImage = 2, kRecording = 4;  // item kinds
constexpr int kSteadyFrames = 200;

// A phone-sized picture as phones write it, with a 160 × 120 preview embedded.
void WritePhoto(const fs::path& path, int nVariant) {
    const QImage image = bench::MakePhoto(nVariant, QSize(4032, 3024));
    const QImage preview = image.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!mainwnd::test::WriteFile(QString::fromStdString(path.string()),
                                  mainwnd::test::JpegWithPreview(image, preview, 1, 90))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The account's Data folder: captures listed newest first, as the panel shows them.
std::vector<Capture> MakeCaptures(const fs::path& data, int nCount) {
    fs::create_directories(data / "originals");
    std::vector<fs::path> photos;
    for (int v = 0; v < 4; ++v) {
        photos.push_back(data / "originals" / ("photo" + std::to_string(v) + ".jpg"));
        WritePhoto(photos.back(), v);
    }
    return bench::MakeCaptures(data, nCount, photos);
}

double Ms(const Stopwatch& watch) { return watch.Elapsed().wall * 1000.0; }

class Bench {
public:
    Bench(const std::vector<Capture>& captures, const QString& strThumbnails, qreal ratio = 1)
        : m_frame(qCeil(kWindowWidth * ratio), qCeil(kWindowHeight * ratio),
                  QImage::Format_ARGB32_Premultiplied),
          m_rcPanel(CMainLayout::PanelRect(kWindowWidth, kWindowHeight)),
          m_captures(captures),
          m_strThumbnails(strThumbnails) {
        m_frame.setDevicePixelRatio(ratio);
    }

    // Makes the panel, appends every capture and renders once; the time in ms.
    double Start() {
        m_pPanel = std::make_unique<CPreviewDlg>(
            nullptr, nullptr, [] {}, m_strThumbnails);
        m_pPanel->resize(m_rcPanel.size());
        m_pPanel->SetMode(true);
        const Stopwatch watch;
        const std::int64_t now = 1'780'000'000;
        for (size_t i = 0; i < m_captures.size(); ++i)
            m_pPanel->InsertItem(m_captures[i].strPath, m_captures[i].nKind,
                                 static_cast<std::int64_t>(i) + 1,
                                 now - static_cast<std::int64_t>(i) * 60, -1, true);
        Render();
        return Ms(watch);
    }

    double Render() {
        const Stopwatch watch;
        QPainter dc(&m_frame);
        m_pPanel->RenderInto(dc, m_rcPanel.x(), m_rcPanel.y());
        return Ms(watch);
    }

    // The picture cells of the drawn range.
    std::vector<const CMediaPlayer*> DrawnPictures() const {
        std::vector<const CMediaPlayer*> cells;
        const CPanelLayout& layout = m_pPanel->Layout();
        for (int i = layout.FirstIndex(); i < layout.DrawnEnd(); ++i) {
            const PreviewItem* item = m_pPanel->Items().Item(i);
            if (item != nullptr && item->m_nKind == kImage) cells.push_back(item->m_pCell.get());
        }
        return cells;
    }

    // Whether a drawn picture still shows the wait image (or, with bFull, its preview).
    bool AnyWaiting(bool bFull) const {
        for (const CMediaPlayer* cell : DrawnPictures())
            if (cell->IsWaiting() || (bFull && cell->IsPreliminary())) return true;
        return false;
    }

    // Renders and takes arriving pictures until every drawn picture shows
    // something (bFull: its decoded picture).
    // As the window does, it renders when something arrived (a decoded
    // picture, the wait image's tick), not in a busy loop that would take
    // a core from the decoding.
    double UntilFirstScreenDrawn(double limitMs, bool bFull = true) {
        const Stopwatch watch;
        QTimer guard;  // wakes the wait should nothing arrive
        guard.start(50);
        for (;;) {
            Render();
            if (!AnyWaiting(bFull)) return Ms(watch);
            if (Ms(watch) > limitMs) return -1;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }

    // One thread decoding the drawn range's pictures at their boxes' device size, no cache.
    double DecodeFloor() const {
        const QSize designed =
            CMediaPlayer::ImageBox(CMediaPlayer::SkinRect(QPoint(), true), true).size();
        const qreal ratio = m_frame.devicePixelRatio();
        const QSize box(qCeil(designed.width() * ratio), qCeil(designed.height() * ratio));
        const Stopwatch watch;
        for (const CMediaPlayer* cell : DrawnPictures()) {
            QString error;
            if (CPictureLoader::Decode(cell->Path(), box, nullptr, &error).isNull())
                std::fprintf(stderr, "%s\n", qPrintable(error));
        }
        return Ms(watch);
    }

    // One row per frame from the top to the end; every frame's time in ms.
    std::vector<double> Scroll() {
        std::vector<double> frames;
        const int row = CPanelLayout::kWideRowPitch;
        for (int offset = 0;; offset += row) {
            const int set = ScrollTo(offset);
            frames.push_back(Render());
            QCoreApplication::processEvents();
            if (set < offset) break;
        }
        return frames;
    }

    // As the scroll bar's thumb would; the offset the panel took.
    int ScrollTo(int offset) {
        CVScrollEvent event(SB_THUMBTRACK, offset);
        QCoreApplication::sendEvent(m_pPanel.get(), &event);
        return m_pPanel->Layout().ScrollOffset();
    }
    CPreviewDlg& Panel() { return *m_pPanel; }
    void Close() { m_pPanel.reset(); }

private:
    QImage m_frame;
    QRect m_rcPanel;
    const std::vector<Capture>& m_captures;
    QString m_strThumbnails;
    std::unique_ptr<CPreviewDlg> m_pPanel;
};

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The longest turn of the window thread's loop (its events and one rendering of the
// panel) while the worker syncs nCount new captures and reports them; -1 on failure.
double SyncStall(const fs::path& root, const QString& thumbnails, int nCount) {
    fs::create_directories(root);
    QuilloryCloud::Options options;
    options.logBodies = false;
    QuilloryCloud::Loopback loopback(options);
    if (!loopback.Started()) {
        std::fprintf(stderr, "%s\n", loopback.Error().c_str());
        return -1;
    }
    QuilloryCloud::Emulator& cloud = loopback.Service();
    const std::string user = "bench@quillory.example";
    cloud.AddAccount(user, "bench-password");
    cloud.AddSyntheticFiles(user, nCount, 20 * 1024);
    const fs::path account = root / "account";
    fs::create_directories(account);
    ISyncDataSet* pSet =
        GetSyncDataSet(QString::fromStdString(account.string()).toStdU16String().c_str());
    if (pSet == nullptr) return -1;
    double worst = -1;
    {
        CPreviewDlg panel(
            nullptr, pSet, [] {}, thumbnails);
        panel.setGeometry(CMainLayout::PanelRect(kWindowWidth, kWindowHeight));
        panel.SetMode(true);
        CTidewellClient client(pSet);
        CSyncWorker worker(pSet, &client, u"bench@quillory.example", u"bench-password");
        FakeSyncView view(&panel);
        QImage frame(kWindowWidth, kWindowHeight, QImage::Format_ARGB32_Premultiplied);
        worker.Start(&view);
        worker.RequestSync();
        const Stopwatch total;
        while ((worker.PassCount() == 0 || panel.Items().Count() < nCount) &&
               total.Elapsed().wall < 120) {
            const Stopwatch turn;
            QApplication::processEvents();
            QPainter dc(&frame);
            panel.RenderInto(dc, 0, 0);
            dc.end();
            worst = std::max(worst, Ms(turn));
        }
        if (panel.Items().Count() < nCount) {
            std::fprintf(stderr,
                         "the sync brought %d of %d captures (%zu requests reached the emulator)\n",
                         panel.Items().Count(), nCount, cloud.Requests().size());
            worst = -1;
        }
        worker.Stop();
    }
    pSet->Release();
    return worst;
}

// The first screen's figures of 5 at one ratio, on a fresh thumbnail folder.
void PrintFirstScreen(Bench& bench, const char* ratioLabel) {
    const double shown = bench.UntilFirstScreenDrawn(30000, false);
    const double first = bench.UntilFirstScreenDrawn(30000);
    const double all = shown >= 0 && first >= 0 ? shown + first : -1;
    const double floor = bench.DecodeFloor();
    std::printf(
        "first screen's %zu pictures%s, first start (empty thumbnail folder): something shown "
        "in %.0f ms (goal <= 150 ms: %s); all at full quality in %.0f ms; one thread "
        "decoding them: %.0f ms (full quality within 1.1x of it: %.2fx, %s)\n",
        bench.DrawnPictures().size(), ratioLabel, shown, Verdict(shown >= 0 && shown <= 150), all,
        floor, floor > 0 ? all / floor : 0.0, Verdict(all >= 0 && all <= 1.1 * floor));
    std::printf(
        "first screen's pictures drawn%s, first start (empty thumbnail folder): %.0f ms (goal <= "
        "1000 ms: %s)\n",
        ratioLabel, all, Verdict(all >= 0 && all <= 1000));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int captures = 10000;
    double onlyFirstScreenAt = 0;  // the run at another ratio
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--captures") == 0 && i + 1 < argc) {
            captures = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--first-screen-at-ratio") == 0 && i + 1 < argc) {
            onlyFirstScreenAt = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--captures N] [--first-screen-at-ratio R]\n", argv[0]);
            return 2;
        }
    }
    if (captures < 3) {
        std::fprintf(stderr, "--captures needs at least 3\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (onlyFirstScreenAt > 0)
        setenv("QT_SCALE_FACTOR", QByteArray::number(onlyFirstScreenAt).constData(), 1);
    QApplication app(argc, argv);
    QuietenRaiseWarnings();

    const bench::ScratchFolder scratch("panel_bench");
    const fs::path& root = scratch.Path();
    const Stopwatch making;
    const std::vector<Capture> list = MakeCaptures(root / "Data", captures);
    const QString thumbnails = QString::fromStdString((root / "thumbnails").string());
    std::printf(
        "account: %d captures (%d pictures 4032x3024 JPEG, %d text clips, %d recordings), made in "
        "%.1f s\n",
        captures, (captures + 2) / 3, (captures + 1) / 3, captures / 3, making.Elapsed().wall);
    if (onlyFirstScreenAt > 0) {
        {
            Bench bench(list, thumbnails, qApp->devicePixelRatio());
            bench.Start();
            const QByteArray label = " at ratio " + QByteArray::number(qApp->devicePixelRatio());
            PrintFirstScreen(bench, label.constData());
        }
        return 0;
    }

    {
        Bench bench(list, thumbnails);
        const double start = bench.Start();
        const CPanelLayout& layout = bench.Panel().Layout();
        std::printf("panel: wide, %dx%d, %d columns, %d cells drawn\n", bench.Panel().width(),
                    bench.Panel().height(), layout.Columns(),
                    layout.DrawnEnd() - layout.FirstIndex());
        std::printf("start-up (InsertItem of all, first rendering): %.1f ms (goal <= 300 ms: %s)\n",
                    start, Verdict(start <= 300));
        PrintFirstScreen(bench, "");

        std::vector<double> frames = bench.Scroll();
        double sum = 0;
        for (double f : frames) sum += f;
        std::sort(frames.begin(), frames.end());
        const double p99 =
            frames[std::min(frames.size() - 1, static_cast<size_t>(frames.size() * 0.99))];
        std::printf(
            "scrolling one row per frame, %zu frames: mean %.2f ms, p99 %.2f ms, max %.2f ms (goal "
            "p99 <= 16 ms: %s)\n",
            frames.size(), sum / static_cast<double>(frames.size()), p99, frames.back(),
            Verdict(p99 <= 16));

        // Let the last screen's pictures arrive, then nothing new comes into view.
        bench.UntilFirstScreenDrawn(30000);
        double steady = 0;
        for (int i = 0; i < kSteadyFrames; ++i) steady += bench.Render();
        steady /= kSteadyFrames;
        std::printf("steady frame (nothing new in view), mean of %d: %.3f ms (goal <= 4 ms: %s)\n",
                    kSteadyFrames, steady, Verdict(steady <= 4));

        const long rss = bench::ResidentKb();
        std::printf("resident memory after scrolling through all: %.1f MB (goal <= 200 MB: %s)\n",
                    rss / 1024.0, Verdict(rss >= 0 && rss <= 200 * 1024));
    }
    {
        Bench bench(list, thumbnails);
        bench.Start();
        const double second = bench.UntilFirstScreenDrawn(30000);
        std::printf(
            "first screen's pictures drawn, second start (same thumbnail folder): %.0f ms (goal <= "
            "150 ms: %s)\n",
            second, Verdict(second >= 0 && second <= 150));
    }
    const double stall = SyncStall(root / "sync", thumbnails, 2000);
    std::printf(
        "window-thread stall during a first sync of 2,000 captures: longest turn %.1f ms (goal <= "
        "30 ms: %s)\n",
        stall, Verdict(stall >= 0 && stall <= 30));
    std::fflush(stdout);

    // The same first screen at ratio 2, in a run of its own.
    QProcess atTwo;
    atTwo.setProcessChannelMode(QProcess::ForwardedChannels);
    atTwo.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--captures"), QString::number(std::min(captures, 300)),
                 QStringLiteral("--first-screen-at-ratio"), QStringLiteral("2")});
    if (!atTwo.waitForFinished(600000) || atTwo.exitCode() != 0)
        std::fprintf(stderr, "the run at ratio 2 failed: %s\n", qPrintable(atTwo.errorString()));
    return 0;
}
