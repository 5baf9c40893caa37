// What a screen reader reads of the program's windows, walked in process
// through QAccessible: the main window with a capture of each kind, the
// viewers, a pad. Selection and focus changes are announced.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/preview_dlg.h"
#include "mainwnd/quillory_dlg.h"
#include "viewers/image_preview.h"
#include "viewers/menu_pad.h"
#include "viewers/rec_player.h"
#include "viewers/text_preview.h"
#include <testing/temp_folder.h>
#include <uikit/item_kind.h>
#include <uikit/ui_strings.h>

#include "accessible_tree.h"
#include "fake_media_engine.h"
#include "window_test_util.h"

using namespace mainwnd::test;
using skintest::AccessibleEventLog;
using skintest::FindAccessible;
using tidewell::test::FakeDataSet;

namespace {

// 12/12 of the current year, 15:40 local time: the label reads "12/12 15:40".
std::int64_t DecemberTwelfth() {
    // The year comes from today, so the stamp always falls in the current year. It is built in
    // local time, and the first main-window test asserts the label that TimeLabel makes of it.
    const QDate today = QDate::currentDate();
    return QDateTime(QDate(today.year(), 12, 12), QTime(15, 40)).toSecsSinceEpoch();
}

// Captures of each kind, created 12/12 15:40, in a panel.
class Captures {
public:
    // label is derived from time by the panel's own TimeLabel, so the expected card names match
    // whatever the panel formats. This relies on time being declared before label. English strings
    // are selected so the literal names in Card match.
    Captures() : time(DecemberTwelfth()), label(CPreviewDlg::TimeLabel(time)) {
        SelectUiStrings(kLangEnglish);
    }
    // Writes the bytes into the temporary folder and returns the full path, which InsertItem
    // takes.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = folder.filePath(name);
        quillory::test::WriteBytes(path.toStdString(), bytes);
        return path;
    }
    // Inserts an image with id 1, a text clip with id 2 and a recording with id 3, in that order.
    // Panel indexes 0, 1 and 2 therefore mean picture, text and recording in every test.
    void AddOfEachKind(CPreviewDlg& panel) {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString pic = folder.filePath(QStringLiteral("pic.png"));
        // The picture is saved as PNG because its file name says so. A failed save is reported,
        // but the item is still inserted.
        EXPECT_TRUE(picture.save(pic));
        panel.InsertItem(pic, kKindImage, 1, time, -1, true);
        panel.InsertItem(Write(QStringLiteral("note.txt"),
                               "first words of a clip that runs on longer than a card says"),
                         kKindText, 2, time, -1, true);
        // The tag is stored under file id 3 before the recording with that id is inserted. Card
        // expects the recording's name to carry it.
        dataSet.SetFileTag(3, u"Standup 42");
        // The file holds no real audio. The tests read only the card and, through the fake engine,
        // the player.
        panel.InsertItem(Write(QStringLiteral("standup.m4a"), "not really audio"), kKindRecording,
                         3, time, -1, true);
        // Paints the panel once after the inserts. The removal test also repaints before it reads
        // the count.
        Render(panel);
    }
    static void Render(CPreviewDlg& panel) {
        // The target is as big as the whole window, and the panel draws at its own offset inside
        // it.
        QImage target(panel.window()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter dc(&target);
        panel.RenderInto(dc, panel.x(), panel.y());
    }
    // Gives the accessible name expected for a card of each kind. The text card shows the clip's
    // start cut with an ellipsis, and any kind other than picture or text takes the recording
    // form.
    QString Card(int kind) const {
        switch (kind) {
            case kKindImage:
                return QStringLiteral("Picture, ") + label;
            case kKindText:
                return QStringLiteral("Text clip, ") + label +
                       QStringLiteral(": first words of a clip that runs on…");
            default:
                return QStringLiteral("Recording 'Standup 42', ") + label;
        }
    }

    QTemporaryDir folder;
    FakeDataSet dataSet;
    std::int64_t time;
    QString label;
};

// Captures is a base class, so its folder and dataSet are built before the dlg member that is
// handed &dataSet.
class AccessibilityTreeTest : public testing::Test, public Captures {
protected:
    // MakeServices wires logout and help into log and fixes the work area at 1920 × 1040.
    AccessibilityTreeTest() : dlg(MakeServices(&dataSet, &log)) {
        dlg.show();
        // Offscreen, showing leaves another of the program's windows active.
        QApplication::setActiveWindow(&dlg);
        // The panel is reached through the window and is not owned by the fixture.
        panel = dlg.Panel();
    }
    void AddCaptureOfEachKind() { AddOfEachKind(*panel); }
    void Render() { Captures::Render(*panel); }
    // Clicks 90 px right and 60 px down from the cell's origin, a point the tests treat as lying
    // on that card.
    void Click(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(panel, Qt::LeftButton, modifiers,
                          panel->Layout().CellOrigin(index) + QPoint(90, 60));
    }

