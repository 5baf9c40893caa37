// The text viewer: the sheet's layout, what it shows of a file's bytes,
// the overlay bar, the shadow frame that follows the sheet, closing, the
// pad it keeps up, and copying from its menu.
#include <cstdint>
#include <ostream>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "viewers/capture_file.h"
#include "viewers/text_preview.h"
#include "viewers/text_sheet_layout.h"
#include <uikit/ui_strings.h>

#include "fake_viewer_host.h"
#include "skin_test_util.h"

// These PrintTo overloads make failed expectations print rectangles and points readably.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

// ---- layout arithmetic ------------------------------------------------------

struct FrameCase {
    // Each case pairs a sheet rectangle in screen coordinates with the shadow frame expected
    // around it.
    const char* name;
    QRect sheet;
    QRect frame;
};

class FrameTable : public testing::TestWithParam<FrameCase> {};

// On the standard sheet the frame starts 7 px left and 3 px above the sheet and is 15 px wider and
// taller: (593, 242) becomes (586, 239) at 429 × 430. At twice the size the offsets double to 14
// and 6.
TEST_P(FrameTable, TheShadowFrameSurroundsTheSheet) {
    EXPECT_EQ(CTextSheetLayout::FrameRect(GetParam().sheet), GetParam().frame);
}

// The name generator turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Sheets, FrameTable,
    testing::Values(FrameCase{"Standard", {593, 242, 414, 415}, {586, 239, 429, 430}},
                    FrameCase{"AtTheOrigin", {0, 0, 414, 415}, {-7, -3, 429, 430}},
                    // Left of the screen the offsets truncate toward zero too.
                    FrameCase{"OffTheLeftEdge", {-100, -50, 414, 415}, {-107, -53, 429, 430}},
                    FrameCase{"TwiceTheSize", {100, 100, 828, 830}, {86, 94, 859, 861}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// On a 414 × 415 sheet the text occupies (20, 42) at 334 × 355, and the bar area spans y 25 to 405
// with its right edge at 398.
TEST(TextSheetLayout, TextButtonAndBarOnTheStandardSheet) {
    const QSize sheet(414, 415);
    EXPECT_EQ(CTextSheetLayout::EditRect(sheet), QRect(20, 42, 334, 355));
    EXPECT_EQ(CTextSheetLayout::CloseButtonPos(sheet), QPoint(372, 7));
    const QRect area = CTextSheetLayout::ScrollArea(sheet);
    EXPECT_EQ(area.x() + area.width(), 398);
    EXPECT_EQ(area.y(), 25);
    EXPECT_EQ(area.y() + area.height(), 405);
}

// ---- the window ---------------------------------------------------------------

const std::int64_t kBigId = (std::int64_t{1} << 40) + 9;
// The sheet is centred on this screen with integer division: ((1600 − 414) / 2, (900 − 415) / 2) =
// (593, 242).
const QRect kScreen(0, 0, 1600, 900);
const QPoint kSheetAt(593, 242);  // centred on kScreen

class TextViewerTest : public testing::Test {
protected:
    // The viewer gets the fake host, a null second argument and a fixed screen rectangle.
    TextViewerTest() : viewer(&host, nullptr, [] { return kScreen; }) {}
    // The destructor body runs before members are destroyed, so the viewer is hidden while the
    // host and files still exist.
    ~TextViewerTest() override { viewer.hide(); }

    // The QFile closes when it goes out of scope, so the bytes are on disk before the path is
    // returned.
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Only a key press is sent, delivered at once through sendEvent. The tests check only what a
    // press does.
    void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // A mouse event with its own screen position: the sheet moves under it.
    void Mouse(QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons buttons) {
        // Presses and releases carry the left button and moves carry none. The held buttons are
        // passed separately, so a move can report the left button as held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&viewer, &event);
    }

    // The 200 lines are far more than the sheet shows, which makes the bar appear.
    QString LongText() const {
        QString text;
        for (int i = 1; i <= 200; ++i) text += QStringLiteral("Line %1 of a long note\n").arg(i);
        return text;
    }

    // Members are destroyed in reverse order: the viewer goes first, then the host, then the
    // temporary files.
    QTemporaryDir dir;
    FakeViewerHost host;
    CTextPreview viewer;
};

TEST_F(TextViewerTest, IsAPaperSheetWithTextCloseButtonAndBar) {
    EXPECT_EQ(viewer.size(), QSize(414, 415));
    EXPECT_EQ(viewer.TextEdit().geometry(), QRect(20, 42, 334, 355));
    EXPECT_TRUE(viewer.TextEdit().isReadOnly());
    EXPECT_EQ(viewer.TextEdit().GetDlgCtrlID(), 1017);
    EXPECT_EQ(viewer.TextEdit().font().pointSize(), 12);
    EXPECT_EQ(viewer.TextEdit().palette().color(QPalette::Text), QColor(87, 32, 5));
    EXPECT_EQ(viewer.CloseButton().GetDlgCtrlID(), 1006);
    EXPECT_EQ(viewer.CloseButton().geometry(), QRect(372, 7, 35, 35));
    EXPECT_EQ(viewer.CloseButton().Tip(), UiString(IDS_CLOSE));
    // The text's menu holds exactly Copy and Select All, in that order.
    const auto actions = viewer.TextEdit().Menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), UiString(IDS_MENU_COPY));
    EXPECT_EQ(actions[1]->text(), UiString(IDS_MENU_SELECT_ALL));
    // The frame exists from construction but stays hidden until an opening.
    ASSERT_NE(viewer.Frame(), nullptr);
    EXPECT_FALSE(viewer.Frame()->isVisible());
}

