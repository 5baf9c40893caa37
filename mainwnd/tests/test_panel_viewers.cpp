// The item panel opens its captures in their viewers: one viewer at a time,
// the pad beside it, and a viewer that closes when its capture is deleted,
// by the pad or by a removal report, matched on the whole 64-bit id. A
// recording plays under its tag, and a new title goes back as its tag.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/preview_dlg.h"
#include "viewers/image_preview.h"
#include "viewers/menu_pad.h"
#include "viewers/more_menu_pad.h"
#include "viewers/rec_player.h"
#include "viewers/text_preview.h"
#include <uikit/item_kind.h>

#include "fake_media_engine.h"
#include "support/fake_data_set.h"

using tidewell::test::FakeDataSet;

namespace {

// Both ids share the lower 32 bits, 0x00000005, and differ only in the upper half, 0x70000000
// against 0, so a match on the lower half alone would confuse them.
constexpr std::int64_t kHighId = 0x7000000000000005;
constexpr std::int64_t kLowId = 0x0000000000000005;  // the same lower half

// Same panel setup as the pads tests, fixed in narrow mode, with a fake media engine whose shared
// state records the player's calls, its playing flag and its path.
class PanelViewersTest : public testing::Test {
protected:
    // engine is declared before main and panel, so it exists when the factory is made from it; the
    // {} argument is value-initialised.
    PanelViewersTest()
        : engine(std::make_shared<FakeMediaEngineState>()),
          main(nullptr, Qt::FramelessWindowHint),
          panel(new CPreviewDlg(
              &main, &dataSet, [this] { ++syncRequests; }, thumbnails.path(), {},
              FakeMediaEngineFactory(engine))) {
        main.setGeometry(1654, 38, 266, 1000);
        panel->setGeometry(35, 33, 196, 960);
        panel->SetMode(false);
    }
    // Closes the file before inserting, so all the bytes are written when the panel or the viewer
    // reads them.
    void AddText(const QString& name, const QByteArray& text, std::int64_t id) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        panel->InsertItem(path, kKindText, id, 0, -1, true);
    }
    // Saves a real 120 by 80 picture, its format taken from the file suffix, so the image viewer
    // has something to decode.
    void AddPicture(const QString& name, std::int64_t id) {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(picture.save(path));
        panel->InsertItem(path, kKindImage, id, 0, -1, true);
    }
    // The bytes are not real audio; the tests check only what the fake engine records, such as the
    // open of this path.
    void AddRecording(const QString& name, std::int64_t id, int position = -1) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ID3 not really");
        file.close();
        panel->InsertItem(path, kKindRecording, id, 0, position, true);
    }
    // Replaces the whole title through key events, as typing would, so the edit's own change
    // handling runs.
    void Retitle(const QString& title) {
        COwnEdit& edit = panel->Coordinator().RecPlayer().TitleEdit();
        edit.selectAll();
        edit.del();
        QTest::keyClicks(&edit, title);
    }
    void Render() {
        QImage target(main.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter dc(&target);
        panel->RenderInto(dc, panel->x(), panel->y());
    }
    // Renders first so the cell origin matches the list as it stands.
    void DoubleClick(int index) {
        Render();
        QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier,
                           panel->Layout().CellOrigin(index) + QPoint(90, 60));
    }

    QTemporaryDir folder;
    QTemporaryDir thumbnails;
    FakeDataSet dataSet;
    int syncRequests = 0;
    std::shared_ptr<FakeMediaEngineState> engine;
    QWidget main;
    CPreviewDlg* panel;
};

TEST_F(PanelViewersTest, EachKindOpensInItsViewerOneAtATimeWithThePadBesideIt) {
    AddText("note.txt", "hello", 1);
    AddPicture("pic.png", 2);

    DoubleClick(0);
    ASSERT_TRUE(panel->Coordinator().TextViewer().isVisible());
    EXPECT_EQ(panel->Coordinator().TextViewer().Text(), QStringLiteral("hello"));
    EXPECT_EQ(panel->Coordinator().TextViewer().ItemId(), 1);
    EXPECT_TRUE(panel->Coordinator().SinglePad().isVisible());
    EXPECT_FALSE(panel->Coordinator().SinglePad().IsFromPanel());
    EXPECT_EQ(panel->Coordinator().SinglePad().m_nItemId, 1);

    // Opening the picture hides the text viewer, and the pad moves on to id 2.
    DoubleClick(1);
    EXPECT_FALSE(panel->Coordinator().TextViewer().isVisible());
    ASSERT_TRUE(panel->Coordinator().ImageViewer().isVisible());
    EXPECT_EQ(panel->Coordinator().ImageViewer().ItemId(), 2);
    EXPECT_EQ(panel->Coordinator().ImageViewer().Picture().size(), QSize(120, 80));
    EXPECT_EQ(panel->Coordinator().SinglePad().m_nItemId, 2);
}

