// quillory-cloud: runs the emulator as a process for the demo, benchmarks and manual tries.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "cloud_emulator/emulator.h"

namespace {

// Writes to standard error; used for --help (exit 0) and after a bad argument (exit 2).
void Usage() {
    std::cerr
        << "usage: quillory-cloud [--port P] [--ca-out FILE] [--user U --password W]\n"
           "                      [--seed DIR] [--synthetic N --size S] [--no-product-folder]\n"
           "                      [--token-lifetime SECONDS]\n"
           "Serves the cloud service on 127.0.0.1 (HTTPS), prints the port on the first line\n"
           "and runs until SIGTERM or SIGINT.\n";
}

// Accepts only a whole base-10 number within [min, max]: "80" passes, while "80x", "" and
// out-of-range text fail, with overflow caught through errno. *value is written only on success.
bool ParseNumber(const char* text, long long min, long long max, long long* value) {
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < min || parsed > max) return false;
    *value = parsed;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QuilloryCloud::Options options;
    std::string user, password, seedDir;
    long long synthetic = 0, size = 1024;
    bool productFolder = true;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as this flag's value; a flag given last without a value ends
        // the process with exit code 2.
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "quillory-cloud: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        long long number = 0;
        // A value that fails ParseNumber is still consumed, and the chain falls to the last
        // branch, so "--port 70000" is reported as a bad argument. The same holds for the other
        // numeric flags.
        if (arg == "--port" && ParseNumber(next(), 0, 65535, &number)) {
            options.port = static_cast<std::uint16_t>(number);
        } else if (arg == "--ca-out") {
            options.caOutPath = next();
        } else if (arg == "--user") {
            user = next();
        } else if (arg == "--password") {
            password = next();
        } else if (arg == "--seed") {
            seedDir = next();
        } else if (arg == "--synthetic" && ParseNumber(next(), 0, 10000000, &number)) {
            synthetic = number;
        } else if (arg == "--size" && ParseNumber(next(), 0, 1LL << 30, &number)) {
            size = number;
        } else if (arg == "--token-lifetime" && ParseNumber(next(), 0, 1LL << 30, &number)) {
            options.tokenLifetimeSeconds = static_cast<int>(number);
        } else if (arg == "--no-product-folder") {
            productFolder = false;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "quillory-cloud: bad argument: " << arg << "\n";
            Usage();
            return 2;
        }
    }
    // Seeding needs an account to put files into, so --seed or a positive --synthetic without
    // --user is a usage error.
    if ((!seedDir.empty() || synthetic > 0) && user.empty()) {
        std::cerr << "quillory-cloud: --seed and --synthetic need --user\n";
        return 2;
    }
    // Bigger benchmark sets would otherwise keep every upload twice.
    options.logBodies = false;

    // Block the stop signals before any thread starts, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client already closed then fails with an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    QuilloryCloud::Emulator emulator;
    if (!user.empty()) {
        emulator.AddAccount(user, password, productFolder);
        if (!seedDir.empty()) {
            const int added = emulator.SeedFromDirectory(user, seedDir);
            // A negative count means the directory could not be read; the server is then never
            // started.
            if (added < 0) {
                std::cerr << "quillory-cloud: cannot read " << seedDir << "\n";
                return 1;
            }
            std::cerr << "quillory-cloud: seeded " << added << " files from " << seedDir << "\n";
        }
        if (synthetic > 0)
            std::cerr << "quillory-cloud: added "
                      << emulator.AddSyntheticFiles(user, static_cast<int>(synthetic),
                                                    static_cast<std::size_t>(size))
                      << " synthetic files\n";
    }
    if (!emulator.Start(options)) {
        std::cerr << "quillory-cloud: " << emulator.LastError() << "\n";
        return 1;
    }
    // Only the port goes to standard output, flushed by std::endl, so a parent reading the first
    // line learns it once the listener is up.
    std::cout << emulator.Port() << std::endl;
    std::cerr << "quillory-cloud: listening on " << emulator.ConnectTo()
              << "; QUILLORY_CONNECT_TO=" << emulator.ConnectTo()
              << (options.caOutPath.empty() ? "" : " QUILLORY_CA_FILE=" + options.caOutPath)
              << "\n";

    int signal = 0;
    // Waits for SIGTERM or SIGINT; both are blocked in every thread, so sigwait is their only
    // receiver.
    sigwait(&stopSignals, &signal);
    emulator.Stop();
    return 0;
}
