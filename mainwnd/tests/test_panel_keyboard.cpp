// The item panel driven by the keyboard: moving and scrolling in both
// modes, and Enter, Delete, Ctrl+C, Space, Ctrl+A and Escape reaching the
// same paths as a double-click and the pads; the focus ring; keys that are
// not the panel's going on to the window.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/preview_dlg.h"
#include "viewers/rec_player.h"
#include "viewers/text_preview.h"
#include <uikit/item_kind.h>

#include "fake_media_engine.h"
#include "support/fake_data_set.h"

using tidewell::test::FakeDataSet;

namespace {

class PanelKeyboardTest : public testing::Test {
protected:
    PanelKeyboardTest()
        : engine(std::make_shared<FakeMediaEngineState>()),
          main(nullptr, Qt::FramelessWindowHint),
          panel(new CPreviewDlg(
              &main, &dataSet, [] {}, thumbnails.path(), {}, FakeMediaEngineFactory(engine))) {}

    void SetMode(bool wide, int height = 960) {
        main.setGeometry(wide ? QRect(189, 38, 1536, height + 40)
                              : QRect(1654, 38, 266, height + 40));
        panel->setGeometry(wide ? QRect(9, 33, 1517, height) : QRect(35, 33, 196, height));
        panel->SetMode(wide);
    }
    // Items are added at the end; the file holds its own name.
    void Add(const QString& name, int kind, std::int64_t id) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        panel->InsertItem(path, kind, id, 0, -1, true);
    }
    void AddRecordings(int count) {
        for (int i = 0; i < count; ++i) Add(QString("r%1.m4a").arg(i), kKindRecording, 100 + i);
    }
    QImage Render() {
        QImage target(panel->size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter dc(&target);
        panel->RenderInto(dc, 0, 0);
        return target;
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(panel, static_cast<Qt::Key>(key), modifiers);
        Render();
    }
    // Whether the panel kept the key (false: it went on to the window).
    bool Kept(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(panel, &press);
        return press.isAccepted();
    }
    // Whether the item stands on the panel's screen, wholly.
    bool OnScreen(int index) {
        const QRect card =
            CPanelLayout::PictureRect(panel->Layout().CellOrigin(index), panel->IsWide());
        return panel->Layout().IsDrawn(index) && QRect(QPoint(0, 0), panel->size()).contains(card);
    }

    QTemporaryDir folder;
    QTemporaryDir thumbnails;
    FakeDataSet dataSet;
    std::shared_ptr<FakeMediaEngineState> engine;
    QWidget main;
    CPreviewDlg* panel;
};

TEST_F(PanelKeyboardTest, HomeEndAndThePageKeysSelectAndScrollInBothModes) {
    struct Case {
        bool wide;
        int items;
        int pageDownFromTop;  // one screen: 6 rows narrow, 4 rows of 7 wide
    };
    for (const Case& c : {Case{false, 40, 6}, Case{true, 120, 28}}) {
        SCOPED_TRACE(c.wide ? "wide" : "narrow");
        SetMode(c.wide);
        while (panel->Items().Count() > 0) {
            panel->MarkItemForRemoval(0, false);
            panel->RemoveMarkedItems();
        }
        AddRecordings(c.items);
        Render();
        Key(Qt::Key_End);
        EXPECT_EQ(panel->Items().Selected(), std::vector<int>{c.items - 1});
        EXPECT_TRUE(OnScreen(c.items - 1));
        EXPECT_GT(panel->Layout().ScrollOffset(), 0);
        Key(Qt::Key_Home);
        EXPECT_EQ(panel->Items().Selected(), std::vector<int>{0});
        EXPECT_EQ(panel->Layout().ScrollOffset(), 0);
        Key(Qt::Key_PageDown);
        EXPECT_EQ(panel->Items().Selected(), std::vector<int>{c.pageDownFromTop});
        EXPECT_TRUE(OnScreen(c.pageDownFromTop));
        Key(Qt::Key_PageDown);
        EXPECT_EQ(panel->Items().Selected(), std::vector<int>{2 * c.pageDownFromTop});
        EXPECT_TRUE(OnScreen(2 * c.pageDownFromTop));
        Key(Qt::Key_PageUp);
        EXPECT_EQ(panel->Items().Selected(), std::vector<int>{c.pageDownFromTop});
        // The arrows still go as they did.
        Key(Qt::Key_Down);
        EXPECT_EQ(panel->Items().Selected(),
                  std::vector<int>{c.pageDownFromTop + panel->Layout().Columns()});
    }
}

TEST_F(PanelKeyboardTest, CtrlASelectsEveryShownItemAndEscapeClearsTheSelection) {
    SetMode(true);
    AddRecordings(10);
    Render();
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(panel->Items().Selected().size(), 10u);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(panel->Items().Selected().empty());
    // With nothing selected Escape is the window's again.
    EXPECT_FALSE(Kept(Qt::Key_Escape));
}

// With a filter the keys move over the shown captures only, and what they
// act on is the capture shown, never the one at that place in the whole list.
TEST_F(PanelKeyboardTest, WithAFilterTheKeysActOnTheShownCapturesOnly) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        SetMode(wide);
        while (panel->Items().Count() > 0) {
            panel->MarkItemForRemoval(0, false);
            panel->RemoveMarkedItems();
        }
        // Ten captures; "keep" in three of their names, list places 2, 5 and 8.
        for (int i = 0; i < 10; ++i)
            Add(QString(i % 3 == 2 ? "keep%1.m4a" : "drop%1.m4a").arg(i), kKindRecording, 10 + i);
        panel->SetSearch(QStringLiteral("keep"));
        Render();
        ASSERT_EQ(panel->Shown().Count(), 3);
        Key(Qt::Key_End);
        EXPECT_EQ(panel->Items().Selected(), std::vector<int>{8});
        Key(Qt::Key_Home);
        EXPECT_EQ(panel->Items().Selected(), std::vector<int>{2});
        Key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(panel->Items().Selected(), (std::vector<int>{2, 5, 8}));
        const std::vector<std::int64_t> before = dataSet.Removed();
        Key(Qt::Key_Delete);
        QCoreApplication::processEvents();  // the removal step's turn
        const std::vector<std::int64_t> after = dataSet.Removed();
        EXPECT_EQ(std::vector<std::int64_t>(after.begin() + before.size(), after.end()),
                  (std::vector<std::int64_t>{12, 15, 18}));
        EXPECT_EQ(panel->Shown().Count(), 0);
        EXPECT_EQ(panel->Items().Count(), 7);
        for (const std::int64_t gone : {12, 15, 18}) EXPECT_EQ(panel->FindItem(gone), -1);
        panel->ClearFilter();
    }
}

