// The item panel opens its captures in their viewers: one viewer at a time,
// the pad beside it, and a viewer that closes when its capture is deleted,
// by the pad or by a removal report, matched on the whole 64-bit id.
#include <gtest/gtest.h>

#include "fake_data_set.h"
#include "image_preview.h"
#include "menu_pad.h"
#include "preview_dlg.h"
#include "text_preview.h"

#include <shell/item_kind.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using mainwnd::test::FakeDataSet;

namespace {

constexpr std::int64_t kHighId = 0x7000000000000005;
constexpr std::int64_t kLowId = 0x0000000000000005;  // the same lower half

class PanelViewersTest : public testing::Test {
 protected:
  PanelViewersTest()
      : main(nullptr, Qt::FramelessWindowHint),
        panel(new CPreviewDlg(&main, &dataSet, [] {}, thumbnails.path())) {
    main.setGeometry(1654, 38, 266, 1000);
    panel->setGeometry(35, 33, 196, 960);
    panel->SetMode(false);
  }
  void AddText(const QString& name, const QByteArray& text, std::int64_t id) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    panel->InsertItem(path, kKindText, id, 0, -1, true);
  }
  void AddPicture(const QString& name, std::int64_t id) {
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(picture.save(path));
    panel->InsertItem(path, kKindImage, id, 0, -1, true);
  }
  void Render() {
    QImage target(main.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&target);
    panel->RenderInto(dc, panel->x(), panel->y());
  }
  void DoubleClick(int index) {
    Render();
    QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier,
                       panel->Layout().CellOrigin(index) + QPoint(90, 60));
  }

  QTemporaryDir folder;
  QTemporaryDir thumbnails;
  FakeDataSet dataSet;
  QWidget main;
  CPreviewDlg* panel;
};

TEST_F(PanelViewersTest, EachKindOpensInItsViewerOneAtATimeWithThePadBesideIt) {
  AddText("note.txt", "hello", 1);
  AddPicture("pic.png", 2);

  DoubleClick(0);
  ASSERT_TRUE(panel->TextViewer().isVisible());
  EXPECT_EQ(panel->TextViewer().Text(), QStringLiteral("hello"));
  EXPECT_EQ(panel->TextViewer().ItemId(), 1);
  EXPECT_TRUE(panel->SinglePad().isVisible());
  EXPECT_FALSE(panel->SinglePad().IsFromPanel());
  EXPECT_EQ(panel->SinglePad().m_nItemId, 1);

  DoubleClick(1);
  EXPECT_FALSE(panel->TextViewer().isVisible());
  ASSERT_TRUE(panel->ImageViewer().isVisible());
  EXPECT_EQ(panel->ImageViewer().ItemId(), 2);
  EXPECT_EQ(panel->ImageViewer().Picture().size(), QSize(120, 80));
  EXPECT_EQ(panel->SinglePad().m_nItemId, 2);
}

TEST_F(PanelViewersTest, APictureThatCannotBeDecodedOpensNothing) {
  AddText("fake.jpg", "not a picture", 3);
  panel->MarkItemForRemoval(0, false);
  Render();
  const QString path = folder.filePath("fake.jpg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  panel->InsertItem(path, kKindImage, 3, 0, -1, true);
  DoubleClick(0);
  EXPECT_FALSE(panel->ImageViewer().isVisible());
  EXPECT_FALSE(panel->SinglePad().isVisible());
}

TEST_F(PanelViewersTest, DeletingTheShownCaptureClosesItsViewerAndOnlyThat) {
  AddText("low.txt", "low", kLowId);
  AddText("high.txt", "high", kHighId);
  DoubleClick(1);
  ASSERT_TRUE(panel->TextViewer().isVisible());

  // An id equal in its lower half only leaves the viewer open.
  panel->MarkItemForRemoval(0, true);
  EXPECT_TRUE(panel->TextViewer().isVisible());

  // The pad beside the viewer deletes the shown capture: the viewer goes.
  panel->SinglePad().OnDelete();
  EXPECT_FALSE(panel->TextViewer().isVisible());
  EXPECT_FALSE(panel->SinglePad().isVisible());
  Render();
  EXPECT_EQ(panel->ItemCount(), 0);
  EXPECT_EQ(dataSet.Removed(), (std::vector<std::int64_t>{kLowId, kHighId}));
}

TEST_F(PanelViewersTest, ARemovalReportClosesThePictureViewerShowingIt) {
  AddPicture("a.png", 7);
  AddPicture("b.png", 8);
  DoubleClick(1);
  ASSERT_TRUE(panel->ImageViewer().isVisible());
  // What the sync client does with a removal report.
  panel->MarkItemForRemoval(panel->FindItem(8), true);
  EXPECT_FALSE(panel->ImageViewer().isVisible());
  EXPECT_TRUE(panel->ImageViewer().Picture().isNull());
}

}  // namespace
