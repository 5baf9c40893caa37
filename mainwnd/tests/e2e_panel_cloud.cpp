// Against quillory-cloud over real TLS: a capture deleted through its pad is
// gone locally at once and removed remotely by the next pass with one
// request; a title typed in the audio player becomes the recording's tag
// at the next pass with one attribute update.
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/preview_dlg.h"
#include "viewers/menu_pad.h"
#include "viewers/rec_player.h"
#include <cloud_emulator/loopback.h>
#include <tidewell/tidewell.h>

#include "fake_media_engine.h"
#include "support/fake_client.h"

namespace {

constexpr const char* kUser = "ann@quillory.example";

// quillory-cloud with one account, a data set signed in to it, and the
// panel in a narrow main window; the captures are added before Connect().
class PanelCloud : public testing::Test {
protected:
    PanelCloud() : engine(std::make_shared<FakeMediaEngineState>()) {}
    ~PanelCloud() override {
        delete panel;
        if (set != nullptr) {
            set->DetachIOManager();
            set->Release();
        }
    }
    void SetUp() override {
        ASSERT_TRUE(loopback.Started()) << loopback.Error();
        cloud.AddAccount(kUser, "secret");
    }
    // Signs in, brings the captures down with a first pass and lists them.
    void Connect() {
        const QString account = temp.path() + "/account";
        QDir().mkpath(account);
        set = GetSyncDataSet(account.toStdU16String().c_str());
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->AttachIOManager(), 1);
        ASSERT_EQ(set->SignIn(u"ann@quillory.example", u"secret"), 1);
        ASSERT_EQ(set->Synchronize(&client), 1);
        main.setGeometry(1654, 38, 266, 1000);
        panel = new CPreviewDlg(
            &main, set, [this] { ++syncRequests; }, temp.path() + "/thumbs", {},
            FakeMediaEngineFactory(engine));
        panel->setGeometry(35, 33, 196, 960);
        panel->LoadItems(set);
        Render();
    }
    void Render() {
        QImage frame(main.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter dc(&frame);
        panel->RenderInto(dc, panel->x(), panel->y());
    }
    QPoint CellCentre(int index) const {
        return panel->Layout().CellOrigin(index) + QPoint(90, 60);
    }
    // Ends the program's side, as closing it does.
    void ClosePanel() {
        delete panel;
        panel = nullptr;
    }

    QTemporaryDir temp;
    QuilloryCloud::Loopback loopback;
    QuilloryCloud::Emulator& cloud = loopback.Service();
    tidewell::test::FakeClient client;
    ISyncDataSet* set = nullptr;
    int syncRequests = 0;
    std::shared_ptr<FakeMediaEngineState> engine;
    QWidget main{nullptr, Qt::FramelessWindowHint};
    CPreviewDlg* panel = nullptr;
};

TEST_F(PanelCloud, ACaptureDeletedThroughItsPadIsGoneLocallyAndRemovedByTheNextPass) {
    cloud.AddFile(kUser, {"keep.txt", "kept", ""});
    const std::int64_t goneId = cloud.AddFile(kUser, {"gone.txt", "deleted", ""});
    Connect();
    const int index = panel->FindItem(goneId);
    ASSERT_GE(index, 0);
    const QString local = panel->Items().ItemPath(index);
    ASSERT_TRUE(QFile::exists(local)) << local.toStdString();

    QTest::mouseClick(panel, Qt::RightButton, Qt::NoModifier, CellCentre(index));
    ASSERT_TRUE(panel->Coordinator().SinglePad().isVisible());
    cloud.ClearRequests();
    panel->Coordinator().SinglePad().OnDelete();
    Render();
    EXPECT_FALSE(QFile::exists(local));
    EXPECT_EQ(panel->FindItem(goneId), -1);
    ClosePanel();
    EXPECT_EQ(syncRequests, 1);
    EXPECT_TRUE(cloud.Requests().empty()) << "the deletion itself stays off the network";

    ASSERT_EQ(set->Synchronize(&client), 1);
    EXPECT_EQ(cloud.Requests("/file/remove/").size(), 1u);
    EXPECT_FALSE(cloud.FindEntry(kUser, goneId).has_value());
    EXPECT_TRUE(cloud.FindProductFile(kUser, "keep.txt").has_value());
}

TEST_F(PanelCloud, ATitleTypedInThePlayerIsTheRecordingsTagAfterTheNextPass) {
    const std::int64_t memoId = cloud.AddFile(kUser, {"memo.mp3", "not really audio", ""});
    cloud.AddFile(kUser, {"other.m4a", "left alone", ""});
    Connect();
    const int index = panel->FindItem(memoId);
    ASSERT_GE(index, 0);

    QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, CellCentre(index));
    CRecPlayer& player = panel->Coordinator().RecPlayer();
    ASSERT_TRUE(player.isVisible());
    EXPECT_EQ(player.TitleEdit().text(), QStringLiteral("memo.mp3")) << "no tag yet: the file name";
    const QString title = QStringLiteral("Dentist on Friday 牙医");
    player.TitleEdit().selectAll();
    player.TitleEdit().del();
    QTest::keyClicks(&player.TitleEdit(), QStringLiteral("Dentist on Friday "));
    player.TitleEdit().insert(QStringLiteral("牙医"));  // typed through an input method
    ASSERT_EQ(player.TitleEdit().text(), title);
    cloud.ClearRequests();
    player.Close();
    ClosePanel();
    EXPECT_EQ(syncRequests, 1);
    EXPECT_TRUE(cloud.Requests().empty()) << "the title itself stays off the network";

    ASSERT_EQ(set->Synchronize(&client), 1);
    EXPECT_EQ(cloud.Requests("/file/updateattribute/").size(), 1u);
    const auto memo = cloud.FindEntry(kUser, memoId);
    ASSERT_TRUE(memo.has_value());
    ASSERT_TRUE(memo->attribute.has_value());
    EXPECT_EQ(QuilloryCloud::Emulator::DecodeTag(*memo->attribute), title.toStdString());
    EXPECT_EQ(QString::fromStdU16String(set->GetFileTag(memoId)), title);

    // Stored once: the pass after that has nothing more to send.
    cloud.ClearRequests();
    ASSERT_EQ(set->Synchronize(&client), 1);
    EXPECT_TRUE(cloud.Requests("/file/updateattribute/").empty());
}

}  // namespace