struct BytesCase {
    const char* name;
    QByteArray bytes;
    QString shown;
};

// The text-viewer fixture is combined with a byte case parameter.
class TextBytesTest : public TextViewerTest, public testing::WithParamInterface<BytesCase> {};

TEST_P(TextBytesTest, ShowsTheBytesAsUtf8UpToTheFirstZero) {
    viewer.Open(File(QStringLiteral("note.txt"), GetParam().bytes), 2, kBigId);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.TextEdit().toPlainText(), GetParam().shown);
    // A readable file leaves no error, even when it is empty.
    EXPECT_TRUE(viewer.LastError().isEmpty());
}

// Bytes after the first zero are dropped. Bytes that are not valid UTF-8 become U+FFFD. A leading
// byte order mark stays as a U+FEFF character.
INSTANTIATE_TEST_SUITE_P(
    Files, TextBytesTest,
    testing::Values(BytesCase{"Empty", QByteArray(), QString()},
                    BytesCase{"StopsAtZeroByte", QByteArray("ab\0cd", 5), QStringLiteral("ab")},
                    BytesCase{"ChineseUtf8", QStringLiteral(u"今天的会议记录\n第二行").toUtf8(),
                              QStringLiteral(u"今天的会议记录\n第二行")},
                    // "你" in a legacy code page: no valid UTF-8, so replacement characters.
                    BytesCase{"LegacyCodePage", QByteArray("\xC4\xE3 ok", 5),
                              QStringLiteral(u"\uFFFD\uFFFD ok")},
                    BytesCase{"ByteOrderMarkStays", QByteArray("\xEF\xBB\xBFhi", 5),
                              QStringLiteral(u"\uFEFFhi")}),
    [](const testing::TestParamInfo<BytesCase>& info) { return std::string(info.param.name); });

TEST_F(TextViewerTest, OpensCentredWithItsShadowAndAsksForThePad) {
    viewer.Open(File(QStringLiteral("a.txt"), "hello"), 5, kBigId);
    EXPECT_EQ(viewer.Index(), 5);
    EXPECT_EQ(viewer.ItemId(), kBigId);
    EXPECT_EQ(viewer.pos(), kSheetAt);
    // Opening asks for the pad exactly once, with the index and id given.
    ASSERT_EQ(host.padRequests.size(), 1u);
    EXPECT_EQ(host.padRequests[0], std::make_pair(5, kBigId));
    CShadowDlg* frame = viewer.Frame();
    EXPECT_TRUE(frame->isVisible());
    // The frame sits 7 px left and 3 px above the sheet, at 429 × 430.
    EXPECT_EQ(frame->geometry(), QRect(kSheetAt - QPoint(7, 3), QSize(429, 430)));
    // The shadow picture, composed at the frame's size and shown fully.
    EXPECT_EQ(frame->LayeredImage().size(), QSize(429, 430));
    EXPECT_EQ(frame->LayeredAlpha(), 254);
}

