// Sync benchmark against the in-process cloud emulator, in one run:
//   1. a first pass bringing N captures of S bytes (wall and CPU seconds),
//   2. the floor for it: the same downloads by plain libcurl over one reused connection (and
//      for comparison five at a time, as the pass has them),
//   3. a no-change pass over M records (wall seconds, bytes written to profile.cfg),
//   4. the floor for it: the listing exchange alone (plain libcurl), and Ferrolink's listing.
// Usage: sync_bench [--captures N] [--size BYTES] [--records M] [--rounds R (first passes, and
// no-change passes, each run back to back with its floors; 10 by default)]. The best of each is
// compared, and the median of the rounds' own ratios is shown beside it. Each timed first pass
// and floor starts with the disk written out, so that no earlier run's writes fall into it.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <tinyxml.h>

#include <cloud_emulator/loopback.h>
#include <ferrolink/harbor.h>
#include <tidewell/tidewell.h>

#include "bench_clock.h"
#include "curl_floor.h"
#include "scratch_folder.h"
#include "support/fake_client.h"
#include "support/fake_tokener.h"

namespace fs = std::filesystem;
using bench::Stopwatch;
using bench::Times;

namespace {

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Counts the times profile.cfg is replaced in a folder (every write renames a new file in).
class ProfileWrites {
public:
    explicit ProfileWrites(const fs::path& folder) : m_fd(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~ProfileWrites() { close(m_fd); }
    int Replacements() {
        alignas(inotify_event) char buffer[64 * 1024];
        int count = 0;
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len && std::strcmp(event->name, "profile.cfg") == 0) ++count;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int m_fd;
};

struct PassResult {
    Times times;
    int ok = 0;
    tidewell::test::FakeClient client;
};

PassResult RunPass(const fs::path& folder, const std::string& user, const std::string& password) {
    ISyncDataSet* set = GetSyncDataSet(Wide(folder.string()).c_str());
    PassResult result;
    set->AttachIOManager();
    if (!set->SignIn(Wide(user).c_str(), Wide(password).c_str())) {
        std::fprintf(stderr, "sign-in failed for %s\n", user.c_str());
        std::exit(1);
    }
    Stopwatch watch;
    result.ok = set->Synchronize(&result.client);
    result.times = watch.Elapsed();
    set->DetachIOManager();
    set->Release();
    return result;
}

double FerrolinkListingSeconds(const std::string& user, const std::string& password, int* entries) {
    CFakeTokener tokener;
    Harbor::IVaultIOlayout* io = Harbor::GetIOManager();
    io->SetTokener(&tokener);
    io->SignIn(Wide(user).c_str(), Wide(password).c_str());
    Stopwatch watch;
    const int result = io->ListEntries(0, 0x0FFFFFFFFFFFFFFF);
    const double seconds = watch.Elapsed().wall;
    *entries = result == 0 ? io->GetEntryCount() : -1;
    Harbor::ReleaseIOManager(io);
    return seconds;
}

// The ratios of runs made back to back, beside the best of each: on a machine whose speed
// drifts, the two together tell a real difference from a lucky run.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double BestOf(int rounds, const auto& work) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        Stopwatch watch;
        work();
        best = std::min(best, watch.Elapsed().wall);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int captures = 2000, records = 10000, rounds = 10;
    long size = 20 * 1024;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--captures")
            captures = std::atoi(argv[i + 1]);
        else if (option == "--size")
            size = std::atol(argv[i + 1]);
        else if (option == "--records")
            records = std::atoi(argv[i + 1]);
        else if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }

    const bench::ScratchFolder scratch("quillory-bench");
    const fs::path& root = scratch.Path();
    QuilloryCloud::Options options;
    options.logBodies = false;
    QuilloryCloud::Loopback loopback(options);
    if (!loopback.Started()) {
        std::fprintf(stderr, "%s\n", loopback.Error().c_str());
        return 1;
    }
    QuilloryCloud::Emulator& cloud = loopback.Service();
    const bench::ServiceAddress address{cloud.ConnectTo(), loopback.CaPath().string()};
    std::printf(
        "quillory sync benchmark (emulator in process on %s; wall = elapsed, cpu = client thread / "
        "whole process)\n\n",
        cloud.ConnectTo().c_str());

