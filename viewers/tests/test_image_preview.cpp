// The image viewer: where a picture lands in both modes, what the composed
// window shows, dragging, closing, the pad it keeps up, and files that are
// no pictures.
#include <cstdint>
#include <ostream>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "viewers/image_placement.h"
#include "viewers/image_preview.h"
#include <uikit/ui_strings.h>

#include "fake_viewer_host.h"
#include "skin_test_util.h"

// Readable rectangles and points in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

// ---- placement arithmetic ---------------------------------------------------

struct PlacementCase {
    const char* name;
    QSize picture;
    QSize window;
    QRect fitted;
    QPoint closeFitted;
    QPoint centred;  // the natural-size offset on a work area of `window`
};

// An empty fixture whose only job is to carry one PlacementCase per instance into the shared test
// body below.
class PlacementTable : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTable, FitsCentresAndPlacesTheCloseButton) {
    const PlacementCase& c = GetParam();
    // The offset argument is only used at natural size; passing (-9, -9) here checks that the
    // fitted rectangle ignores it.
    const QRect fitted = CImagePlacement::DisplayRect(c.picture, c.window, true, QPoint(-9, -9));
    EXPECT_EQ(fitted, c.fitted);
    // In every case the fitted close button sits at the picture's right edge, 37 pixels above its
    // top. For example, (910 + 100, 470 - 37) = (1010, 433).
    EXPECT_EQ(CImagePlacement::CloseButtonPos(fitted, c.window, true), c.closeFitted);
    EXPECT_EQ(CImagePlacement::CentredOffset(c.picture, c.window), c.centred);

    // Natural size: one to one at the offset, the button in the window's corner.
    const QRect natural = CImagePlacement::DisplayRect(c.picture, c.window, false, c.centred);
    EXPECT_EQ(natural, QRect(c.centred, c.picture));
    // At natural size the button no longer follows the picture. It stays 40 pixels in from the
    // right edge and 10 pixels from the top, which gives (1560, 10) on a 1600-wide window.
    EXPECT_EQ(CImagePlacement::CloseButtonPos(natural, c.window, false),
              QPoint(c.window.width() - 40, 10));
}

// Worked example: 2400 × 1800 in 1600 × 900 is bounded by three quarters of the window, 1200 ×
// 675. The scale is min(1200/2400, 675/1800) = 0.375, giving 900 × 675. It is centred at
// ((1600-900)/2, (900-675)/2) = (350, 112), with the half pixel dropped.
INSTANTIATE_TEST_SUITE_P(Pictures, PlacementTable,
                         testing::Values(PlacementCase{"SmallStaysNatural",
                                                       {100, 100},
                                                       {1920, 1040},
                                                       {910, 470, 100, 100},
                                                       {1010, 433},
                                                       {910, 470}},
                                         PlacementCase{"BigIsShrunkToThreeQuarters",
                                                       {2400, 1800},
                                                       {1600, 900},
                                                       {350, 112, 900, 675},
                                                       {1250, 75},
                                                       {-400, -450}},
                                         // Odd differences round toward zero, also when negative.
                                         // 2401 × 0.37479… = 899.87 is cut to 899; odd differences
                                         // round toward zero, also when negative.
                                         PlacementCase{"OddSizesTruncateTowardZero",
                                                       {2401, 1801},
                                                       {1600, 900},
                                                       {350, 112, 899, 675},
                                                       {1249, 75},
                                                       {-400, -450}},
                                         PlacementCase{"ExactlyThreeQuartersIsNotShrunk",
                                                       {1200, 675},
                                                       {1600, 900},
                                                       {200, 112, 1200, 675},
                                                       {1400, 75},
                                                       {200, 112}},
                                         PlacementCase{"WidePanoramaLimitedByWidth",
                                                       {4000, 1000},
                                                       {1600, 900},
                                                       {200, 300, 1200, 300},
                                                       {1400, 263},
                                                       {-1200, -50}},
                                         PlacementCase{"TallPhoneCaptureLimitedByHeight",
                                                       {1080, 1920},
                                                       {1920, 1040},
                                                       {741, 130, 438, 780},
                                                       {1179, 93},
                                                       {420, -440}}),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             // Each instance takes its row's name, so a failure reads as, for
                             // example,
                             // Pictures/PlacementTable.FitsCentresAndPlacesTheCloseButton/SmallStaysNatural.
                             return std::string(info.param.name);
                         });