TEST_F(TextViewerTest, AnUnreadableFileShowsAnEmptySheetNotThePreviousText) {
    viewer.Open(File(QStringLiteral("a.txt"), "the first capture"), 0, 1);
    ASSERT_EQ(viewer.TextEdit().toPlainText(), QStringLiteral("the first capture"));
    const QString missing = dir.filePath(QStringLiteral("gone.txt"));
    // The second file does not exist. The sheet still shows, but with empty text, and the item id
    // moves to the new one.
    viewer.Open(missing, 1, 2);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.TextEdit().toPlainText(), QString());
    EXPECT_EQ(viewer.ItemId(), 2);
    // The error names the path that could not be read.
    EXPECT_TRUE(viewer.LastError().contains(missing)) << viewer.LastError().toStdString();
}

TEST_F(TextViewerTest, TheBarIsDrawnOnlyForTextLongerThanTheSheet) {
    const QRect column(384, 45, 14, 340);  // the bar between its track ends
    viewer.Open(File(QStringLiteral("short.txt"), "short"), 0, 1);
    QImage sheet = viewer.SheetImage();
    // Short text needs no bar.
    EXPECT_FALSE(viewer.ScrollBar().IsVisible());
    // Nothing but paper in the bar's column.
    QImage paper;
    // The bar column is compared with the same column of the paper resource. Equal pixels mean
    // nothing was drawn over the paper there.
    ASSERT_TRUE(LoadPngResource(CTextPreview::kPaper, QString::fromLatin1(kResBmp), &paper));
    // Converting to RGB32 compares the colours in one format and ignores alpha.
    const auto part = [&column](const QImage& image) {
        return image.copy(column).convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(part(sheet), part(paper));

    viewer.Open(File(QStringLiteral("long.txt"), LongText().toUtf8()), 0, 1);
    sheet = viewer.SheetImage();
    EXPECT_TRUE(viewer.ScrollBar().IsVisible());
    EXPECT_NE(part(sheet), part(paper));
    // The track rectangle is given in the bar's own coordinates, so x is 0 where the column on the
    // sheet starts at 384.
    EXPECT_EQ(viewer.ScrollBar().TrackRect(), QRect(0, 45, 14, 340));

    // A press on the track below the thumb pages the text down; the sheet
    // stays where it is.
    const int before = viewer.TextEdit().verticalScrollBar()->value();
    // (390, 370) lies in the bar column below the thumb, which sits at the top after opening.
    skintest::Press(&viewer, {390, 370});
    skintest::Release(&viewer, {390, 370});
    EXPECT_GT(viewer.TextEdit().verticalScrollBar()->value(), before);
    // A press on the bar does not start dragging the sheet.
    EXPECT_EQ(viewer.pos(), kSheetAt);
}

TEST_F(TextViewerTest, DraggingTheSheetTakesTheFrameAlong) {
    viewer.Open(File(QStringLiteral("short.txt"), "short"), 0, 1);
    // A press on the paper above the text, then in the empty bar column.
    for (const QPoint grab : {QPoint(200, 20), QPoint(390, 200)}) {
        const QPoint start = viewer.pos();
        // The local point stays fixed while the global one moves, as when a window moves under the
        // pointer. The sheet follows the global change.
        Mouse(QEvent::MouseButtonPress, grab, start + grab, Qt::LeftButton);
        Mouse(QEvent::MouseMove, grab, start + grab + QPoint(20, 10), Qt::LeftButton);
        Mouse(QEvent::MouseMove, grab, start + grab + QPoint(50, 30), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, grab, start + grab + QPoint(50, 30), Qt::NoButton);
        // The sheet ends up moved by exactly (50, 30), and the frame keeps its (−7, −3) offset.
        EXPECT_EQ(viewer.pos(), start + QPoint(50, 30));
        EXPECT_EQ(viewer.Frame()->pos(), viewer.pos() - QPoint(7, 3));
    }
    // Moves after the release do not drag.
    const QPoint at = viewer.pos();
    // A move with no button held after the release does not move the sheet.
    Mouse(QEvent::MouseMove, {200, 20}, at + QPoint(300, 300), Qt::NoButton);
    EXPECT_EQ(viewer.pos(), at);
}

TEST_F(TextViewerTest, MinimisingHidesTheFrameAndRestoringShowsIt) {
    viewer.Open(File(QStringLiteral("a.txt"), "a"), 0, 1);
    // Minimising hides the frame, and restoring shows it again at the sheet's offset.
    viewer.showMinimized();
    EXPECT_FALSE(viewer.Frame()->isVisible());
    viewer.showNormal();
    EXPECT_TRUE(viewer.Frame()->isVisible());
    EXPECT_EQ(viewer.Frame()->pos(), viewer.pos() - QPoint(7, 3));
}

TEST_F(TextViewerTest, EscapeAndTheCloseButtonCloseEnterDoesNothing) {
    viewer.Open(File(QStringLiteral("a.txt"), "a"), 0, 1);
    // The keys reach the sheet through its text, where the focus is.
    Key(viewer.TextEdit().viewport(), Qt::Key_Return);
    Key(&viewer.TextEdit(), Qt::Key_Enter);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(host.hideRequests, 0);
    // Escape hides both the sheet and the frame and asks the host once to hide.
    Key(&viewer.TextEdit(), Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_FALSE(viewer.Frame()->isVisible());
    EXPECT_EQ(host.hideRequests, 1);
    // The text stays until the next opening.
    EXPECT_EQ(viewer.TextEdit().toPlainText(), QStringLiteral("a"));

    viewer.Open(File(QStringLiteral("a.txt"), "a"), 0, 1);
    host.padRequests.clear();
    // A move, press and release on the close button close the sheet just as Escape does, and ask
    // for no pad.
    skintest::Move(&viewer.CloseButton(), {17, 17});
    skintest::Press(&viewer.CloseButton(), {17, 17});
    skintest::Release(&viewer.CloseButton(), {17, 17});
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_FALSE(viewer.Frame()->isVisible());
    EXPECT_EQ(host.hideRequests, 2);
    // The close button alone asks for no pad.
    EXPECT_TRUE(host.padRequests.empty());
}

TEST_F(TextViewerTest, PressesAndMovesOnTheSheetAndItsTextAskForThePad) {
    viewer.Open(File(QStringLiteral("a.txt"), "some text"), 6, kBigId);
    host.padRequests.clear();
    // A move on the sheet, a move on the text's viewport and a right press on the viewport each
    // ask for the pad.
    skintest::Move(&viewer, {5, 300});
    skintest::Move(viewer.TextEdit().viewport(), {10, 10});
    // The right press is built by hand, so its global position is mapped from the viewport.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(10, 10),
                      QPointF(viewer.TextEdit().viewport()->mapToGlobal(QPoint(10, 10))),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewer.TextEdit().viewport(), &right);
    ASSERT_EQ(host.padRequests.size(), 3u);
    for (const auto& request : host.padRequests) EXPECT_EQ(request, std::make_pair(6, kBigId));
}

TEST_F(TextViewerTest, TheTimerKeepsThePadUpWhileThePointerIsOverSheetOrPad) {
    viewer.Open(File(QStringLiteral("a.txt"), "a"), 1, 2);
    viewer.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, 2000);
    host.padRequests.clear();
    // This pad covers 1300 to 1506 by 800 to 866.
    host.padRect = QRect(1300, 800, 206, 66);
    // (10, 10) is outside both the sheet and the pad, so the timer asks for nothing.
    QCursor::setPos(10, 10);
    viewer.OnPadTimer();
    EXPECT_TRUE(host.padRequests.empty());
    // kSheetAt + (400, 400) = (993, 642) lies inside the 414 × 415 sheet.
    QCursor::setPos(kSheetAt + QPoint(400, 400));
    viewer.OnPadTimer();
    // (1500, 850) lies inside the pad rectangle.
    QCursor::setPos(1500, 850);
    viewer.OnPadTimer();
    EXPECT_EQ(host.padRequests.size(), 2u);

    // After Close the timer asks for nothing, even with the pointer over where the sheet stood.
    viewer.Close();
    host.padRequests.clear();
    QCursor::setPos(kSheetAt + QPoint(10, 10));
    viewer.OnPadTimer();
    EXPECT_TRUE(host.padRequests.empty());
}

