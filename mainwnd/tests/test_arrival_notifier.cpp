// What the desktop is told after a pass, against a notification server that records.
#include <filesystem>

#include <QDateTime>
#include <QImage>
#include <gtest/gtest.h>

#include "mainwnd/arrival_notifier.h"
#include <testing/temp_folder.h>
#include <tidewell/tidewell.h>
#include <uikit/ui_strings.h>

#include "arrived_files.h"

namespace {

using quillory::test::TempFolder;

// Records every notice and every close. When down, Notify returns 0. Otherwise it reuses a
// non-zero replace id or hands out the next id, so the first notice gets 41.
class RecordingServer : public INotificationServer {
public:
    struct Sent {
        std::uint32_t nReplacesId;
        Notice notice;
    };
    bool HasActions() override { return bActions; }
    std::uint32_t Notify(std::uint32_t nReplacesId, const Notice& notice) override {
        sent.push_back({nReplacesId, notice});
        if (!bUp) return 0;
        return nReplacesId != 0 ? nReplacesId : ++nLastId;
    }
    void Close(std::uint32_t nId) override { closed.push_back(nId); }

    bool bActions = true;
    bool bUp = true;
    // Starting at 40 makes the first issued id 41, the id the tests act on and close.
    std::uint32_t nLastId = 40;
    std::vector<Sent> sent;
    std::vector<std::uint32_t> closed;
};

// One fixed clock drives both the status and the notifier, so summaries can be checked against
// Time(kNow).
constexpr std::int64_t kNow = 1765000000;

// Builds a pass outcome with the given arrivals and failure kind. bFirstPass keeps its default
// unless a test sets it.
SyncPassOutcome Passed(std::vector<ArrivedCapture> arrived, int nKind = kTidewellNoFailure) {
    SyncPassOutcome outcome;
    outcome.nFailureKind = nKind;
    outcome.arrived = std::move(arrived);
    return outcome;
}

class ArrivalNotifierTest : public ::testing::Test {
protected:
    void SetUp() override { SelectUiStrings(kLangEnglish); }

    // The picture a test's picture capture holds.
    static QImage PictureImage() {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
    // A status left by a pass of that kind.
    CSyncStatus& StatusAfter(int nKind) {
        status.PassStarted();
        status.PassEnded(Passed({}, nKind));
        return status;
    }
    void Pass(std::vector<ArrivedCapture> arrived, bool bActive = false,
              int nKind = kTidewellNoFailure) {
        notifier.AfterPass(Passed(std::move(arrived), nKind), StatusAfter(nKind), bActive);
    }
    // Formats the time in local time as HH:mm, the form a same-day summary uses.
    static QString Time(std::int64_t secs) {
        return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("HH:mm"));
    }

    TempFolder folder;
    mainwnd::test::ArrivedFiles files{folder.data()};
    RecordingServer server;
    std::vector<std::pair<std::string, std::int64_t>> acted;
    CSyncStatus status{[] { return QDateTime::fromSecsSinceEpoch(kNow); }};
    // Each handler records its action name with the capture's file id. They are passed in the
    // order open, copy, show in folder.
    CArrivalNotifier notifier{
        server,
        {[this](const ArrivedCapture& c) { acted.emplace_back("open", c.nFileId); },
         [this](const ArrivedCapture& c) { acted.emplace_back("copy", c.nFileId); },
         [this](const ArrivedCapture& c) { acted.emplace_back("folder", c.nFileId); }},
        [] { return QDateTime::fromSecsSinceEpoch(kNow); }};
};

}  // namespace

TEST_F(ArrivalNotifierTest, OneCaptureTellsItsKindTimeAndContent) {
    // Lines are trimmed and blank ones dropped, and at most three are kept. This gives "Buy milk",
    // "and bread", "then call Ann", and "not this" is left out.
    Pass({files.Clip(7, "note.txt", "\n  Buy milk  \nand bread\n\nthen call Ann\nnot this\n",
                     kNow)});
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_EQ(server.sent[0].nReplacesId, 0u);
    EXPECT_EQ(server.sent[0].notice.strSummary, "New text clip, " + Time(kNow));
    EXPECT_EQ(server.sent[0].notice.strBody, "Buy milk\nand bread\nthen call Ann");
    EXPECT_TRUE(server.sent[0].notice.image.isNull());
    // Actions come in pairs of key and label. "default" is labelled Open, like "open".
    EXPECT_EQ(server.sent[0].notice.actions,
              (QStringList{"default", "Open", "open", "Open", "copy", "Copy", "show-in-folder",
                           "Show in folder"}));

    Pass({files.Picture(8, "photo.png", kNow - 60, PictureImage())});
    ASSERT_EQ(server.sent.size(), 2u);
    const Notice& picture = server.sent[1].notice;
    EXPECT_EQ(picture.strSummary, "New picture, " + Time(kNow - 60));
    EXPECT_EQ(picture.strBody, "photo.png");
    // The 400 × 200 picture keeps its 2:1 shape at 128 wide, which gives 128 × 64.
    EXPECT_EQ(picture.image.size(), QSize(128, 64));

    // Another day shows the date; a long clip is cut.
    Pass({files.Clip(9, "long.txt", std::string(500, 'x'), kNow - 3 * 86400)});
    const QString day =
        QDateTime::fromSecsSinceEpoch(kNow - 3 * 86400).toString(QStringLiteral("MM/dd HH:mm"));
    EXPECT_EQ(server.sent[2].notice.strSummary, "New text clip, " + day);
    EXPECT_EQ(server.sent[2].notice.strBody.size(), CArrivalNotifier::kExcerptChars);
    EXPECT_TRUE(server.sent[2].notice.strBody.endsWith(QChar(0x2026)));
}