    // log is declared before dlg, so the callbacks that dlg gets capture an object already built.
    ServiceLog log;
    CQuilloryDlg dlg;
    CPreviewDlg* panel = nullptr;
};

// The viewers play through a fake engine, so their panel stands alone.
class ViewerAccessibilityTest : public testing::Test, public Captures {
protected:
    // The engine state is shared, so a test can set the duration, position and playing flag that
    // the viewers read. Members are built in declaration order, so thumbnails and main exist
    // before the panel that uses them.
    ViewerAccessibilityTest()
        : engine(std::make_shared<FakeMediaEngineState>()),
          main(nullptr, Qt::FramelessWindowHint),
          panel(new CPreviewDlg(
              &main, &dataSet, [] {}, thumbnails.path(), {}, FakeMediaEngineFactory(engine))) {
        // The window sits against the right edge of a 1920 px wide screen: 1654 + 266 = 1920. The
        // panel fits inside it, since 35 + 196 = 231 ≤ 266 and 33 + 960 = 993 ≤ 1000.
        main.setGeometry(1654, 38, 266, 1000);
        panel->setGeometry(35, 33, 196, 960);
        panel->SetMode(false);
        AddOfEachKind(*panel);
    }

    QTemporaryDir thumbnails;
    std::shared_ptr<FakeMediaEngineState> engine;
    QWidget main;
    CPreviewDlg* panel;
};

TEST_F(AccessibilityTreeTest, MainWindowReadsItsButtonsThePanelAndEachCard) {
    AddCaptureOfEachKind();
    ASSERT_EQ(label, QStringLiteral("12/12 15:40"));
    // Clicking index 1 selects the text clip, so it is the only row expected to be selected.
    Click(1);

    struct Row {
        QAccessible::Role role;
        QString name;
        bool selected;
    };
    // Each row is looked up by role and name anywhere under the window. Each one must be found and
    // visible, and its selected state must match.
    const Row rows[] = {
        {QAccessible::Button, QStringLiteral("Close"), false},
        {QAccessible::Button, QStringLiteral("Min"), false},
        {QAccessible::Button, QStringLiteral("Switch Display Mode"), false},
        {QAccessible::Button, QStringLiteral("Synchronization"), false},
        {QAccessible::Button, QStringLiteral("Logout"), false},
        {QAccessible::List, QStringLiteral("Captures"), false},
        {QAccessible::ListItem, Card(kKindImage), false},
        {QAccessible::ListItem, Card(kKindText), true},
        {QAccessible::ListItem, Card(kKindRecording), false},
    };
    for (const Row& row : rows) {
        QAccessibleInterface* iface = FindAccessible(&dlg, row.role, row.name);
        ASSERT_NE(iface, nullptr) << row.name.toStdString();
        EXPECT_EQ(iface->state().selected, row.selected) << row.name.toStdString();
        EXPECT_FALSE(iface->state().invisible) << row.name.toStdString();
    }

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel);
    // The description counts the cards, here the three added by AddCaptureOfEachKind.
    EXPECT_EQ(list->text(QAccessible::Description), QStringLiteral("3 captures"));
    // The cards come in the panel's order, then its scroll bar.
    ASSERT_EQ(list->childCount(), 4);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), Card(kKindImage));
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), Card(kKindRecording));
    EXPECT_EQ(list->child(3)->role(), QAccessible::ScrollBar);
    // The click on index 1 also moved the focus to that card.
    EXPECT_TRUE(list->child(1)->state().focused);
    // A card is where it is drawn.
    const QPoint centre = list->child(0)->rect().center();
    EXPECT_EQ(panel->HitItem(panel->mapFromGlobal(centre)), 0);
}

TEST_F(AccessibilityTreeTest, ACaptureMoreOrGoneChangesTheCount) {
    AddCaptureOfEachKind();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel);
    // Removing index 0 drops the picture. That leaves two cards plus the scroll bar, and the text
    // clip moves to child 0.
    panel->MarkItemForRemoval(0, true);
    Render();
    EXPECT_EQ(list->text(QAccessible::Description), QStringLiteral("2 captures"));
    EXPECT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), Card(kKindText));
}