TEST_F(TextViewerTest, CopyTakesOnlyASelection) {
    viewer.Open(File(QStringLiteral("a.txt"), "copy me"), 0, 1);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    // With nothing selected, Copy leaves the clipboard unchanged.
    viewer.TextEdit().OnMenuCommand(CTransEdit::ID_EDIT_COPY);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    // After Select All, Copy puts the whole text on the clipboard.
    viewer.TextEdit().OnMenuCommand(CTransEdit::ID_EDIT_SELECT_ALL);
    viewer.TextEdit().OnMenuCommand(CTransEdit::ID_EDIT_COPY);
    EXPECT_EQ(clipboard->text(), QStringLiteral("copy me"));
}

TEST_F(TextViewerTest, ThePadTimerRunsOnlyWhileTheSheetShowsInFront) {
    EXPECT_FALSE(viewer.IsPadTimerRunning()) << "hidden";
    viewer.Open(File(QStringLiteral("a.txt"), "a"), 1, 2);
    viewer.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, 2000);
    EXPECT_TRUE(viewer.IsPadTimerRunning());

    // The pointer away from the sheet and the pad gone: it rests until the
    // pointer moves over the sheet again.
    host.padRect = QRect();
    QCursor::setPos(5, 5);
    // The pointer is away from both, so the timer stops itself.
    viewer.OnPadTimer();
    EXPECT_FALSE(viewer.IsPadTimerRunning());
    // A move over the sheet starts the timer again.
    Mouse(QEvent::MouseMove, QPoint(200, 20), kSheetAt + QPoint(200, 20), Qt::NoButton);
    EXPECT_TRUE(viewer.IsPadTimerRunning());

    viewer.Close();
    EXPECT_FALSE(viewer.IsPadTimerRunning());
}

