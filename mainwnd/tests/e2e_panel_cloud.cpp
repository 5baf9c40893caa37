// Against quillory-cloud over real TLS: a capture deleted through its pad is
// gone locally at once and removed remotely by the next pass with one
// request; a title typed in the audio player becomes the recording's tag
// at the next pass with one attribute update.
#include <gtest/gtest.h>

#include "fake_media_engine.h"
#include "menu_pad.h"
#include "preview_dlg.h"
#include "rec_player.h"

#include <cloud_emulator/emulator.h>
#include <tidewell/tidewell.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

constexpr const char* kUser = "ann@quillory.example";

struct QuietClient final : ITidewellClient {
  int OnFileAdded(std::int64_t, const char16_t*, std::int64_t) override { return 1; }
  int Reserved1(std::int64_t, const char16_t*, std::int64_t) override { return 1; }
  int OnFileRemoved(std::int64_t) override { return 1; }
  int OnFileReady(std::int64_t, const char16_t*, std::int64_t) override { return 1; }
  int IsStopRequested() override { return 0; }
  int Release() override { return 1; }
};

TEST(PanelCloud, ACaptureDeletedThroughItsPadIsGoneLocallyAndRemovedByTheNextPass) {
  QTemporaryDir temp;
  QuilloryCloud::Emulator cloud;
  QuilloryCloud::Options options;
  options.caOutPath = (temp.path() + "/ca.pem").toStdString();
  ASSERT_TRUE(cloud.Start(options)) << cloud.LastError();
  cloud.AddAccount(kUser, "secret");
  cloud.AddFile(kUser, {"keep.txt", "kept", ""});
  const std::int64_t goneId = cloud.AddFile(kUser, {"gone.txt", "deleted", ""});
  setenv("QUILLORY_CONNECT_TO", cloud.ConnectTo().c_str(), 1);
  setenv("QUILLORY_CA_FILE", options.caOutPath.c_str(), 1);

  const QString account = temp.path() + "/account";
  QDir().mkpath(account);
  ISyncDataSet* set = GetSyncDataSet(account.toStdU16String().c_str());
  ASSERT_NE(set, nullptr);
  QuietClient client;
  ASSERT_EQ(set->AttachIOManager(), 1);
  ASSERT_EQ(set->SignIn(u"ann@quillory.example", u"secret"), 1);
  ASSERT_EQ(set->Synchronize(&client), 1);

  int syncRequests = 0;
  {
    QWidget main(nullptr, Qt::FramelessWindowHint);
    main.setGeometry(1654, 38, 266, 1000);
    auto* panel = new CPreviewDlg(&main, set, [&] { ++syncRequests; }, temp.path() + "/thumbs");
    panel->setGeometry(35, 33, 196, 960);
    panel->LoadItems(set);
    const int index = panel->FindItem(goneId);
    ASSERT_GE(index, 0);
    const QString local = panel->ItemPath(index);
    ASSERT_TRUE(QFile::exists(local)) << local.toStdString();

    QImage frame(main.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&frame);
    panel->RenderInto(dc, panel->x(), panel->y());
    QTest::mouseClick(panel, Qt::RightButton, Qt::NoModifier,
                      panel->Layout().CellOrigin(index) + QPoint(90, 60));
    ASSERT_TRUE(panel->SinglePad().isVisible());
    cloud.ClearRequests();
    panel->SinglePad().OnDelete();
    panel->RenderInto(dc, panel->x(), panel->y());
    EXPECT_FALSE(QFile::exists(local));
    EXPECT_EQ(panel->FindItem(goneId), -1);
  }
  EXPECT_EQ(syncRequests, 1);
  EXPECT_TRUE(cloud.Requests().empty()) << "the deletion itself stays off the network";

  ASSERT_EQ(set->Synchronize(&client), 1);
  EXPECT_EQ(cloud.Requests("/file/remove/").size(), 1u);
  EXPECT_FALSE(cloud.FindEntry(kUser, goneId).has_value());
  EXPECT_TRUE(cloud.FindProductFile(kUser, "keep.txt").has_value());
  set->DetachIOManager();
  set->Release();
}

TEST(PanelCloud, ATitleTypedInThePlayerIsTheRecordingsTagAfterTheNextPass) {
  QTemporaryDir temp;
  QuilloryCloud::Emulator cloud;
  QuilloryCloud::Options options;
  options.caOutPath = (temp.path() + "/ca.pem").toStdString();
  ASSERT_TRUE(cloud.Start(options)) << cloud.LastError();
  cloud.AddAccount(kUser, "secret");
  const std::int64_t memoId = cloud.AddFile(kUser, {"memo.mp3", "not really audio", ""});
  cloud.AddFile(kUser, {"other.m4a", "left alone", ""});
  setenv("QUILLORY_CONNECT_TO", cloud.ConnectTo().c_str(), 1);
  setenv("QUILLORY_CA_FILE", options.caOutPath.c_str(), 1);

  const QString account = temp.path() + "/account";
  QDir().mkpath(account);
  ISyncDataSet* set = GetSyncDataSet(account.toStdU16String().c_str());
  ASSERT_NE(set, nullptr);
  QuietClient client;
  ASSERT_EQ(set->AttachIOManager(), 1);
  ASSERT_EQ(set->SignIn(u"ann@quillory.example", u"secret"), 1);
  ASSERT_EQ(set->Synchronize(&client), 1);

  int syncRequests = 0;
  const QString title = QStringLiteral("Dentist on Friday 牙医");
  {
    QWidget main(nullptr, Qt::FramelessWindowHint);
    main.setGeometry(1654, 38, 266, 1000);
    auto engine = std::make_shared<FakeMediaEngineState>();
    auto* panel = new CPreviewDlg(&main, set, [&] { ++syncRequests; }, temp.path() + "/thumbs", {},
                                  FakeMediaEngineFactory(engine));
    panel->setGeometry(35, 33, 196, 960);
    panel->LoadItems(set);
    const int index = panel->FindItem(memoId);
    ASSERT_GE(index, 0);

    QImage frame(main.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&frame);
    panel->RenderInto(dc, panel->x(), panel->y());
    QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier,
                       panel->Layout().CellOrigin(index) + QPoint(90, 60));
    CRecPlayer& player = panel->RecPlayer();
    ASSERT_TRUE(player.isVisible());
    EXPECT_EQ(player.TitleEdit().text(), QStringLiteral("memo.mp3")) << "no tag yet: the file name";
    player.TitleEdit().selectAll();
    player.TitleEdit().del();
    QTest::keyClicks(&player.TitleEdit(), QStringLiteral("Dentist on Friday "));
    player.TitleEdit().insert(QStringLiteral("牙医"));  // typed through an input method
    ASSERT_EQ(player.TitleEdit().text(), title);
    cloud.ClearRequests();
    player.Close();
  }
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
  set->DetachIOManager();
  set->Release();
}

}  // namespace