TEST(ImagePlacement, TheFrameIsFivePixelsAroundThePicture) {
    // The frame grows the rectangle by five pixels on every side: 350 - 5 = 345, 112 - 5 = 107,
    // 900 + 10 = 910, 675 + 10 = 685.
    EXPECT_EQ(CImagePlacement::FrameRect(QRect(350, 112, 900, 675)), QRect(345, 107, 910, 685));
}

// ---- the window ---------------------------------------------------------------

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBackdrop = 0x80000000;  // black at alpha 128, premultiplied
// 2^40 + 5 does not fit in 32 bits, so the id only compares equal if it survives as a full 64-bit
// value all the way through Open and the pad request.
const std::int64_t kBigId = (std::int64_t{1} << 40) + 5;

class ImageViewerTest : public testing::Test {
protected:
    // The lambda stands for the work-area query; the viewer's geometry is expected to equal what
    // it returns.
    explicit ImageViewerTest(QRect area = QRect(0, 0, 1600, 900))
        : viewer(&host, [area] { return area; }) {}

    // Hiding on teardown keeps the on-top window from outliving its test on screen.
    ~ImageViewerTest() override { viewer.hide(); }

    // Writes a solid-coloured image of the given size into the temporary directory and returns its
    // path for Open.
    QString Picture(const QString& name, QSize size, QRgb colour = kRed) {
        const QString path = dir.filePath(name);
        skintest::Solid(size.width(), size.height(), colour).save(path);
        return path;
    }

    QString Bytes(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&viewer, &press);
    }

    // Reads the viewer's own composed buffer, so what the window would show is checked without
    // grabbing the screen.
    QRgb At(int x, int y) const { return viewer.ComposedImage().pixel(x, y); }

    // Declared first so it is destroyed last and the files outlive the viewer; the host likewise
    // outlives the viewer that points to it.
    QTemporaryDir dir;
    FakeViewerHost host;
    CImagePreview viewer;
};

TEST_F(ImageViewerTest, ABigPictureOpensFittedOverTheDimmedWorkArea) {
    ASSERT_TRUE(viewer.Open(Picture("big.png", {2400, 1800}), 3, kBigId));
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(viewer.geometry(), QRect(0, 0, 1600, 900));
    EXPECT_EQ(viewer.Index(), 3);
    EXPECT_EQ(viewer.ItemId(), kBigId);
    // Opening asks the host for the pad exactly once, with the index and id that were passed in.
    ASSERT_EQ(host.padRequests.size(), 1u);
    EXPECT_EQ(host.padRequests[0], std::make_pair(3, kBigId));

    EXPECT_TRUE(viewer.IsFitMode());
    EXPECT_EQ(viewer.ImageRect(), QRect(350, 112, 900, 675));
    EXPECT_EQ(viewer.CloseButton().pos(), QPoint(1250, 75));
    EXPECT_EQ(viewer.CloseButton().size(), QSize(35, 35));
    EXPECT_EQ(viewer.CloseButton().Tip(), UiString(IDS_CLOSE));

    const QImage& shown = viewer.ComposedImage();
    ASSERT_EQ(shown.size(), QSize(1600, 900));
    // The layer itself is fully opaque; the dimming comes only from the per-pixel alpha of the
    // backdrop.
    EXPECT_EQ(viewer.LayeredAlpha(), 255);
    // Backdrop everywhere, also in the corners the stretched artwork ends in.
    EXPECT_EQ(At(0, 0), kBackdrop);
    EXPECT_EQ(At(1599, 899), kBackdrop);
    // x = 344 is one pixel left of the frame, which starts at 345.
    EXPECT_EQ(At(344, 500), kBackdrop);
    // The white frame, five pixels wide, and the picture inside it.
    for (const QPoint p : {QPoint(345, 107), QPoint(349, 500), QPoint(1250, 786)}) {
        const QColor frame = QColor::fromRgba(shown.pixel(p));
        EXPECT_GE(frame.alpha(), 253) << p.x() << "," << p.y();
        EXPECT_GE(frame.red(), 250);
        EXPECT_GE(frame.blue(), 250);
    }
    EXPECT_EQ(At(350, 112), kRed);
    EXPECT_EQ(At(800, 450), kRed);
    // This is the picture's last pixel, one short of 1250 and 787.
    EXPECT_EQ(At(1249, 786), kRed);
    // The close button is drawn at its place above the frame.
    const QRect button(1250, 75, 35, 35);
    // Anything in the button's square that differs from the backdrop shows that the button was
    // painted into the composed image.
    EXPECT_FALSE(
        skintest::BoundsOf(shown.copy(button), [](QRgb px) { return px != kBackdrop; }).isEmpty());
}

