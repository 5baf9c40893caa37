// Idle benchmark, offscreen: the main window with 300 captures (a third pictures, a
// third text clips, a third recordings), shown, with nothing moving and the pointer
// away from every window. For each display mode, with pads and viewers closed, with a
// picture viewer open and with a text viewer open, it prints how often the window
// thread woke up per second (the event dispatcher's wake-ups and the thread's
// voluntary context switches) and the CPU it used (its own CPU clock), over S seconds.
// Then how long opening a 200 MB text clip in the viewer, and copying it through the
// pad, holds the window thread.
// Usage: idle_bench [--seconds S]
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include "mainwnd/preview_dlg.h"
#include "mainwnd/quillory_dlg.h"
#include "viewers/capture_export.h"
#include "viewers/image_preview.h"
#include "viewers/text_preview.h"
#include <skin/window_order.h>

#include "bench_captures.h"
#include "bench_clock.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;
using bench::Stopwatch;
using bench::WriteFile;

namespace {

constexpr int kCaptures = 300;
constexpr int kText = 1, kImage = 2, kRecording = 4;  // item kinds
constexpr std::int64_t kBigClipBytes = 200LL * 1024 * 1024;

// A 200 MB clip: lines of prose, or one line without a break.
void WriteBigClip(const fs::path& path, bool bLines) {
    std::ofstream out(path, std::ios::binary);
    std::string block;
    while (block.size() < 1024 * 1024)
        block += bLines ? "The quick brown fox jumps over the lazy dog, again and again.\n"
                        : "the quick brown fox jumps over the lazy dog ";
    block.resize(1024 * 1024);
    for (std::int64_t written = 0; written < kBigClipBytes;
         written += static_cast<std::int64_t>(block.size()))
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void AddCaptures(CPreviewDlg& panel, const fs::path& data) {
    fs::create_directories(data);
    QImage picture(1200, 900, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 1200, 900);
    sky.setColorAt(0, QColor(80, 140, 220));
    sky.setColorAt(1, QColor(230, 160, 60));
    p.fillRect(picture.rect(), sky);
    p.end();
    const fs::path photo = data / "photo.jpg";
    if (!picture.save(QString::fromStdString(photo.string()), "JPEG", 85)) {
        std::fprintf(stderr, "cannot write %s\n", photo.c_str());
        std::exit(1);
    }
    const std::int64_t now = 1'780'000'000;
    const std::vector<bench::Capture> captures = bench::MakeCaptures(data, kCaptures, {photo});
    for (int i = 0; i < kCaptures; ++i) {
        const bench::Capture& capture = captures[static_cast<size_t>(i)];
        panel.InsertItem(capture.strPath, capture.nKind, i + 1, now - i * 60, -1, true);
    }
}

long VoluntarySwitches(long tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    return -1;
}

void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Idle {
    double wakes = 0;     // event dispatcher wake-ups a second
    double switches = 0;  // voluntary context switches a second
    double cpu = 0;       // percent of one core
};

// The window thread left alone for `seconds`.
Idle MeasureIdle(double seconds) {
    static const long s_tid = static_cast<long>(syscall(SYS_gettid));
    long wakes = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection counting =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&wakes] { ++wakes; });
    const long switches = VoluntarySwitches(s_tid);
    const Stopwatch watch;
    RunFor(static_cast<int>(seconds * 1000));
    const bench::Times spent = watch.Elapsed();
    const long switched = VoluntarySwitches(s_tid) - switches;
    QObject::disconnect(counting);
    return {static_cast<double>(wakes) / spent.wall, static_cast<double>(switched) / spent.wall,
            spent.threadCpu * 100.0 / spent.wall};
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void Report(const char* mode, const char* what, const Idle& idle) {
    std::printf(
        "%-6s %-34s wake-ups %6.2f/s  context switches %6.2f/s  CPU %6.3f %%  (goal <= 2/s and "
        "< 0.1 %%: %s)\n",
        mode, what, idle.wakes, idle.switches, idle.cpu,
        Verdict(idle.wakes <= 2 && idle.switches <= 2 && idle.cpu < 0.1));
    std::fflush(stdout);
}

int FirstOfKind(const CPreviewDlg& panel, int nKind) {
    for (int i = 0; i < panel.Items().Count(); ++i)
        if (panel.Items().Item(i)->m_nKind == nKind) return i;
    return -1;
}

// How long the window thread is held by opening the clip in the text viewer, up to
// its first painting (and whatever else was waiting to be painted, the pad's fade
// among it), and by copying it through the pad: the median of five, wall time and the
// window thread's own CPU time (the wall time grows with whatever else the machine
// runs), in ms.
void OpenClip(CQuilloryDlg& dlg, const fs::path& path, const char* what) {
    constexpr int kRounds = 5;
    CPreviewDlg& panel = *dlg.Panel();
    const QString strPath = QString::fromStdString(path.string());
    panel.InsertItem(strPath, kText, 999'999, 1'780'000'000, 0, true);
    const int index = panel.FindItem(999'999);
    std::vector<double> openWall, openCpu, copyWall;
    for (int round = 0; round < kRounds; ++round) {
        const Stopwatch open;
        panel.Coordinator().OpenItem(index);
        QCoreApplication::processEvents();
        const bench::Times opened = open.Elapsed();
        openWall.push_back(opened.wall * 1000.0);
        openCpu.push_back(opened.threadCpu * 1000.0);
        panel.Coordinator().TextViewer().Close();
        RunFor(100);
        const Stopwatch copy;
        CopyCaptureToClipboard(strPath, QApplication::clipboard());
        copyWall.push_back(copy.Elapsed().wall * 1000.0);
    }
    for (auto* v : {&openWall, &openCpu, &copyWall}) std::sort(v->begin(), v->end());
    const double wall = openWall[kRounds / 2];
    const double cpu = openCpu[kRounds / 2];
    std::printf(
        "%s: opening it in the viewer, to its first painting, holds the window thread %.1f ms "
        "(its CPU %.1f ms; median of %d) (goal < 50 ms, on the CPU time: %s); the pad's copy "
        "%.1f ms\n",
        what, wall, cpu, kRounds, Verdict(cpu < 50), copyWall[kRounds / 2]);
    std::fflush(stdout);
    panel.MarkItemForRemoval(index, true);
    RunFor(200);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--seconds S]\n", argv[0]);
            return 2;
        }
    }
    if (seconds <= 0) {
        std::fprintf(stderr, "--seconds needs a positive number\n");
        return 2;
    }
    const bench::ScratchFolder scratch("idle_bench");
    const fs::path& root = scratch.Path();
    // The panel's picture thumbnails go under the cache folder: keep them here.
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QuietenRaiseWarnings();

    {
        QuilloryDlgServices services;
        services.strAccountId = QStringLiteral("bench@quillory.example");
        services.availableGeometry = [] { return QRect(0, 0, 1920, 1040); };
        CQuilloryDlg dlg(services);
        dlg.OnInitDialog();
        AddCaptures(*dlg.Panel(), root / "Data");
        std::printf("main window: %d captures, %.0f s idle each, the pointer away from it\n",
                    dlg.Panel()->Items().Count(), seconds);

        for (const bool wide : {false, true}) {
            if (dlg.IsWide() != wide) dlg.OnCommand(CQuilloryDlg::IDC_DISPLAY_MODE);
            const char* mode = wide ? "wide" : "narrow";
            // The slide, the pictures' decoding and the scroll bar's fade settle first.
            RunFor(3000);
            Report(mode, "pads and viewers closed", MeasureIdle(seconds));

            CPreviewDlg& panel = *dlg.Panel();
            panel.Coordinator().OpenItem(FirstOfKind(panel, kImage));
            // The pad beside the viewer goes by itself five seconds after the pointer left.
            RunFor(6000);
            Report(mode, "picture viewer open", MeasureIdle(seconds));
            panel.Coordinator().ImageViewer().Close();

            panel.Coordinator().OpenItem(FirstOfKind(panel, kText));
            RunFor(6000);
            Report(mode, "text viewer open", MeasureIdle(seconds));
            panel.Coordinator().TextViewer().Close();
        }

        WriteFile(root / "small.txt", std::string(1000, 'a'));
        OpenClip(dlg, root / "small.txt", "1 KB text clip, for comparison");
        WriteBigClip(root / "lines.txt", true);
        OpenClip(dlg, root / "lines.txt", "200 MB text clip in lines");
        WriteBigClip(root / "one-line.txt", false);
        OpenClip(dlg, root / "one-line.txt", "200 MB text clip in one line");
        dlg.Shutdown();
    }
    return 0;
}
