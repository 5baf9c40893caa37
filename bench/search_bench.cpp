// Search benchmark, offscreen, in the wide mode of a 1536 × 967 main window, with
// N captures (a third each pictures, text clips and recordings):
//   1. the text index built from nothing on its own thread: wall time until idle,
//      its own byte count and the process's resident memory before and after,
//   2. each keystroke of a six-letter query typed into a full panel (the search is
//      set and the panel rendered, both on the window thread), best and worst of
//      several rounds, and the same for a query that matches nothing.
// The text clips have realistic lengths: most a line or a paragraph, some pages, a
// few longer than the 64 KB the index keeps.
// Usage: search_bench [--captures N] [--rounds R]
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
#include <QThread>

#include "mainwnd/capture_text_index.h"
#include "mainwnd/main_layout.h"
#include "mainwnd/preview_dlg.h"
#include <skin/window_order.h>
#include <uikit/item_kind.h>

#include "bench_captures.h"
#include "bench_clock.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;
using bench::Capture;
using bench::Stopwatch;

namespace {

constexpr int kWindowWidth = 1536;
constexpr int kWindowHeight = 967;

const char* const kWords[] = {
    "meeting", "tomorrow", "call",   "phone",    "number", "address", "receipt", "invoice",
    "the",     "and",      "for",    "with",     "from",   "about",   "please",  "remember",
    "buy",     "milk",     "bread",  "coffee",   "train",  "station", "ticket",  "flight",
    "hotel",   "booking",  "code",   "password", "idea",   "project", "draft",   "review",
    "doctor",  "monday",   "friday", "weekend",  "garden", "window",  "kitchen", "parcel",
    "café",    "Zoë",      "naïve",  "résumé",   "会议",   "明天",    "电话",    "记得"};
// Rare enough that the six keystrokes narrow the result down step by step.
constexpr const char* kQuery = "planet";

std::uint32_t Next(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// The nth clip: mostly a line or a paragraph, some pages, a few past 64 KB.
std::string ClipText(int n) {
    std::uint32_t seed = 0x51ed270bu + static_cast<std::uint32_t>(n) * 2654435761u;
    const std::uint32_t pick = Next(seed) % 1000;
    size_t length;
    if (pick < 700)
        length = 20 + Next(seed) % 400;  // a line or a paragraph
    else if (pick < 950)
        length = 1000 + Next(seed) % 7000;  // a page or two
    else if (pick < 990)
        length = 10'000 + Next(seed) % 50'000;  // a long note or pasted article
    else
        length = 70'000 + Next(seed) % 200'000;  // a pasted log, past the index's limit
    std::string text;
    text.reserve(length + 16);
    while (text.size() < length) {
        const std::uint32_t w = Next(seed);
        if (w % 97 == 0)
            text += (w % 2 ? "planetarium " : "plane ");
        else if (w % 13 == 0)
            text += std::to_string(w % 100000) + " ";
        else
            text += std::string(kWords[w % (sizeof kWords / sizeof *kWords)]) + " ";
        if (w % 17 == 0) text += "\n";
    }
    return text;
}

double Ms(const Stopwatch& watch) { return watch.Elapsed().wall * 1000.0; }

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

bool WaitIdle(const CCaptureTextIndex& index, double limitSeconds) {
    const Stopwatch watch;
    while (!index.IsIdle()) {
        if (watch.Elapsed().wall > limitSeconds) return false;
        QThread::usleep(200);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int captures = 10000;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--captures") == 0 && i + 1 < argc) {
            captures = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--captures N] [--rounds R]\n", argv[0]);
            return 2;
        }
    }
    if (captures < 3 || rounds < 1) {
        std::fprintf(stderr, "--captures needs at least 3 and --rounds at least 1\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QuietenRaiseWarnings();

    const bench::ScratchFolder scratch("search_bench");
    const fs::path& root = scratch.Path();
    const fs::path data = root / "Data";
    fs::create_directories(data / "originals");
    std::vector<fs::path> photos;
    for (int v = 0; v < 4; ++v) {
        photos.push_back(data / "originals" / ("photo" + std::to_string(v) + ".jpg"));
        bench::WritePhoto(photos.back(), v, QSize(1600, 1200));
    }
    const std::vector<Capture> list = bench::MakeCaptures(data, captures, photos, ClipText);
    std::uintmax_t textBytes = 0;
    int texts = 0;
    int overLimit = 0;
    for (const Capture& c : list) {
        if (c.nKind != kKindText) continue;
        const std::uintmax_t size = fs::file_size(c.strPath.toStdString());
        textBytes += size;
        ++texts;
        overLimit += size > static_cast<std::uintmax_t>(CCaptureTextIndex::kIndexedBytes);
    }
    std::printf("account: %d captures, %d text clips (%.1f MB in all, %d longer than 64 KB)\n",
                captures, texts, static_cast<double>(textBytes) / (1024.0 * 1024.0), overLimit);

    {
        // The index alone, built from nothing as at start-up.
        const long rssBefore = bench::ResidentKb();
        CCaptureTextIndex index;
        const Stopwatch watch;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].nKind == kKindText)
                index.Add(static_cast<std::int64_t>(i) + 1, list[i].strPath);
        const double queued = Ms(watch);
        const bool done = WaitIdle(index, 60);
        const double built = Ms(watch);
        const long rssAfter = bench::ResidentKb();
        std::printf(
            "text index: %d entries built in %.0f ms on its own thread, the first 150 ms mostly "
            "waiting for arrivals to stop (window thread busy %.1f ms queueing) (goal <= 2000 ms: "
            "%s)\n",
            index.EntryCount(), built, queued, Verdict(done && built <= 2000));
        const double own = static_cast<double>(index.ByteCount()) / (1024.0 * 1024.0);
        const double rss = static_cast<double>(rssAfter - rssBefore) / 1024.0;
        std::printf(
            "text index memory: %.1f MB by its own count (texts as UTF-8 plus 64 bytes an "
            "entry), resident memory grew %.1f MB (goal <= 40 MB: %s)\n",
            own, rss, Verdict(std::max(own, rss) <= 40));
    }