TEST_F(ImageViewerTest, DoubleClickShowsTheNaturalSizeCentredAndBack) {
    ASSERT_TRUE(viewer.Open(Picture("big.png", {2400, 1800}), 0, 1));
    skintest::DoublePress(&viewer, {800, 450});
    EXPECT_FALSE(viewer.IsFitMode());
    // At natural size the picture is centred at ((1600-2400)/2, (900-1800)/2) = (-400, -450), so
    // it covers the window's corner at (0, 0).
    EXPECT_EQ(viewer.ImageRect(), QRect(-400, -450, 2400, 1800));
    EXPECT_EQ(viewer.CloseButton().pos(), QPoint(1560, 10));
    EXPECT_EQ(At(0, 0), kRed);

    skintest::DoublePress(&viewer, {800, 450});
    EXPECT_TRUE(viewer.IsFitMode());
    EXPECT_EQ(viewer.ImageRect(), QRect(350, 112, 900, 675));
    EXPECT_EQ(At(0, 0), kBackdrop);
}

class SmallPictureTest : public ImageViewerTest {
protected:
    SmallPictureTest() : ImageViewerTest(QRect(0, 0, 1920, 1040)) {}
};

TEST_F(SmallPictureTest, AtNaturalSizeThePictureFollowsTheMouseExactly) {
    ASSERT_TRUE(viewer.Open(Picture("small.png", {100, 100}), 0, 1));
    // 100 × 100 is under three quarters of 1920 × 1040, so the fitted and natural rectangles
    // coincide at ((1920-100)/2, (1040-100)/2).
    EXPECT_EQ(viewer.ImageRect(), QRect(910, 470, 100, 100));
    skintest::DoublePress(&viewer, {950, 500});
    skintest::Release(&viewer, {950, 500});
    ASSERT_FALSE(viewer.IsFitMode());
    EXPECT_EQ(viewer.ImageRect(), QRect(910, 470, 100, 100));

    skintest::Press(&viewer, {950, 500});
    skintest::Move(&viewer, {965, 490}, Qt::LeftButton);
    skintest::Move(&viewer, {980, 480}, Qt::LeftButton);
    skintest::Release(&viewer, {980, 480});
    // A drag from (950, 500) to (980, 480) moves the picture by (30, -20): 910 + 30 = 940, 470 -
    // 20 = 450.
    EXPECT_EQ(viewer.Offset(), QPoint(940, 450));
    EXPECT_EQ(viewer.ImageRect(), QRect(940, 450, 100, 100));
    EXPECT_EQ(At(941, 451), kRed);
    // (912, 540) lay inside the old rectangle, 910..1009, but lies left of the new one, which
    // starts at 940.
    EXPECT_EQ(At(912, 540), kBackdrop);  // where the picture was

    // Moving without the button held does not drag; off the screen has no limit.
    skintest::Move(&viewer, {0, 0});
    EXPECT_EQ(viewer.Offset(), QPoint(940, 450));
    skintest::Press(&viewer, {980, 480});
    skintest::Move(&viewer, {-2000, 480}, Qt::LeftButton);
    // A press at (980, 480) followed by a move to (-2000, 480) shifts the picture by -2980, so 940
    // - 2980 = -2040, with no clamping.
    EXPECT_EQ(viewer.Offset(), QPoint(-2040, 450));
}