// The path and id 3 are first used by a text item that a rendering removes, then come back as an
// image whose bytes are no picture: double-clicking it shows neither viewer nor pad.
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
    EXPECT_FALSE(panel->Coordinator().ImageViewer().isVisible());
    EXPECT_FALSE(panel->Coordinator().SinglePad().isVisible());
}

TEST_F(PanelViewersTest, DeletingTheShownCaptureClosesItsViewerAndOnlyThat) {
    AddText("low.txt", "low", kLowId);
    AddText("high.txt", "high", kHighId);
    // Index 1 is the kHighId capture.
    DoubleClick(1);
    ASSERT_TRUE(panel->Coordinator().TextViewer().isVisible());

    // An id equal in its lower half only leaves the viewer open.
    panel->MarkItemForRemoval(0, true);
    EXPECT_TRUE(panel->Coordinator().TextViewer().isVisible());

    // The pad beside the viewer deletes the shown capture: the viewer goes.
    panel->Coordinator().SinglePad().OnDelete();
    EXPECT_FALSE(panel->Coordinator().TextViewer().isVisible());
    EXPECT_FALSE(panel->Coordinator().SinglePad().isVisible());
    Render();
    EXPECT_EQ(panel->Items().Count(), 0);
    // Both marked items go at this rendering, and the low id is recorded first.
    EXPECT_EQ(dataSet.Removed(), (std::vector<std::int64_t>{kLowId, kHighId}));
}

TEST_F(PanelViewersTest, ARemovalReportClosesThePictureViewerShowingIt) {
    AddPicture("a.png", 7);
    AddPicture("b.png", 8);
    DoubleClick(1);
    ASSERT_TRUE(panel->Coordinator().ImageViewer().isVisible());
    // What the sync client does with a removal report.
    panel->MarkItemForRemoval(panel->FindItem(8), true);
    EXPECT_FALSE(panel->Coordinator().ImageViewer().isVisible());
    // Hiding is not all: the viewer also drops the picture it held.
    EXPECT_TRUE(panel->Coordinator().ImageViewer().Picture().isNull());
}

TEST_F(PanelViewersTest, ARecordingPlaysUnderItsTagWithTheListPadAndANewTitleBecomesItsTag) {
    // The tag is stored before the insert, so the player's title shows it on opening.
    dataSet.SetFileTag(kHighId, u"Groceries");
    AddRecording("memo.m4a", kHighId);
    DoubleClick(0);
    CRecPlayer& player = panel->Coordinator().RecPlayer();
    ASSERT_TRUE(player.isVisible());
    EXPECT_EQ(player.TitleEdit().text(), QStringLiteral("Groceries"));
    EXPECT_EQ(engine->calls, (QStringList{"open " + folder.filePath("memo.m4a"), "play"}));
    // A recording's pad is the list pad, beside the main window.
    EXPECT_TRUE(panel->Coordinator().ListPad().isVisible());
    EXPECT_FALSE(panel->Coordinator().ListPad().IsFromPanel());
    EXPECT_EQ(panel->Coordinator().ListPad().Items(), std::vector<int>{0});
    EXPECT_FALSE(panel->Coordinator().SinglePad().isVisible());
    // While the list pad stands beside the player, ListPadRect is its frame geometry.
    EXPECT_EQ(panel->Coordinator().ListPadRect(), panel->Coordinator().ListPad().frameGeometry());

    Retitle(QStringLiteral("Shopping"));
    player.Close();
    EXPECT_FALSE(player.isVisible());
    EXPECT_FALSE(panel->Coordinator().ListPad().isVisible());
    EXPECT_EQ(dataSet.Tags().back(), std::make_pair(kHighId, std::u16string(u"Shopping")));
    // A changed title is stored under the whole id when the player closes, with one sync request
    // for it.
    EXPECT_EQ(syncRequests, 1);

    // Reopened, it shows the stored title; closing unchanged stores nothing.
    DoubleClick(0);
    EXPECT_EQ(player.TitleEdit().text(), QStringLiteral("Shopping"));
    const size_t tags = dataSet.Tags().size();
    player.Close();
    EXPECT_EQ(dataSet.Tags().size(), tags);
    EXPECT_EQ(syncRequests, 1);
}