    // 1 and 2. First passes into fresh folders, each followed by its floor, so that both see
    // the machine alike; the best of each is compared, as for the no-change pass.
    const std::string firstUser = "first@bench", password = "pw";
    cloud.AddAccount(firstUser, password);
    cloud.AddSyntheticFiles(firstUser, captures, static_cast<std::size_t>(size));
    std::vector<std::int64_t> ids;
    for (const auto& entry : cloud.ProductFiles(firstUser)) ids.push_back(entry.id);
    std::optional<PassResult> first;
    std::optional<Times> floorTimes;
    std::vector<double> pairRatios;
    int arrived = 0;
    const fs::path floorFolder = root / "floor";
    for (int round = 0; round < rounds; ++round) {
        const fs::path firstFolder = root / ("first-" + std::to_string(round));
        fs::create_directories(firstFolder);
        ::sync();  // the last run's writes go out now, not during this one
        PassResult pass = RunPass(firstFolder, firstUser, password);
        int onDisk = 0;
        for (const auto& entry : fs::directory_iterator(firstFolder / "Data"))
            onDisk += entry.file_size() == std::uintmax_t(size);
        std::printf(
            "first pass, %d captures of %ld bytes: wall %.3f s, cpu %.3f s client thread / %.3f "
            "s process; result %d, %d added, %d ready, %d whole files in Data\n",
            captures, size, pass.times.wall, pass.times.threadCpu, pass.times.processCpu, pass.ok,
            pass.client.Count("added"), pass.client.Count("ready"), onDisk);
        const double passWall = pass.times.wall;
        if (!first || pass.times.wall < first->times.wall) first = std::move(pass);
        fs::remove_all(firstFolder);

        const auto tokens = cloud.Tokens(firstUser);
        if (tokens.empty()) return 1;
        fs::remove_all(floorFolder);
        fs::create_directories(floorFolder);
        ::sync();
        Stopwatch floorWatch;
        arrived = bench::DownloadAll(address, tokens.back(), ids, floorFolder.string());
        const Times times = floorWatch.Elapsed();
        std::printf(
            "floor, the same %zu downloads by plain libcurl over one connection: wall %.3f s, cpu "
            "%.3f s client thread / %.3f s process; %d arrived\n",
            ids.size(), times.wall, times.threadCpu, times.processCpu, arrived);
        if (!floorTimes || times.wall < floorTimes->wall) floorTimes = times;
        pairRatios.push_back(passWall / times.wall);
    }
    std::printf(
        "  -> first pass / floor (best of %d each) = %.2f (goal: at most 1.2); the median of the "
        "%d pairs run back to back = %.2f\n",
        rounds, first->times.wall / floorTimes->wall, rounds, Median(pairRatios));
    const auto tokens = cloud.Tokens(firstUser);
    if (tokens.empty()) return 1;
    Stopwatch freshWatch;
    const int freshArrived =
        bench::DownloadAll(address, tokens.back(), ids, floorFolder.string(), true);
    std::printf(
        "for comparison, the same downloads by plain libcurl with a new connection each: wall %.3f "
        "s; "
        "%d arrived\n",
        freshWatch.Elapsed().wall, freshArrived);
    // A pass has the download it waits for and up to four fetched ahead in the air.
    double sideBySide = 1e9;
    int sideBySideArrived = 0;
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(floorFolder);
        fs::create_directories(floorFolder);
        ::sync();
        Stopwatch watch;
        sideBySideArrived =
            bench::DownloadAllSideBySide(address, tokens.back(), ids, floorFolder.string(), 5);
        sideBySide = std::min(sideBySide, watch.Elapsed().wall);
    }
    std::printf(
        "and five at a time, as a pass has them, by plain libcurl (best of 3): wall %.3f s; %d "
        "arrived; first pass / that = %.2f\n\n",
        sideBySide, sideBySideArrived, first->times.wall / sideBySide);

    // 3. No-change pass over many records.
    const std::string bigUser = "big@bench";
    cloud.AddAccount(bigUser, password);
    cloud.AddSyntheticFiles(bigUser, records, 64);
    const fs::path bigFolder = root / "big";
    fs::create_directories(bigFolder);
    Stopwatch setupWatch;
    const PassResult setup = RunPass(bigFolder, bigUser, password);
    std::printf("set-up pass bringing %d records: wall %.3f s (result %d, %d ready)\n", records,
                setupWatch.Elapsed().wall, setup.ok, setup.client.Count("ready"));
    // 4. Its floors, each round run right after the pass, as the first pass and its floor are.
    const auto bigTokens = cloud.Tokens(bigUser);
    const std::int64_t productFolder = cloud.ProductFolderId(bigUser);
    ProfileWrites writes(bigFolder);
    std::optional<PassResult> quiet;
    double browse = 1e9, parse = 1e9, ferrolinkListing = 1e9;
    std::vector<double> quietRatios;
    std::string reply;
    int listed = 0;
    for (int round = 0; round < rounds; ++round) {
        PassResult again = RunPass(bigFolder, bigUser, password);
        const double passWall = again.times.wall;
        if (!quiet || again.times.wall < quiet->times.wall) quiet = std::move(again);
        const double browseWall = BestOf(1, [&] {
            reply = bench::BrowseOnce(address, bigUser, bigTokens.back(), productFolder);
        });
        // Every reply is read with TinyXML; parsing the listing is part of any pass. The floor
        // parses as cheaply as TinyXML can.
        const double parseWall = BestOf(1, [&] {
            TiXmlDocument document;
            document.SetTabSize(0);  // as Ferrolink reads replies: no row and column tracking
            document.Parse(reply.c_str());
        });
        browse = std::min(browse, browseWall);
        parse = std::min(parse, parseWall);
        ferrolinkListing =
            std::min(ferrolinkListing, FerrolinkListingSeconds(bigUser, password, &listed));
        quietRatios.push_back(passWall / (browseWall + parseWall));
    }
    const int replacements = writes.Replacements();
    const auto profileSize = fs::file_size(bigFolder / "profile.cfg");
    std::printf(
        "no-change pass over %d records (best of %d): wall %.3f s, cpu %.3f s client thread; "
        "result %d, %d callbacks; "
        "profile.cfg written %d times, %ju bytes\n",
        records, rounds, quiet->times.wall, quiet->times.threadCpu, quiet->ok,
        static_cast<int>(quiet->client.events.size()), replacements,
        static_cast<std::uintmax_t>(replacements) * profileSize);
    std::printf(
        "floor, the listing exchange alone (plain libcurl, best of %d): wall %.3f s, reply %zu "
        "bytes\n",
        rounds, browse, reply.size());
    std::printf("       TinyXML's parse of that reply alone (best of %d): wall %.3f s\n", rounds,
                parse);
    std::printf(
        "       Ferrolink's ListEntries alone (folder look-ups, browse, reply analysis; best of "
        "%d): wall %.3f s, %d entries\n",
        rounds, ferrolinkListing, listed);
    std::printf(
        "  -> no-change pass / (listing exchange + TinyXML's parse) (best of %d each) = %.2f "
        "(goal: at most 1.5, and 0 bytes written); the median of the %d rounds run back to back "
        "= %.2f; / listing exchange = %.2f; / Ferrolink's listing = %.2f\n",
        rounds, quiet->times.wall / (browse + parse), rounds, Median(quietRatios),
        quiet->times.wall / browse, quiet->times.wall / ferrolinkListing);

    cloud.Stop();
    return 0;
}
