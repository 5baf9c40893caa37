// Dragging captures out, without a window: which way a press on a card goes
// as the mouse moves, and what the drag offers for a text clip, a picture,
// a recording and several captures.
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "mainwnd/capture_drag.h"
#include "viewers/capture_file.h"
#include <uikit/item_kind.h>

#include "support/picture_files.h"

namespace {

using mainwnd::test::Encode;
using mainwnd::test::TwoColour;
using mainwnd::test::WriteFile;

// In these cases a move of up to 20 px on the larger axis stays undecided, and 21 px decides.
// Sideways wins only when the horizontal distance is strictly larger, so (30, 25) drags out and
// (25, 25) scrolls. Off a card, a sideways move does nothing and a downward one scrolls.
TEST(PressGesture, AMainlyHorizontalMoveOnACardDragsOutAndAVerticalOneScrolls) {
    struct Case {
        const char* name;
        QPoint press, to;
        bool onCard;
        PressMove expected;
    };
    // The press point has a non-zero y, unlike the case named "no press point", which presses at y
    // 0 and then moves 60 px sideways.
    const QPoint p(100, 300);
    const Case cases[] = {
        {"still", p, p, true, PressMove::kUndecided},
        {"20 right is not past", p, p + QPoint(20, 0), true, PressMove::kUndecided},
        {"21 right", p, p + QPoint(21, 0), true, PressMove::kDragOut},
        {"21 left", p, p - QPoint(21, 0), true, PressMove::kDragOut},
        {"mainly right, a little down", p, p + QPoint(30, 25), true, PressMove::kDragOut},
        {"diagonal counts as vertical", p, p + QPoint(25, 25), true, PressMove::kScroll},
        {"21 down", p, p + QPoint(0, 21), true, PressMove::kScroll},
        {"mainly up", p, p + QPoint(15, -40), true, PressMove::kScroll},
        {"20 down is not past", p, p + QPoint(5, 20), true, PressMove::kUndecided},
        {"between cards: sideways does nothing", p, p + QPoint(40, 0), false,
         PressMove::kUndecided},
        {"between cards: down scrolls", p, p + QPoint(0, 40), false, PressMove::kScroll},
        {"no press point (after a double-click)", QPoint(100, 0), QPoint(160, 0), true,
         PressMove::kUndecided},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPressGesture::Decide(c.press, c.to, c.onCard), c.expected) << c.name;
}

class CaptureMimeTest : public testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    static QList<QUrl> Urls(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        return urls;
    }
    QTemporaryDir folder;
};

TEST_F(CaptureMimeTest, ATextClipOffersItsFileAndItsTextAsTheViewerShowsIt) {
    // The file holds a zero byte partway through. The offered text is only what comes before it.
    const QString path = Write("clip.txt", QByteArray("call 555 0100\n\xE4\xBD\xA0\xE5\xA5\xBD") +
                                               QByteArray(1, '\0') + "after the zero");
    const auto data = MakeCaptureMimeData({{path, kKindText}});
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), Urls({path}));
    EXPECT_EQ(data->formats(), (QStringList{"text/uri-list", "text/plain"}));
    EXPECT_EQ(data->text(), QString::fromUtf8("call 555 0100\n\xE4\xBD\xA0\xE5\xA5\xBD"));

    // A long clip is cut where the viewer cuts it, with its closing line.
    const QString longPath = Write("long.txt", QByteArray(kMaxCaptureTextBytes + 5000, 'x'));
    const auto longData = MakeCaptureMimeData({{longPath, kKindText}});
    ASSERT_NE(longData, nullptr);
    const auto shown = ReadCaptureText(longPath, kMaxCaptureTextBytes);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(longData->text(), ShownCaptureText(*shown));
    EXPECT_LT(longData->text().size(), kMaxCaptureTextBytes + 1000);
}

TEST_F(CaptureMimeTest, APictureOffersItsFileAndThePictureAsPng) {
    const QImage picture = TwoColour(40, 30, 10, true);
    // The file is named .jpg but holds PNG bytes. The offered picture must still decode to the
    // same size, with two distant pixels matching.
    const QString path = Write("photo.jpg", Encode(picture, "PNG"));
    const auto data = MakeCaptureMimeData({{path, kKindImage}});
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), Urls({path}));
    EXPECT_EQ(data->formats(), (QStringList{"text/uri-list", "image/png"}));
    const QImage dropped = QImage::fromData(data->data("image/png"), "PNG");
    ASSERT_EQ(dropped.size(), picture.size());
    EXPECT_EQ(dropped.pixelColor(2, 15), picture.pixelColor(2, 15));
    EXPECT_EQ(dropped.pixelColor(30, 15), picture.pixelColor(30, 15));

    // One that cannot be decoded still goes as a file.
    const QString broken = Write("broken.png", "not a picture");
    const auto brokenData = MakeCaptureMimeData({{broken, kKindImage}});
    ASSERT_NE(brokenData, nullptr);
    EXPECT_EQ(brokenData->urls(), Urls({broken}));
    EXPECT_FALSE(brokenData->hasFormat("image/png"));
}

TEST_F(CaptureMimeTest, ARecordingOffersOnlyItsFile) {
    const QString path = Write("memo.m4a", "audio");
    const auto data = MakeCaptureMimeData({{path, kKindRecording}});
    ASSERT_NE(data, nullptr);
    // A recording offers no content format, only its URL.
    EXPECT_EQ(data->formats(), QStringList{"text/uri-list"});
    EXPECT_EQ(data->urls(), Urls({path}));
}

TEST_F(CaptureMimeTest, SeveralCapturesOfferEveryFileThatIsThereAndNoContent) {
    const QString text = Write("a.txt", "words");
    const QString photo = Write("b.png", Encode(TwoColour(8, 8, 4, true), "PNG"));
    const QString memo = Write("c.m4a", "audio");
    const QString gone = folder.filePath("gone.txt");
    // gone.txt was never written, so it is left out of the URLs. With several files offered, no
    // text or image format is added.
    const auto data = MakeCaptureMimeData(
        {{text, kKindText}, {gone, kKindText}, {photo, kKindImage}, {memo, kKindRecording}});
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), Urls({text, photo, memo}));
    EXPECT_EQ(data->formats(), QStringList{"text/uri-list"});

    // Only one left that is there: it is offered as one, with its text.
    const auto one = MakeCaptureMimeData({{gone, kKindText}, {text, kKindText}});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->text(), QStringLiteral("words"));

    // No existing capture file, an empty list or a folder all give nullptr, which means no drag.
    EXPECT_EQ(MakeCaptureMimeData({{gone, kKindText}}), nullptr);
    EXPECT_EQ(MakeCaptureMimeData({}), nullptr);
    // A folder is no capture file.
    EXPECT_EQ(MakeCaptureMimeData({{folder.path(), kKindOther}}), nullptr);
}

}  // namespace
