// Kill trials: quillory-sync is killed with SIGKILL at a random moment of a first sync, a pass
// that carries deletions or a pass that carries tags, against the in-process cloud emulator.
// After each kill: `list` must work, no capture in Data may be cut short, the next sync must
// complete the folder and leave nothing behind, and every pending deletion and tag must have
// reached the service exactly once. Prints the counts; exits 1 when any of them does not hold.
// Usage: kill_trials [--trials N (kills that land inside a pass)] [--captures C] [--seed S]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <cloud_emulator/loopback.h>

#include "scratch_folder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Read by the Tool constructor to pass the parent's environment on to each spawned quillory-sync.
extern char** environ;

namespace {

// The same password is given to every emulator account in Prepare and to the tool through
// QUILLORY_PASSWORD, so each sync can sign in.
constexpr const char* kPassword = "pw";

// Returns the whole file as bytes; a missing or unreadable file yields an empty string, which the
// checks below treat as a mismatch because every capture has at least 16 bytes.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Result of one tool run: its status and everything it wrote to standard output.
struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
};

// Spawns quillory-sync with an environment pointed at the loopback emulator and collects its exit
// status and output.
class Tool {
public:
    // Inherited variables starting with QUILLORY_ (9 characters compared) are dropped, so the
    // outer shell cannot override the emulator settings and password appended after them.
    Tool(const QuilloryCloud::Loopback& loopback, const fs::path& root) : m_root(root) {
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "QUILLORY_", 9) != 0) m_env.push_back(*e);
        }
        for (const auto& [name, value] : loopback.Environment())
            m_env.push_back(name + "=" + value);
        m_env.push_back(std::string("QUILLORY_PASSWORD=") + kPassword);
    }

    // Starts the tool; its standard output goes to a file of the root, its errors nowhere.
    pid_t Start(const std::vector<std::string>& args) const {
        // posix_spawn, unlike posix_spawnp, does no PATH lookup, so argv[0] must be the
        // executable's full path.
        std::vector<std::string> argStrings{QUILLORY_SYNC_EXE};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argStrings) argv.push_back(s.data());
        argv.push_back(nullptr);
        // A copy is taken because posix_spawn wants non-const char* and this method is const.
        std::vector<std::string> env = m_env;
        std::vector<char*> envp;
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string outPath = (m_root / "out").string();
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Truncated on each start, so the file holds only the latest run's output; runs must not
        // overlap, since they share this one file.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // On failure pid stays -1, and Wait then reports status -1 with whatever the file still
        // holds.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    Outcome Wait(pid_t pid) const {
        Outcome outcome;
        int wstatus = 0;
        if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid)
            outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        outcome.out = ReadFile(m_root / "out");
        return outcome;
    }
    // Blocking run for the setup steps and checks, where no kill is wanted.
    Outcome Run(const std::vector<std::string>& args) const { return Wait(Start(args)); }

private:
    fs::path m_root;
    std::vector<std::string> m_env;
};

// The three passes that get interrupted; main cycles through them in this order.
enum class Kind { FirstSync, Deletions, Tags };
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::FirstSync:
            return "first sync";
        case Kind::Deletions:
            return "deletion pass";
        case Kind::Tags:
            return "tag pass";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

struct Counts {
    int trials = 0;
    // Only counted when the process was still running at the kill moment; a pass that ended first
    // is reaped without a kill.
    int killedMidPass = 0;  // the kill came before the pass ended by itself
    int listFailed = 0;
    int truncated = 0;    // captures in Data whose bytes are not the remote file's
    int incomplete = 0;   // the next sync failed or left the folder unlike the service
    int leftovers = 0;    // files beside the captures after the next sync
    int pendingLeft = 0;  // records still marked deleted or tag-changed after the next sync
    int changes = 0;      // pending deletions and tags that had to reach the service
    int reachedOnce = 0;  // ... and did, exactly once
    // Changes for which Effective found no successful request, or whose result is missing at the
    // service.
    int neverReached = 0;
    // Deletions acknowledged with success more than once.
    int repeatedRemovals = 0;
    int repeatedUploads = 0;  // tags that reached the service more than once
};