TEST_F(TextViewerTest, ALongClipShowsItsStartAndALineSayingHowMuchWasLeftOut) {
    // Only the part of the message before its "%1" placeholder is checked, since the size fills
    // that placeholder.
    const QString cut = UiString(IDS_TEXT_CUT).section(QStringLiteral("%1"), 0, 0);
    ASSERT_FALSE(cut.isEmpty());
    QByteArray line("A line of a very long note.\n");
    // The lines are repeated and then truncated, so `big` is exactly kMaxCaptureTextBytes bytes
    // long.
    QByteArray big;
    while (big.size() < kMaxCaptureTextBytes) big += line;
    big.truncate(kMaxCaptureTextBytes);

    // Exactly as long as the sheet takes: all of it, no closing line.
    viewer.Open(File(QStringLiteral("exact.txt"), big), 0, 1);
    // At exactly the limit the whole text is kept and no note line is added.
    EXPECT_EQ(viewer.Text().size(), kMaxCaptureTextBytes);
    EXPECT_EQ(viewer.TextEdit().toPlainText(), viewer.Text());

    // 10,000 bytes more, a character astride the limit: cut before it.
    QByteArray longer = big.left(kMaxCaptureTextBytes - 1) + "\xE2\x82\xAC" + line.repeated(400);
    // The file ends up exactly 10,000 bytes past the limit.
    longer.truncate(kMaxCaptureTextBytes + 10000);
    viewer.Open(File(QStringLiteral("long.txt"), longer), 0, 1);
    EXPECT_EQ(viewer.Text(), QString::fromUtf8(big.left(kMaxCaptureTextBytes - 1)));
    const QString shown = viewer.TextEdit().toPlainText();
    ASSERT_TRUE(shown.startsWith(viewer.Text()));
    // Whatever follows the kept text is split into lines, and the last line must carry the note.
    const QStringList after = shown.mid(viewer.Text().size()).split(QLatin1Char('\n'));
    ASSERT_FALSE(after.isEmpty());
    EXPECT_TRUE(after.back().startsWith(cut)) << after.back().toStdString();
    // "9.8 kB" fits about 10,000 left-out bytes counted in units of 1024 (10,000 / 1024 ≈ 9.77).
    EXPECT_TRUE(after.back().contains(QStringLiteral("9.8 kB"))) << after.back().toStdString();
    // A cut is not an error, so no error is recorded.
    EXPECT_TRUE(viewer.LastError().isEmpty());
}

}  // namespace