TEST_F(PanelViewersTest, ATitleGoesToItsRecordingAfterAReportMovedIt) {
    AddRecording("memo.mp3", kHighId);
    DoubleClick(0);
    ASSERT_TRUE(panel->Coordinator().RecPlayer().isVisible());
    // Two reports put new captures at the top meanwhile.
    panel->InsertItem("/nowhere/a.txt", kKindText, kLowId, 0, 0, true);
    panel->InsertItem("/nowhere/b.txt", kKindText, 9, 0, 0, true);
    ASSERT_EQ(panel->FindItem(kHighId), 2);
    Retitle(QStringLiteral("moved"));
    panel->Coordinator().RecPlayer().Close();
    ASSERT_EQ(dataSet.Tags().size(), 1u);
    EXPECT_EQ(dataSet.Tags()[0], std::make_pair(kHighId, std::u16string(u"moved")));
}

TEST_F(PanelViewersTest, OpeningAnotherCaptureClosesThePlayer) {
    AddRecording("memo.mp3", 1);
    AddText("note.txt", "hello", 2);
    DoubleClick(0);
    ASSERT_TRUE(panel->Coordinator().RecPlayer().isVisible());
    // Cleared so that only the calls caused by opening the text are compared: stop, then close.
    engine->calls.clear();
    DoubleClick(1);
    EXPECT_FALSE(panel->Coordinator().RecPlayer().isVisible());
    EXPECT_EQ(engine->calls, (QStringList{"stop", "close"}));
    EXPECT_TRUE(panel->Coordinator().TextViewer().isVisible());
    EXPECT_TRUE(panel->Coordinator().SinglePad().isVisible());
    EXPECT_FALSE(panel->Coordinator().ListPad().isVisible());
}

TEST_F(PanelViewersTest, DeletingTheRecordingStopsItAlsoAfterEscapeAndStoresNoTitle) {
    AddRecording("low.mp3", kLowId);
    AddRecording("high.mp3", kHighId);
    DoubleClick(1);
    CRecPlayer& player = panel->Coordinator().RecPlayer();
    ASSERT_TRUE(player.isVisible());
    QTest::keyClick(&player.TitleEdit(), Qt::Key_Escape);
    ASSERT_FALSE(player.isVisible());
    EXPECT_TRUE(engine->bPlaying) << "Escape leaves the recording playing";

    // Only the whole id closes it.
    panel->MarkItemForRemoval(0, true);
    EXPECT_TRUE(player.HasMedia());
    EXPECT_TRUE(engine->bPlaying);
    // The rendering removes kLowId, so the recording moves up to index 0.
    Render();

    // Reopened with a new title not yet stored, then deleted through its pad.
    DoubleClick(0);
    ASSERT_EQ(player.ItemId(), kHighId);
    Retitle(QStringLiteral("never stored"));
    // Deleting through the list pad closes the player, releases and stops the media, clears its
    // path and drops the unsaved title, so no tag is stored.
    panel->Coordinator().ListPad().OnDelete();
    EXPECT_FALSE(player.isVisible());
    EXPECT_FALSE(player.HasMedia());
    EXPECT_FALSE(engine->bPlaying);
    EXPECT_TRUE(engine->strPath.isEmpty());
    EXPECT_TRUE(dataSet.Tags().empty());
    Render();
    EXPECT_EQ(panel->Items().Count(), 0);
}

// Each case pairs a file's bytes with the text that both the card and the viewer must show.
TEST_F(PanelViewersTest, ATextCardAndItsViewerShowTheSameText) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"zero byte", QByteArray("ab\0cd", 5), QStringLiteral("ab")},
        {"ends inside a character", QByteArray("caf\xC3"), QStringLiteral(u"caf\uFFFD")},
        {"legacy code page", QByteArray("\xC4\xE3 ok"), QStringLiteral(u"\uFFFD\uFFFD ok")},
    };
    // The text ends at the zero byte; a UTF-8 sequence cut off at the end, and bytes that are not
    // valid UTF-8, each become U+FFFD. The ids run 101, 102, 103 by pre-increment.
    std::int64_t id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddText(QString::fromLatin1(c.name) + ".txt", c.bytes, ++id);
        const int index = panel->FindItem(id);
        // Opened directly by index, then closed at the end of each case so the next one opens
        // afresh.
        panel->Coordinator().OpenItem(index);
        ASSERT_TRUE(panel->Coordinator().TextViewer().isVisible());
        EXPECT_EQ(panel->Coordinator().TextViewer().Text(), c.text);
        // The card's cell text must match the viewer's exactly, replacement characters included.
        EXPECT_EQ(panel->Items().Item(index)->m_pCell->Text(), c.text);
        panel->Coordinator().TextViewer().Close();
    }
}

}  // namespace