TEST_F(PanelKeyboardTest, TypingAndTheSearchShortcutGoOnToTheWindow) {
    SetMode(false);
    Add("a.txt", kKindText, 1);
    Render();
    panel->Items().SelectItem(0, false);
    EXPECT_FALSE(Kept(Qt::Key_A, Qt::NoModifier, "a"));
    EXPECT_FALSE(Kept(Qt::Key_F, Qt::ControlModifier));
    EXPECT_FALSE(Kept(Qt::Key_Space, Qt::NoModifier, " ")) << "a space is typing on a text clip";
    EXPECT_TRUE(Kept(Qt::Key_Down)) << "an arrow with nowhere to go stays in the panel";
}

TEST_F(PanelKeyboardTest, DeleteDeletesTheSelectionAsThePadDoes) {
    SetMode(false);
    Add("a.txt", kKindText, 1);
    Add("b.txt", kKindText, 2);
    Add("c.png", kKindImage, 3);
    Render();
    panel->Items().SelectItem(0, false);
    panel->Items().SelectItem(2, true);
    Key(Qt::Key_Delete);
    QCoreApplication::processEvents();  // the removal step's turn
    EXPECT_EQ(dataSet.Removed(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_FALSE(QFile::exists(folder.filePath("a.txt")));
    EXPECT_FALSE(QFile::exists(folder.filePath("c.png")));
    EXPECT_TRUE(QFile::exists(folder.filePath("b.txt")));
    ASSERT_EQ(panel->Items().Count(), 1);
    EXPECT_EQ(panel->Items().FileIdAt(0), 2);
}

TEST_F(PanelKeyboardTest, CtrlCCopiesATextClipAsThePadDoesAndARecordingNot) {
    SetMode(false);
    Add("note.txt", kKindText, 1);
    Add("r.m4a", kKindRecording, 2);
    Render();
    QGuiApplication::clipboard()->setText("before");
    // The copied mark is drawn once and then cleared: looked at before a drawing.
    panel->Items().SelectItem(1, false);
    QTest::keyClick(panel, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(panel->Items().Item(1)->m_pCell->m_bCopied);
    panel->Items().SelectItem(0, false);
    QTest::keyClick(panel, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("note.txt"));
    EXPECT_TRUE(panel->Items().Item(0)->m_pCell->m_bCopied);
}

TEST_F(PanelKeyboardTest, EnterOpensTheSelectedCaptureAndSpacePlaysAndPausesARecording) {
    SetMode(false);
    Add("note.txt", kKindText, 1);
    Add("r.m4a", kKindRecording, 2);
    Render();
    panel->Items().SelectItem(0, false);
    Key(Qt::Key_Return);
    EXPECT_TRUE(panel->Coordinator().TextViewer().isVisible());
    EXPECT_EQ(panel->Coordinator().TextViewer().ItemId(), 1);

    panel->Items().SelectItem(1, false);
    Key(Qt::Key_Space);
    EXPECT_TRUE(panel->Coordinator().RecPlayer().isVisible());
    EXPECT_EQ(panel->Coordinator().RecPlayer().ItemId(), 2);
    EXPECT_EQ(engine->calls, (QStringList{"open " + folder.filePath("r.m4a"), "play"}));
    panel->Coordinator().RecPlayer().OnProgressTimer();  // the button shows the playing state
    Key(Qt::Key_Space);
    EXPECT_EQ(engine->calls.last(), QStringLiteral("pause"));
}

TEST_F(PanelKeyboardTest, TheFocusRingShowsForTheKeyboardOnlyAroundTheSelectedCard) {
    AddRecordings(8);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        SetMode(wide, 600);
        panel->setFocus(Qt::TabFocusReason);
        Key(Qt::Key_Home);  // selects the first
        ASSERT_EQ(panel->Items().Selected(), std::vector<int>{0});
        ASSERT_TRUE(panel->IsKeyboardFocusShown());
        const QRect card = CPanelLayout::PictureRect(panel->Layout().CellOrigin(0), wide);
        const QRect below =
            CPanelLayout::PictureRect(panel->Layout().CellOrigin(panel->Layout().Columns()), wide);
        const QRect ring = panel->FocusRingRect();
        EXPECT_TRUE(QRect(QPoint(), panel->size()).contains(ring));
        EXPECT_LT(ring.bottom(), below.top()) << "into the card below";
        if (wide) {
            // Round the card and its time label, at the foot of the cell.
            EXPECT_TRUE(ring.contains(card.adjusted(4, 2, -4, 0)));
        } else {
            // Inside the card, clear of its selected border.
            EXPECT_TRUE(card.adjusted(4, 4, -4, -4).contains(ring));
            EXPECT_GT(ring.width(), card.width() - 16);
        }
        auto solidOnLeftEdge = [&](const QImage& frame) {
            int solid = 0;
            for (int y = ring.top(); y <= ring.bottom(); ++y)
                if (frame.pixel(ring.left(), y) == CTransButton::kFocusRingColor &&
                    frame.pixel(ring.left() + 1, y) == CTransButton::kFocusRingColor)
                    ++solid;
            return solid;
        };
        // Two solid pixels along the side, rounded at the corners.
        EXPECT_GT(solidOnLeftEdge(Render()), ring.height() * 3 / 4);

        // A click takes the ring away.
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, card.center());
        EXPECT_FALSE(panel->IsKeyboardFocusShown());
        EXPECT_EQ(solidOnLeftEdge(Render()), 0);
    }
}

}  // namespace
