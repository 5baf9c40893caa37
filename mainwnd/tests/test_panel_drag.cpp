// Dragging captures out of the drawn panel: a sideways move on a card drags
// the capture (or the whole selection) into a drop target of this process,
// copy only, with the card's picture; an upright move still scrolls.
//
// The offscreen platform ends every QDrag::exec at once without a drop, so
// the drag is run here by the panel's drag runner, which delivers the
// drag's own data to a real widget's drag-enter and drop handlers.
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "mainwnd/preview_dlg.h"
#include <uikit/item_kind.h>

#include "support/fake_data_set.h"
#include "support/picture_files.h"

using tidewell::test::FakeDataSet;

namespace {

// Takes what is dropped on it, copying when copying is offered.
class DropTarget : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }
    QStringList formats;
    QList<QUrl> urls;
    QString text;
    QByteArray png;
    Qt::DropActions offered;
    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override {
        ++drops;
        offered = e->possibleActions();
        formats = e->mimeData()->formats();
        urls = e->mimeData()->urls();
        text = e->mimeData()->text();
        png = e->mimeData()->data("image/png");
        // A file manager would move what it may; here only copy is offered.
        e->setDropAction(offered & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
        e->accept();
    }
};

class PanelDragTest : public testing::Test {
protected:
    PanelDragTest()
        : panel(
              nullptr, &dataSet, [] {}, thumbnails.path()) {
        panel.SetDragRunner([this](QDrag* drag, Qt::DropActions actions) {
            ++runs;
            pixmap = drag->pixmap();
            const QPointF at(5, 5);
            QDragEnterEvent enter(at.toPoint(), actions, drag->mimeData(), Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &enter);
            if (!enter.isAccepted()) return Qt::IgnoreAction;
            QDropEvent drop(at, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &drop);
            return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        });
        panel.resize(1517, 700);
        panel.SetMode(true);
    }
    QString Add(const QString& name, int kind, std::int64_t id, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(mainwnd::test::WriteFile(path, bytes));
        panel.InsertItem(path, kind, id, 0, -1, true);
        return path;
    }
    void Render() {
        QImage frame(panel.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter dc(&frame);
        panel.RenderInto(dc, 0, 0);
    }
    QPoint CardCentre(int index) const {
        return CPanelLayout::PictureRect(panel.Layout().CellOrigin(index), true).center();
    }
    // Moves with the left button held (QTest's moves carry no buttons).
    void MoveHeld(const QPoint& pt) {
        QMouseEvent move(QEvent::MouseMove, QPointF(pt), panel.mapToGlobal(QPointF(pt)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &move);
    }
    // Presses on the card and moves by `by` in steps of 5 pixels.
    void PressAndMove(int index, const QPoint& by,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint from = CardCentre(index);
        QTest::mousePress(&panel, Qt::LeftButton, modifiers, from);
        const int steps = std::max(std::abs(by.x()), std::abs(by.y())) / 5;
        for (int i = 1; i <= steps; ++i) MoveHeld(from + by * i / steps);
    }

    QTemporaryDir folder;
    QTemporaryDir thumbnails;
    FakeDataSet dataSet;
    CPreviewDlg panel;
    DropTarget target;
    int runs = 0;
    QPixmap pixmap;
};

TEST_F(PanelDragTest, ATextClipDropsItsFileAndTextCopyOnly) {
    const QString path = Add("clip.txt", kKindText, 1, "phone 555 0100");
    Render();
    PressAndMove(0, QPoint(40, 6));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.offered, Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(target.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_EQ(target.text, QStringLiteral("phone 555 0100"));
    EXPECT_TRUE(target.formats.contains("text/plain"));
    EXPECT_FALSE(target.formats.contains("image/png"));
    EXPECT_TRUE(QFile::exists(path)) << "a drop never moves the capture";
    EXPECT_FALSE(panel.IsDragging());
    // The drag shows the card's picture, smaller.
    EXPECT_FALSE(pixmap.isNull());
    EXPECT_LT(pixmap.width(), 210);
    EXPECT_GT(pixmap.width(), 100);
    // The release after the drop starts nothing more.
    MoveHeld(CardCentre(0) + QPoint(90, 0));
    EXPECT_EQ(runs, 1);
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, CardCentre(0));
}

TEST_F(PanelDragTest, APictureDropsItsFileAndThePicture) {
    const QImage picture = mainwnd::test::TwoColour(30, 20, 10, true);
    const QString path = Add("photo.png", kKindImage, 1, mainwnd::test::Encode(picture, "PNG"));
    Render();
    PressAndMove(0, QPoint(-30, 0));
    ASSERT_EQ(target.drops, 1);
    EXPECT_EQ(target.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_EQ(QImage::fromData(target.png, "PNG").size(), picture.size());
    EXPECT_FALSE(target.formats.contains("text/plain"));
}

TEST_F(PanelDragTest, ARecordingDropsOnlyItsFile) {
    const QString path = Add("memo.m4a", kKindRecording, 1, "audio");
    Render();
    PressAndMove(0, QPoint(30, 0));
    ASSERT_EQ(target.drops, 1);
    EXPECT_EQ(target.formats, QStringList{"text/uri-list"});
    EXPECT_EQ(target.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
}

TEST_F(PanelDragTest, AMultipleSelectionDropsAllItsFilesAndAClickStillSelectsOne) {
    const QString a = Add("a.txt", kKindText, 1, "a");
    Add("b.txt", kKindText, 2, "b");
    const QString c = Add("c.m4a", kKindRecording, 3, "c");
    const QString d = Add("d.png", kKindImage, 4,
                          mainwnd::test::Encode(mainwnd::test::TwoColour(4, 4, 2, true), "PNG"));
    Render();
    panel.Items().SelectItem(0, false);
    panel.Items().SelectItem(2, true);
    panel.Items().SelectItem(3, true);
    // Dragged from one of them, without Ctrl: the whole selection goes.
    PressAndMove(2, QPoint(40, 0));
    ASSERT_EQ(target.drops, 1);
    EXPECT_EQ(target.urls, (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(c),
                                        QUrl::fromLocalFile(d)}));
    EXPECT_EQ(target.formats, QStringList{"text/uri-list"});
    EXPECT_EQ(panel.Items().Selected(), (std::vector<int>{0, 2, 3}));

    // A plain click on one of them, no drag: it alone stays selected.
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, CardCentre(3));
    EXPECT_EQ(panel.Items().Selected(), std::vector<int>{3});
    // A drag from an unselected card takes that card only.
    PressAndMove(1, QPoint(40, 0));
    EXPECT_EQ(target.drops, 2);
    EXPECT_EQ(target.urls, QList<QUrl>{QUrl::fromLocalFile(folder.filePath("b.txt"))});
}

TEST_F(PanelDragTest, AnUprightDragStillScrollsAndStartsNoDrag) {
    for (int i = 0; i < 40; ++i) Add(QString("r%1.m4a").arg(i), kKindRecording, i + 1, "audio");
    Render();
    PressAndMove(8, QPoint(10, -100));
    EXPECT_TRUE(panel.IsDragging());
    EXPECT_EQ(runs, 0);
    EXPECT_GT(panel.Layout().ScrollOffset(), 0);
    // Once scrolling, a sideways move keeps scrolling.
    MoveHeld(CardCentre(8) + QPoint(120, -100));
    EXPECT_EQ(runs, 0);
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, CardCentre(8));
    EXPECT_FALSE(panel.IsDragging());
}

TEST_F(PanelDragTest, ACaptureStillDownloadingOffersNothing) {
    panel.InsertItem(folder.filePath("soon.txt"), kKindText, 1, 0, -1, false);
    Render();
    PressAndMove(0, QPoint(40, 0));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(target.drops, 0);
}

}  // namespace