// How often a request for this id took effect at the service (answered with success, whatever
// became of the reply).
int Effective(const std::vector<QuilloryCloud::LoggedRequest>& requests, const std::string& element,
              std::int64_t id) {
    // For element "id" and id 42 the needle is "<id>42</id>"; the closing tag keeps it from
    // matching "<id>420</id>".
    const std::string needle = "<" + element + ">" + std::to_string(id) + "</" + element + ">";
    int count = 0;
    for (const auto& request : requests) {
        // A request counts only when the emulator answered it with status 0, whether or not the
        // killed tool ever read the reply.
        if (request.body.find(needle) != std::string::npos &&
            request.replyBody.find("<status>0</status>") != std::string::npos)
            ++count;
    }
    return count;
}

struct Records {
    int count = 0;
    int pending = 0;
};
// Splits the profile into fixed 1072-byte records and reads two 32-bit fields at offsets 1040 and
// 1044 of each; a trailing partial record is skipped, so 2200 bytes give 2 records.
Records ReadRecords(const fs::path& profile) {
    const std::string bytes = ReadFile(profile);
    Records records;
    for (std::size_t at = 0; at + 1072 <= bytes.size(); at += 1072) {
        std::int32_t tagChanged = 0, deleted = 0;
        std::memcpy(&tagChanged, bytes.data() + at + 1040, 4);
        std::memcpy(&deleted, bytes.data() + at + 1044, 4);
        ++records.count;
        // A record is pending when either field is nonzero.
        if (tagChanged || deleted) ++records.pending;
    }
    return records;
}

struct Capture {
    std::string name;
    std::string bytes;
};

// Runs single trials, each on a fresh emulator account and folder, and adds what it observes to a
// Counts.
class Trials {
public:
    Trials(QuilloryCloud::Loopback& loopback, const fs::path& root, int captures, unsigned seed)
        : m_cloud(loopback.Service()),
          m_root(root),
          m_tool(loopback, root),
          m_captures(captures),
          m_random(seed) {}

    // One trial: prepares an account, runs the pass and kills it after `delay` (without a delay
    // the pass runs to its end). Returns how long the pass ran.
    Clock::duration Run(Kind kind, Counts& counts, std::optional<std::chrono::microseconds> delay) {
        // The counter makes every trial's account and folder distinct.
        const std::string user = "trial" + std::to_string(++m_nAccount);
        const fs::path folder = m_root / user;
        const std::map<std::int64_t, Capture> files = Prepare(user);
        std::vector<std::int64_t> deleted, tagged;
        if (kind != Kind::FirstSync) {
            // Deletions and tags need a synced folder first, so this unkilled sync brings every
            // capture down before the changes are queued.
            m_tool.Run(SyncArgs(user));
            std::size_t index = 0;
            for (const auto& [id, capture] : files) {
                // Every third capture in ascending id order, starting with the first; with 24
                // captures that is 8 changes.
                if (index++ % 3 != 0) continue;
                if (kind == Kind::Deletions) {
                    m_tool.Run({"delete", "--folder", folder.string(), "--id", std::to_string(id)});
                    deleted.push_back(id);
                } else {
                    m_tool.Run({"tag", "--folder", folder.string(), "--id", std::to_string(id),
                                "--text", "tag " + std::to_string(id)});
                    tagged.push_back(id);
                }
            }
        }
        // Clearing the request log here means Effective counts only the killed pass and the
        // follow-up sync, not the setup runs.
        m_cloud.ClearRequests();

        ++counts.trials;
        const auto started = Clock::now();
        const pid_t pid = m_tool.Start(SyncArgs(user));
        int wstatus = 0;
        if (delay) {
            std::this_thread::sleep_for(*delay);
            // WNOHANG returns 0 only while the child still runs; otherwise it was already reaped
            // and no kill is sent.
            if (::waitpid(pid, &wstatus, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ++counts.killedMidPass;
            }
        }
        ::waitpid(pid, &wstatus, 0);
        // Covers the pass up to its end or its kill, which gives main the length of a pass when no
        // delay is passed.
        const Clock::duration ran = Clock::now() - started;

        const Outcome listed = m_tool.Run({"list", "--folder", folder.string()});
        if (listed.status != 0) ++counts.listFailed;
        for (const auto& [id, capture] : files) {
            const fs::path path = folder / "Data" / capture.name;
            // Only files present are compared: a missing capture is not counted as cut short here;
            // the completeness check after the next sync catches it.
            if (fs::exists(path) && ReadFile(path) != capture.bytes) ++counts.truncated;
        }

        const Outcome next = m_tool.Run(SyncArgs(user));
        bool complete = next.status == 0;
        std::set<std::string> inData;
        for (const auto& entry : fs::directory_iterator(folder / "Data"))
            inData.insert(entry.path().filename().string());
        int live = 0;
        for (const auto& [id, capture] : files) {
            // Every seeded name leaves the set, so whatever remains afterwards is an unexpected
            // file in Data.
            inData.erase(capture.name);
            if (std::find(deleted.begin(), deleted.end(), id) != deleted.end()) continue;
            ++live;
            // Each capture that was not deleted must now be byte-identical to its seeded contents,
            // or the folder counts as incomplete.
            if (ReadFile(folder / "Data" / capture.name) != capture.bytes) complete = false;
        }
        counts.leftovers += static_cast<int>(inData.size());
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Besides Data and profile.cfg, any entry in the account folder counts as a leftover.
            if (name != "Data" && name != "profile.cfg") ++counts.leftovers;
        }
        const Records records = ReadRecords(folder / "profile.cfg");
        // One record per surviving capture is expected; with 24 captures and 8 deleted, that is
        // 16.
        if (records.count != live) complete = false;
        if (!complete) ++counts.incomplete;
        counts.pendingLeft += records.pending;

        const auto removals = m_cloud.Requests("/file/remove/");
        const auto updates = m_cloud.Requests("/file/updateattribute/");
        for (const std::int64_t id : deleted) {
            const bool gone = !m_cloud.FindEntry(user, id).has_value();
            // A deletion still present at the service scores 0 no matter how many requests
            // succeeded.
            Tally(counts, gone ? Effective(removals, "id", id) : 0, true);
        }
        for (const std::int64_t id : tagged) {
            const auto entry = m_cloud.FindEntry(user, id);
            // The tag counts as arrived only when the decoded attribute equals the exact text
            // queued for that id.
            const bool arrived = entry && entry->attribute &&
                                 QuilloryCloud::Emulator::DecodeTag(*entry->attribute) ==
                                     "tag " + std::to_string(id);
            Tally(counts, arrived ? Effective(updates, "fileid", id) : 0, false);
        }
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing and ending the run.
        fs::remove_all(folder, ec);
        return ran;
    }