TEST_F(AccessibilityTreeTest, SelectionAndFocusAreAnnouncedOnTheCard) {
    AddCaptureOfEachKind();
    // The log records only the events raised after it is built.
    AccessibleEventLog events;
    // A click on the picture must raise exactly one selection event and exactly one focus event,
    // both naming that card.
    Click(0);
    EXPECT_EQ(events.NamesOf(QAccessible::Selection), QStringList{Card(kKindImage)});
    EXPECT_EQ(events.NamesOf(QAccessible::Focus), QStringList{Card(kKindImage)});

    events.Clear();
    // Right moves from index 0 to 1, and End jumps to the last card, index 2.
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(events.NamesOf(QAccessible::Selection), QStringList{Card(kKindText)});
    EXPECT_EQ(events.NamesOf(QAccessible::Focus), QStringList{Card(kKindText)});
    events.Clear();
    QTest::keyClick(panel, Qt::Key_End);
    EXPECT_EQ(events.NamesOf(QAccessible::Selection), QStringList{Card(kKindRecording)});
    EXPECT_EQ(events.NamesOf(QAccessible::Focus), QStringList{Card(kKindRecording)});
    // This puts the selection back on index 1, so the click that follows lands on the card already
    // selected.
    QTest::keyClick(panel, Qt::Key_Left);  // back to the text clip

    // A click on the card already selected announces nothing new.
    events.Clear();
    Click(1);
    EXPECT_TRUE(events.NamesOf(QAccessible::Selection).isEmpty());

    // The focus coming back to the panel goes on to its selected card.
    panel->clearFocus();
    events.Clear();
    panel->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(panel->hasFocus());
    EXPECT_EQ(events.NamesOf(QAccessible::Focus), QStringList{Card(kKindText)});
}

TEST_F(ViewerAccessibilityTest, ViewersAndThePadReadWhatTheyShow) {
    CPreviewCoordinator& viewers = panel->Coordinator();

    // Index 0 is the picture, so it opens in the image viewer.
    viewers.OpenItem(0);
    ASSERT_TRUE(viewers.ImageViewer().isVisible());
    QAccessibleInterface* picture =
        FindAccessible(&viewers.ImageViewer(), QAccessible::Graphic, QStringLiteral("pic.png"));
    ASSERT_NE(picture, nullptr);
    // A non-empty rect shows the picture has been laid out on screen.
    EXPECT_FALSE(picture->rect().isEmpty());
    EXPECT_NE(FindAccessible(&viewers.ImageViewer(), QAccessible::Button, QStringLiteral("Close")),
              nullptr);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(&viewers.ImageViewer())->text(QAccessible::Name),
        QStringLiteral("pic.png"));
    // The pad beside it.
    struct PadRow {
        int nId;
        QString name;
    };
    // Each pad button is found by its id and must read as a button with the given name.
    for (const PadRow& row : {PadRow{CMenuPad::IDC_DELETE, QStringLiteral("Delete")},
                              PadRow{CMenuPad::IDC_COPY, QStringLiteral("Copy")},
                              PadRow{CMenuPad::IDC_EXPORT, QStringLiteral("Export")}}) {
        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(viewers.SinglePad().Button(row.nId));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), row.name);
    }

    // The text viewer exposes the clip as read-only editable text named after the file, and its
    // text interface returns the clip's words.
    viewers.OpenItem(1);
    ASSERT_TRUE(viewers.TextViewer().isVisible());
    QAccessibleInterface* sheet = FindAccessible(&viewers.TextViewer(), QAccessible::EditableText,
                                                 QStringLiteral("note.txt"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->state().readOnly);
    ASSERT_NE(sheet->textInterface(), nullptr);
    EXPECT_TRUE(sheet->textInterface()
                    ->text(0, sheet->textInterface()->characterCount())
                    .startsWith(QStringLiteral("first words")));
    EXPECT_NE(FindAccessible(&viewers.TextViewer(), QAccessible::ScrollBar, QString()), nullptr);

    // The duration is set before the recording opens. The position and playing state are set
    // afterwards and reach the slider and button only when OnProgressTimer polls the engine.
    engine->dDuration = 45;
    viewers.OpenItem(2);
    CRecPlayer& player = viewers.RecPlayer();
    ASSERT_TRUE(player.HasMedia());
    engine->dPosition = 12;
    engine->bPlaying = true;
    player.OnProgressTimer();
    QAccessibleInterface* title =
        FindAccessible(&player, QAccessible::EditableText, QStringLiteral("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textInterface()->text(0, title->textInterface()->characterCount()),
              QStringLiteral("Standup 42"));
    QAccessibleInterface* play =
        FindAccessible(&player, QAccessible::Button, QStringLiteral("Play/Pause"));
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->state().checkable);
    EXPECT_TRUE(play->state().checked);
    QAccessibleInterface* progress =
        FindAccessible(&player, QAccessible::Slider, QStringLiteral("Play Progress"));
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(progress->valueInterface(), nullptr);
    // After that tick the slider reads 12 of 45.
    EXPECT_EQ(progress->valueInterface()->currentValue().toDouble(), 12);
    EXPECT_EQ(progress->valueInterface()->maximumValue().toDouble(), 45);
    EXPECT_NE(FindAccessible(&player, QAccessible::Button, QStringLiteral("Stop")), nullptr);

    // The same play interface is read again after the next tick. It must now show the button
    // unchecked.
    engine->bPlaying = false;
    player.OnProgressTimer();
    EXPECT_FALSE(play->state().checked);
}

}  // namespace
