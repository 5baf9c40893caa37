// The shell against quillory-cloud over real TLS: the login check, a start-up
// that stays off the network, and a worker that ends at once whatever it waits on.
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "shell/quillory_app.h"
#include "shell/sync_worker.h"
#include "shell/tidewell_client.h"
#include <cloud_emulator/loopback.h>

#include "support/test_app_env.h"

namespace {

constexpr const char* kUser = "ann@quillory.example";
constexpr const char* kPassword = "right-password";

// Each test gets a fresh temporary folder and its own loopback service, holding one account with
// three 1000-byte captures filled with 'a', 'b' and 'c'.
class ShellCloud : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loopback.Started()) << loopback.Error();
        cloud.AddAccount(kUser, kPassword);
        for (int i = 0; i < 3; ++i)
            cloud.AddFile(kUser,
                          {"capture" + std::to_string(i) + ".txt", std::string(1000, 'a' + i), ""});
    }

    // Both folders the app is given are the temporary one, so the profile and the account folders
    // end up under Root().
    QuilloryAppEnv Env() { return TestAppEnv(temp.path(), temp.path(), QuilloryAppEnv::System()); }
    QString Root() const { return temp.path() + "/docs/Quillory"; }

    // Runs a worker over the account's data set until `hang` holds a request,
    // then stops it; returns how long the stop took.
    qint64 StopWhileHanging(const std::string& pathPrefix) {
        QuilloryCloud::Fault hang;
        hang.kind = QuilloryCloud::FaultKind::Delay;
        hang.pathPrefix = pathPrefix;
        // Eight seconds is four times the two-second bound the caller checks, so a stop that waits
        // for the delayed reply fails the test.
        hang.delayMs = 8000;
        const int fault = cloud.AddFault(hang);
        QDir().mkpath(Root() + "/ann");
        ISyncDataSet* set = GetSyncDataSet((Root() + "/ann").toStdU16String().c_str());
        CTidewellClient client(set);
        auto worker =
            std::make_unique<CSyncWorker>(set, &client, u"ann@quillory.example", u"right-password");
        EXPECT_TRUE(worker->Start(nullptr));
        worker->RequestSync();
        QElapsedTimer waited;
        waited.start();
        while (cloud.FaultHits(fault) == 0 && waited.elapsed() < 20000) QThread::msleep(5);
        EXPECT_EQ(cloud.FaultHits(fault), 1) << pathPrefix;
        QThread::msleep(100);  // well inside the exchange
        QElapsedTimer stop;
        stop.start();
        // Destroying the worker is what the timing measures. The client was declared earlier, so
        // it outlives the worker, and the data set is released only after both are gone.
        worker.reset();
        const qint64 elapsed = stop.elapsed();
        set->Release();
        return elapsed;
    }

    QTemporaryDir temp;
    QuilloryCloud::Loopback loopback;
    QuilloryCloud::Emulator& cloud = loopback.Service();
};

TEST_F(ShellCloud, TheLoginCheckSignsInAndRemembersOnlyAnAcceptedAccount) {
    int refused = -1, accepted = -1;
    auto env = Env();
    // Stands in for the login window: the wrong password must be answered 1 and leave no profile
    // file, then the right one is answered 0, and the window reports success only in that case.
    env.createLoginFrm = [&](const char16_t*, const char16_t*, IKeyloft* keyloft) {
        refused = keyloft->OnLogin(u"ann@quillory.example", u"wrong");
        EXPECT_FALSE(QFile::exists(Root() + "/Userprofile.cfg"));
        accepted = keyloft->OnLogin(u"ann@quillory.example", u"right-password");
        return accepted == 0 ? 1 : 0;
    };
    bool mainWindow = false;
    env.runMainWindow = [&](CQuilloryApp&) { mainWindow = true; };
    CQuilloryApp app(std::move(env));
    app.InitInstance();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(mainWindow);
    EXPECT_EQ(CAccountProfile(Root()).Read(),
              (AccountCredentials{u"ann@quillory.example", u"right-password"}));
    EXPECT_TRUE(QDir(Root() + "/ann@quillory.example").exists());
    EXPECT_FALSE(cloud.Requests("/member/acquiretoken/").empty());
}

TEST_F(ShellCloud, StartUpWithAProfileStaysOffTheNetworkUntilTheFirstPass) {
    QDir().mkpath(Root());
    ASSERT_TRUE(CAccountProfile(Root()).Write({u"ann@quillory.example", u"right-password"}));
    auto env = Env();
    // Starts at 99, so the check fails if the main window never runs.
    std::size_t requestsAtMainWindow = 99;
    env.runMainWindow = [&](CQuilloryApp& app) {
        requestsAtMainWindow = cloud.Requests().size();
        app.Worker()->Start(nullptr);
        app.Worker()->RequestSync();
        QElapsedTimer waited;
        waited.start();
        while (app.Worker()->PassCount() == 0 && waited.elapsed() < 20000) QThread::msleep(5);
    };
    CQuilloryApp app(std::move(env));
    app.InitInstance();
    EXPECT_EQ(requestsAtMainWindow, 0u);
    EXPECT_EQ(QDir(Root() + "/ann@quillory.example/Data").entryList(QDir::Files).size(), 3);
}

TEST_F(ShellCloud, ClosingEndsTheWorkerWithinTwoSecondsWhateverItWaitsOn) {
    // One prefix for each stage of a pass: gateway, token, browse and download. A fresh fault
    // holds each one in turn after ClearFaults.
    for (const char* path : {"/member/requestservicegateway/", "/member/acquiretoken/",
                             "/folder/browse/", "/webrelay/directdownload/"}) {
        cloud.ClearFaults();
        QDir(Root()).removeRecursively();  // the token record too: every run signs in afresh
        EXPECT_LT(StopWhileHanging(path), 2000) << path;
    }
}

}  // namespace