    // Shared with main so that capture sizes and kill moments all come from the one seed.
    std::mt19937& Random() { return m_random; }

private:
    std::vector<std::string> SyncArgs(const std::string& user) const {
        return {"sync", "--folder", (m_root / user).string(), "--user", user};
    }

    // Seeds an account with m_captures files and maps each id the emulator assigned to its name
    // and bytes; the map keeps ids ascending, which fixes which files get changed.
    std::map<std::int64_t, Capture> Prepare(const std::string& user) {
        static const char* const kTypes[] = {".jpg", ".txt", ".m4a"};
        m_cloud.AddAccount(user, kPassword);
        std::map<std::int64_t, Capture> files;
        for (int i = 0; i < m_captures; ++i) {
            // Sizes from a few bytes to a few hundred kilobytes, so kills land inside transfers.
            Capture capture;
            capture.name = "capture-" + std::to_string(i) + kTypes[i % 3];
            // From 16 up to 400015 bytes.
            capture.bytes.resize(static_cast<std::size_t>(16 + (m_random() % 400000)));
            for (std::size_t k = 0; k < capture.bytes.size(); ++k)
                capture.bytes[k] = static_cast<char>((k * 131 + static_cast<std::size_t>(i)) >> 3);
            QuilloryCloud::SeedFile file;
            file.name = capture.name;
            file.bytes = capture.bytes;
            // Creation times lie one minute apart, in capture order.
            file.createdTime = QuilloryCloud::FormatCreatedTime(1700000000 + 60 * i);
            files[m_cloud.AddFile(user, file)] = std::move(capture);
        }
        return files;
    }

    // Sorts one change by how many times it took effect: once, never, or more than once.
    void Tally(Counts& counts, int times, bool removal) {
        ++counts.changes;
        if (times == 1) ++counts.reachedOnce;
        if (times == 0) ++counts.neverReached;
        if (times > 1) ++(removal ? counts.repeatedRemovals : counts.repeatedUploads);
    }

    QuilloryCloud::Emulator& m_cloud;
    fs::path m_root;
    Tool m_tool;
    int m_captures;
    std::mt19937 m_random;
    int m_nAccount = 0;
};

}  // namespace