TEST_F(SmallPictureTest, FittedPicturesDoNotMoveWithTheMouse) {
    ASSERT_TRUE(viewer.Open(Picture("small.png", {100, 100}), 0, 1));
    skintest::Press(&viewer, {950, 500});
    skintest::Move(&viewer, {990, 530}, Qt::LeftButton);
    EXPECT_EQ(viewer.ImageRect(), QRect(910, 470, 100, 100));
}

TEST_F(ImageViewerTest, PressesAndMovesOverThePictureAskForThePad) {
    ASSERT_TRUE(viewer.Open(Picture("big.png", {2400, 1800}), 7, kBigId));
    host.padRequests.clear();
    skintest::Move(&viewer, {100, 100});
    skintest::Press(&viewer, {100, 100});
    // (100, 100) lies on the backdrop, left of and above the picture at (350, 112), so neither the
    // move nor the press asks for the pad.
    EXPECT_TRUE(host.padRequests.empty());

    skintest::Move(&viewer, {400, 200});
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(400, 200), QPointF(400, 200),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &right);
    // Inside the picture both the move and the right-button press ask again, giving two requests
    // after the clear.
    ASSERT_EQ(host.padRequests.size(), 2u);
    EXPECT_EQ(host.padRequests[1], std::make_pair(7, kBigId));
}

TEST_F(ImageViewerTest, EscapeAndTheCloseButtonCloseEnterDoesNothing) {
    ASSERT_TRUE(viewer.Open(Picture("big.png", {2400, 1800}), 0, 1));
    Key(Qt::Key_Return);
    Key(Qt::Key_Enter);
    EXPECT_TRUE(viewer.isVisible());
    // Return and Enter are ignored: the viewer stays visible and never asks the host to hide.
    EXPECT_EQ(host.hideRequests, 0);

    Key(Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(host.hideRequests, 1);
    // Escape drops the picture as well as hiding the window.
    EXPECT_TRUE(viewer.Picture().isNull());
    // Composed once more without the picture: nothing of it is left to flash.
    EXPECT_EQ(At(800, 450), kBackdrop);

    ASSERT_TRUE(viewer.Open(Picture("big.png", {2400, 1800}), 0, 1));
    CTransButton& close = viewer.CloseButton();
    // (17, 17) is the middle of the 35 × 35 button; a press followed by a release there counts as
    // a click.
    skintest::Press(&close, {17, 17});
    skintest::Release(&close, {17, 17});
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(host.hideRequests, 2);
}

TEST_F(ImageViewerTest, AFileThatIsNoPictureShowsNothing) {
    EXPECT_FALSE(viewer.Open(Bytes("fake.jpg", "this is text, not a picture"), 1, 2));
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(host.padRequests.empty());
    // The error names the file, so the message says which file failed.
    EXPECT_TRUE(viewer.LastError().contains(QStringLiteral("fake.jpg")))
        << viewer.LastError().toStdString();

    // Over an open picture: the old one goes, nothing stays on screen.
    ASSERT_TRUE(viewer.Open(Picture("big.png", {2400, 1800}), 0, 1));
    // A failed Open over a shown picture does not leave the old picture up. The window hides and
    // the composed buffer no longer contains it.
    EXPECT_FALSE(viewer.Open(dir.filePath("missing.png"), 1, 2));
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(viewer.Picture().isNull());
    EXPECT_EQ(At(800, 450), kBackdrop);
}

std::uint32_t Crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        // This is bitwise CRC-32 as PNG chunks carry it. The mask 0u - (crc & 1u) is all ones when
        // the low bit is set and zero otherwise, so the polynomial is XORed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray BigEndian(std::uint32_t value) {
    QByteArray out(4, '\0');
    // The most significant byte comes first: i = 0 takes bits 24..31 and i = 3 takes bits 0..7.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    return out;
}