    QImage frame(kWindowWidth, kWindowHeight, QImage::Format_ARGB32_Premultiplied);
    const QRect rcPanel = CMainLayout::PanelRect(kWindowWidth, kWindowHeight, true);
    CPreviewDlg panel(
        nullptr, nullptr, [] {}, QString::fromStdString((root / "thumbs").string()));
    panel.resize(rcPanel.size());
    panel.SetMode(true);
    const std::int64_t now = 1'780'000'000;
    for (size_t i = 0; i < list.size(); ++i)
        panel.InsertItem(list[i].strPath, list[i].nKind, static_cast<std::int64_t>(i) + 1,
                         now - static_cast<std::int64_t>(i) * 60, -1, true);
    const auto render = [&] {
        QPainter dc(&frame);
        panel.RenderInto(dc, rcPanel.x(), rcPanel.y());
    };
    render();
    if (!WaitIdle(panel.TextIndex(), 60)) {
        std::fprintf(stderr, "the panel's index did not finish\n");
        return 1;
    }
    QCoreApplication::processEvents();

    for (const char* query : {kQuery, "plqxzw"}) {
        const std::string typed = query;
        std::vector<double> best(typed.size(), 1e9), worst(typed.size(), 0);
        std::vector<double> bestCpu(typed.size(), 1e9), worstCpu(typed.size(), 0);
        std::vector<int> shown(typed.size(), 0);
        for (int r = 0; r < rounds; ++r) {
            for (size_t k = 1; k <= typed.size(); ++k) {
                const Stopwatch watch;
                panel.SetSearch(QString::fromStdString(typed.substr(0, k)));
                render();
                const bench::Times times = watch.Elapsed();
                const double ms = times.wall * 1000.0;
                const double cpu = times.threadCpu * 1000.0;
                best[k - 1] = std::min(best[k - 1], ms);
                worst[k - 1] = std::max(worst[k - 1], ms);
                bestCpu[k - 1] = std::min(bestCpu[k - 1], cpu);
                worstCpu[k - 1] = std::max(worstCpu[k - 1], cpu);
                shown[k - 1] = panel.Shown().Count();
                // Decoded pictures arrive between keystrokes, as they would.
                QCoreApplication::processEvents();
            }
            panel.ClearFilter();
            render();
        }
        double worstAll = 0;
        double worstCpuAll = 0;
        std::printf("keystrokes of \"%s\" (filter + render on the window thread, %d rounds):\n",
                    query, rounds);
        for (size_t k = 0; k < typed.size(); ++k) {
            std::printf(
                "  \"%s\": %5d shown, wall best %.2f ms, worst %.2f ms; window thread's CPU best "
                "%.2f ms, worst %.2f ms\n",
                typed.substr(0, k + 1).c_str(), shown[k], best[k], worst[k], bestCpu[k],
                worstCpu[k]);
            worstAll = std::max(worstAll, worst[k]);
            worstCpuAll = std::max(worstCpuAll, worstCpu[k]);
        }
        // On a shared machine the wall time includes waiting for a core; the
        // thread's CPU time is what the keystroke itself costs.
        std::printf(
            "  worst keystroke: wall %.2f ms, window thread's CPU %.2f ms (goal <= 16 ms: wall "
            "%s, CPU %s)\n",
            worstAll, worstCpuAll, Verdict(worstAll <= 16), Verdict(worstCpuAll <= 16));
    }
    std::fflush(stdout);
    return 0;
}