// Parses options, measures an unkilled pass of each kind, then kills passes at random moments and
// prints counts per kind and in total.
int main(int argc, char** argv) {
    int trials = 100, captures = 24;
    // A random seed by default; it is printed at the end so a run can be repeated with --seed.
    unsigned seed = static_cast<unsigned>(std::random_device()());
    // Options are read in pairs; an unknown option is skipped with its value, and a final unpaired
    // argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--trials")
            trials = std::atoi(argv[i + 1]);
        else if (option == "--captures")
            captures = std::atoi(argv[i + 1]);
        else if (option == "--seed")
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    const bench::ScratchFolder scratch("quillory-kill-trials");
    const fs::path& root = scratch.Path();
    QuilloryCloud::Loopback loopback({}, false);
    if (!loopback.Started()) {
        std::fprintf(stderr, "the emulator did not start: %s\n", loopback.Error().c_str());
        return 1;
    }
    Trials runner(loopback, root, captures, seed);
    const Kind kinds[] = {Kind::FirstSync, Kind::Deletions, Kind::Tags};
    // Kill moments are drawn from the length of an unkilled pass of each kind.
    std::map<Kind, std::chrono::microseconds> span;
    for (const Kind kind : kinds) {
        Counts unkilled;
        span[kind] = std::chrono::duration_cast<std::chrono::microseconds>(
            runner.Run(kind, unkilled, std::nullopt));
        // If even an uninterrupted pass fails its checks, kill results would mean nothing, so the
        // run stops.
        if (unkilled.incomplete || unkilled.reachedOnce != unkilled.changes) {
            std::fprintf(stderr, "an unkilled %s did not complete\n", KindName(kind));
            return 1;
        }
    }

    // Runs until that many kills landed inside a pass (a pass may end before its moment).
    std::map<Kind, Counts> counts;
    int killed = 0;
    // The cap of 3 × trials attempts ends the loop when passes often finish before their moment;
    // then killed stays below trials and the run does not hold.
    for (int attempt = 0; killed < trials && attempt < 3 * trials; ++attempt) {
        const Kind kind = kinds[attempt % 3];
        // A moment anywhere from 0 to the unkilled length of this kind of pass.
        std::uniform_int_distribution<long> moment(0, span[kind].count());
        const int before = counts[kind].killedMidPass;
        runner.Run(kind, counts[kind], std::chrono::microseconds(moment(runner.Random())));
        // Only kills that landed inside a pass count toward the target.
        killed += counts[kind].killedMidPass - before;
        std::fflush(stdout);
    }
    loopback->Stop();

    std::printf("kill trials: %d SIGKILLs inside passes, %d captures per account, seed %u\n",
                killed, captures, seed);
    std::printf("%-14s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n", "pass", "trials",
                "killed", "ms", "listbad", "cut", "incompl", "leftovr", "pending", "changes",
                "once", "never", "repeat");
    Counts total;
    for (const Kind kind : kinds) {
        const Counts& c = counts[kind];
        std::printf("%-14s %7d %7d %7.0f %7d %7d %7d %7d %7d %7d %7d %7d %7d\n", KindName(kind),
                    c.trials, c.killedMidPass, span[kind].count() / 1000.0, c.listFailed,
                    c.truncated, c.incomplete, c.leftovers, c.pendingLeft, c.changes, c.reachedOnce,
                    c.neverReached, c.repeatedRemovals + c.repeatedUploads);
        total.trials += c.trials;
        total.killedMidPass += c.killedMidPass;
        total.listFailed += c.listFailed;
        total.truncated += c.truncated;
        total.incomplete += c.incomplete;
        total.leftovers += c.leftovers;
        total.pendingLeft += c.pendingLeft;
        total.changes += c.changes;
        total.reachedOnce += c.reachedOnce;
        total.neverReached += c.neverReached;
        total.repeatedRemovals += c.repeatedRemovals;
        total.repeatedUploads += c.repeatedUploads;
    }
    std::printf(
        "(runs; kills inside the pass; ms of an unkilled pass; list failures; captures cut short; "
        "folders the next sync left incomplete; files left beside the captures; changes still "
        "pending after it; pending deletions and tags; of them reaching the service once, never, "
        "more than once)\n");
    std::printf("repeated removals %d, repeated tag uploads %d\n", total.repeatedRemovals,
                total.repeatedUploads);
    // Every pending change must have taken effect exactly once, with no other check failing, and
    // the full number of kills must have landed.
    const bool held = killed == trials && total.listFailed == 0 && total.truncated == 0 &&
                      total.incomplete == 0 && total.leftovers == 0 && total.pendingLeft == 0 &&
                      total.reachedOnce == total.changes;
    std::printf("%s\n", held ? "all held" : "NOT ALL HELD");
    return held ? 0 : 1;
}