// A valid PNG header claiming 60000 × 60000 pixels (14 GB decoded).
QByteArray SizeBomb() {
    QByteArray ihdr("IHDR");
    ihdr += BigEndian(60000) + BigEndian(60000);
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Each chunk is its data length, then its type and data, then a CRC over type and data. 13 is
    // the IHDR data length: 4 + 4 + 5 bytes.
    png += BigEndian(13) + ihdr + BigEndian(Crc32(ihdr));
    QByteArray idat("IDAT");
    idat += QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    png += BigEndian(8) + idat + BigEndian(Crc32(idat));
    return png;
}

TEST_F(ImageViewerTest, APictureClaimingTooManyPixelsIsRefused) {
    EXPECT_FALSE(viewer.Open(Bytes("bomb.png", SizeBomb()), 1, 2));
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(viewer.Picture().isNull());
    // The error quoting 60000 shows the file was refused over its claimed size rather than a
    // decode failure.
    EXPECT_TRUE(viewer.LastError().contains(QStringLiteral("60000")))
        << viewer.LastError().toStdString();
}

TEST_F(ImageViewerTest, TheTimerKeepsThePadUpWhileThePointerIsOverPictureOrPad) {
    ASSERT_TRUE(viewer.Open(Picture("big.png", {2400, 1800}), 4, kBigId));
    viewer.activateWindow();
    // Waits up to two seconds for the application to become active before the pointer checks
    // begin.
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, 2000);
    host.padRequests.clear();
    host.padRect = QRect(1300, 800, 206, 66);

    QCursor::setPos(100, 100);
    // The timer slot is called directly, so the test does not depend on when the timer would fire.
    viewer.OnPadTimer();
    EXPECT_TRUE(host.padRequests.empty());
    QCursor::setPos(600, 400);
    viewer.OnPadTimer();
    QCursor::setPos(1310, 810);
    viewer.OnPadTimer();
    // There are two requests, one for (600, 400) inside the picture and one for (1310, 810) inside
    // the pad at 1300..1505 × 800..865; (100, 100) on the backdrop asks for nothing.
    EXPECT_EQ(host.padRequests.size(), 2u);

    // Hidden, the timer asks for nothing.
    viewer.Close();
    host.padRequests.clear();
    QCursor::setPos(600, 400);
    viewer.OnPadTimer();
    EXPECT_TRUE(host.padRequests.empty());
}

TEST_F(ImageViewerTest, ThePadTimerRunsOnlyWhileTheViewerShowsInFront) {
    EXPECT_FALSE(viewer.IsPadTimerRunning()) << "hidden";
    ASSERT_TRUE(viewer.Open(Picture("big.png", {2400, 1800}), 4, kBigId));
    viewer.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, 2000);
    EXPECT_TRUE(viewer.IsPadTimerRunning());

    // The pointer away from the picture and the pad gone: it rests until the
    // pointer moves over the picture again.
    host.padRect = QRect();
    QCursor::setPos(5, 5);
    viewer.OnPadTimer();
    EXPECT_FALSE(viewer.IsPadTimerRunning());
    // ImageRect().topLeft() - (3, 3) is (347, 109), which lies on the white frame rather than the
    // picture, so the timer stays stopped.
    skintest::Move(&viewer, viewer.ImageRect().topLeft() - QPoint(3, 3));
    EXPECT_FALSE(viewer.IsPadTimerRunning()) << "the backdrop is not the picture";
    skintest::Move(&viewer, viewer.ImageRect().center());
    EXPECT_TRUE(viewer.IsPadTimerRunning());

    viewer.Close();
    EXPECT_FALSE(viewer.IsPadTimerRunning());
    // Opening again restarts the timer with no pointer movement needed.
    ASSERT_TRUE(viewer.Open(Picture("big.png", {2400, 1800}), 4, kBigId));
    EXPECT_TRUE(viewer.IsPadTimerRunning()) << "shown again";
    viewer.Close();
}

}  // namespace