TEST_F(ArrivalNotifierTest, SeveralCapturesAreOneNoticeOfTheNewest) {
    // The newest capture is b.png at kNow, so the body names it and the picture gives the notice
    // an image.
    Pass({files.Clip(1, "a.txt", "older", kNow - 100),
          files.Picture(2, "b.png", kNow, PictureImage()),
          files.Clip(3, "c.m4a", "sound", kNow - 50)});
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_EQ(server.sent[0].notice.strSummary, "3 new captures");
    EXPECT_EQ(server.sent[0].notice.strBody, "b.png");
    EXPECT_FALSE(server.sent[0].notice.image.isNull());
    // Its buttons act on the newest.
    notifier.OnAction(41, "copy");
    notifier.OnAction(41, "open");
    notifier.OnAction(41, "default");
    notifier.OnAction(41, "show-in-folder");
    notifier.OnAction(41, "something else");
    notifier.OnAction(99, "copy");  // not ours
    EXPECT_EQ(acted, (std::vector<std::pair<std::string, std::int64_t>>{
                         {"copy", 2}, {"open", 2}, {"open", 2}, {"folder", 2}}));
}

TEST_F(ArrivalNotifierTest, WhenNothingIsTold) {
    struct Case {
        const char* name;
        bool bFirst;
        bool bActive;
        bool bEmpty;
    };
    // Each case should keep the notifier silent: the account's first pass, an active window, or an
    // empty arrival list.
    for (const Case& c : {Case{"the account's first pass", true, false, false},
                          Case{"the window is active", false, true, false},
                          Case{"nothing arrived", false, false, true}}) {
        // Each case gets a fresh server and notifier, so nothing sent in one case is counted in
        // the next.
        RecordingServer quiet;
        CArrivalNotifier n(quiet, {});
        SyncPassOutcome outcome = Passed({});
        outcome.bFirstPass = c.bFirst;
        if (!c.bEmpty) outcome.arrived = {files.Clip(1, "a.txt", "hello", kNow)};
        n.AfterPass(outcome, StatusAfter(kTidewellNoFailure), c.bActive);
        EXPECT_TRUE(quiet.sent.empty()) << c.name;
    }
}

TEST_F(ArrivalNotifierTest, ALaterPassReplacesTheNoticeUntilItIsClosed) {
    Pass({files.Clip(1, "a.txt", "one", kNow)});
    Pass({files.Clip(2, "b.txt", "two", kNow)});
    ASSERT_EQ(server.sent.size(), 2u);
    // The second pass replaces notice 41. Once 41 is closed, the arrival id is 0, its actions are
    // ignored and the next pass sends a new notice.
    EXPECT_EQ(server.sent[1].nReplacesId, 41u);
    notifier.OnClosed(41);
    EXPECT_EQ(notifier.ArrivalId(), 0u);
    notifier.OnAction(41, "copy");  // gone: its buttons do nothing
    EXPECT_TRUE(acted.empty());
    Pass({files.Clip(3, "c.txt", "three", kNow)});
    EXPECT_EQ(server.sent[2].nReplacesId, 0u);
}

TEST_F(ArrivalNotifierTest, NoButtonsWhereTheServerShowsNoneAndNoServerIsNoFailure) {
    server.bActions = false;
    Pass({files.Clip(1, "a.txt", "one", kNow)});
    EXPECT_TRUE(server.sent.at(0).notice.actions.isEmpty());
    // A server that is down returns id 0. The notifier keeps 0 as the arrival id, and an action on
    // id 0 does nothing.
    server.bUp = false;
    Pass({files.Clip(2, "b.txt", "two", kNow)});
    EXPECT_EQ(notifier.ArrivalId(), 0u);
    notifier.OnAction(0, "copy");
    EXPECT_TRUE(acted.empty());
}

TEST_F(ArrivalNotifierTest, AFailureIsToldOnceAndClosedWhenItClears) {
    Pass({}, false, kTidewellCredentialsRefused);
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_EQ(server.sent[0].notice.strSummary, "Signed out");
    EXPECT_EQ(server.sent[0].notice.strBody, "Signed out — the service refused the password");
    // Repeating the same failure sends nothing new. kTidewellStopped sends nothing at all.
    Pass({}, false, kTidewellCredentialsRefused);  // each minute: not again
    Pass({}, false, kTidewellStopped);             // says nothing
    EXPECT_EQ(server.sent.size(), 1u);
    // Another failure the user must act on replaces it.
    Pass({}, false, kTidewellCertificateUntrusted);
    ASSERT_EQ(server.sent.size(), 2u);
    EXPECT_EQ(server.sent[1].nReplacesId, 41u);
    EXPECT_EQ(server.sent[1].notice.strSummary, "Certificate not trusted");
    // Offline says nothing about it; a completed pass clears it.
    Pass({}, false, kTidewellUnreachable);
    EXPECT_TRUE(server.closed.empty());
    Pass({}, false, kTidewellNoFailure);
    EXPECT_EQ(server.closed, std::vector<std::uint32_t>{41});
    EXPECT_EQ(notifier.FailureId(), 0u);
    // Begun while the window was active (the card showed it): not told later either.
    Pass({}, true, kTidewellDiskFull);
    Pass({}, false, kTidewellDiskFull);
    EXPECT_EQ(server.sent.size(), 2u);
}
