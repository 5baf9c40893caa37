// Cost of one exchange with a new connection per request against kept connections, on
// loopback TLS with the cloud emulator. Prints figures; decides nothing by itself.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <cloud_emulator/loopback.h>

#include "manager/vault_io_layout_kestrel.h"
#include "protocol/folder_requests.h"
#include "session/cloud_session.h"
#include "support/fake_tokener.h"
#include "transport/curl_transport.h"

using namespace HarborKestrel;
using Clock = std::chrono::steady_clock;

namespace {

// Fractional milliseconds, so a figure below 1 ms per exchange is kept.
double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Median milliseconds per exchange over several rounds of small info-relay requests.
double PerExchange(bool bKeep, int nRounds, int nExchanges) {
    std::vector<double> figures;
    for (int r = 0; r < nRounds; ++r) {
        // A transport per round, installed for the session's requests and cleared before it goes
        // out of scope at the end of the round.
        CCurlTransport transport(bKeep);
        SetSessionTransport(&transport);
        const auto started = Clock::now();
        for (int i = 0; i < nExchanges; ++i) {
            std::string strReply;
            // A failed exchange is reported but its time still counts in the round.
            if (!GetMySyncFolder(strReply)) std::fprintf(stderr, "exchange failed\n");
        }
        figures.push_back(Milliseconds(Clock::now() - started) / nExchanges);
        SetSessionTransport(nullptr);
    }
    std::sort(figures.begin(), figures.end());
    // The middle of the sorted rounds: with 7 rounds, the fourth fastest.
    return figures[figures.size() / 2];
}

// One pass as the sync worker runs it: new manager, sign-in from the record, listing.
double QuietPass(bool bKeep, CFakeTokener& tokener, int nPasses) {
    CCurlTransport transport(bKeep);
    SetSessionTransport(&transport);
    const auto started = Clock::now();
    for (int i = 0; i < nPasses; ++i) {
        // Each pass makes a manager of its own and signs in again, all on the one transport made
        // above.
        Harbor::IVaultIOlayout* pManager = Harbor::GetIOManager();
        pManager->SetTokener(&tokener);
        if (pManager->SignIn(u"alice", u"secret") != 0 || pManager->ListEntries(0, 0) != 0) {
            std::fprintf(stderr, "pass failed\n");
        }
        Harbor::ReleaseIOManager(pManager);
    }
    SetSessionTransport(nullptr);
    // The mean over all passes, making and releasing the manager included.
    return Milliseconds(Clock::now() - started) / nPasses;
}

}  // namespace

int main() {
    QuilloryCloud::Options options;
    options.logBodies = false;
    QuilloryCloud::Loopback cloud(options);
    // Without a running emulator nothing is measured and the exit code is 1.
    if (!cloud.Started()) {
        std::fprintf(stderr, "%s\n", cloud.Error().c_str());
        return 1;
    }
    // The same credentials that every sign-in below uses.
    cloud->AddAccount("alice", "secret");
    cloud->AddSyntheticFiles("alice", 50, 1000);

    CFakeTokener tokener;
    Harbor::IVaultIOlayout* pManager = Harbor::GetIOManager();
    pManager->SetTokener(&tokener);
    // Signed in once before the exchange figures; a failure ends the run before any figure is
    // printed.
    if (pManager->SignIn(u"alice", u"secret") != 0) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    // Each call runs 7 rounds of 100 exchanges; the new-connection figure comes first.
    std::printf("exchange, new connection each:   %6.2f ms (median of 7 rounds of 100)\n",
                PerExchange(false, 7, 100));
    std::printf("exchange, kept connection:       %6.2f ms (median of 7 rounds of 100)\n",
                PerExchange(true, 7, 100));
    // Released before the quiet passes, which make and release their own managers.
    Harbor::ReleaseIOManager(pManager);

    std::printf("quiet pass (3 exchanges), new connection each: %6.2f ms (mean of 30)\n",
                QuietPass(false, tokener, 30));
    std::printf("quiet pass (3 exchanges), kept connections:    %6.2f ms (mean of 30)\n",
                QuietPass(true, tokener, 30));
    return 0;
}
