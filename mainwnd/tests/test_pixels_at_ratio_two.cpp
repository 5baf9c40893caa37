// At a device pixel ratio of 2 the composed pictures hold the artwork drawn at
// twice the resolution, pixel for pixel: the header's buttons and background,
// a card, a pad and the scroll bar. A designed-size picture enlarged by two
// would pass none of these (each check also proves that).
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/media_player.h"
#include "mainwnd/picture_loader.h"
#include "mainwnd/quillory_dlg.h"
#include "viewers/menu_pad.h"
#include <skin/controls.h>
#include <skin/render.h>
#include <skin/scrollbar.h>
#include <uikit/item_kind.h>

#include "fake_pad_host.h"
#include "skin_test_util.h"
#include "window_test_util.h"

using namespace mainwnd::test;
using tidewell::test::FakeDataSet;

namespace {

// Before the test main makes the application: the whole program runs at 2.
const bool kRatioTwo = qputenv("QT_SCALE_FACTOR", "2");

// The resource file itself, not what the skin's loader makes of it.
QImage Raw(unsigned id, const char* type = "png", bool twice = true) {
    QImage image(QStringLiteral(":/%1/%2%3.png")
                     .arg(QLatin1String(type))
                     .arg(id)
                     .arg(twice ? QStringLiteral("@2x") : QString()));
    // Plain pixels (the reader marks a "@2x" file as ratio 2).
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The designed-size picture enlarged to the 2x size: what a blurred program shows.
QImage Stretched(unsigned id, const char* type = "png") {
    const QImage small = Raw(id, type, false);
    return small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage Canvas(QSize designed) {
    QImage canvas(designed * 2, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    return canvas;
}

}  // namespace

TEST(RatioTwo, TheProgramRunsAtTwoAndLoadsTheTwoTimesPictures) {
    ASSERT_TRUE(kRatioTwo);
    ASSERT_EQ(SkinPixelRatio(), 2.0);
    QImage close;
    ASSERT_TRUE(LoadPngResource(165, QString::fromLatin1(kResPng), &close));
    EXPECT_EQ(close.size(), QSize(50, 50));
    EXPECT_EQ(close.devicePixelRatio(), 2.0);
    EXPECT_EQ(SkinSize(close), QSize(25, 25));
    // Asked for ratio 1, the designed picture as before.
    QImage designed;
    ASSERT_TRUE(LoadPngResource(165, QString::fromLatin1(kResPng), &designed, 1.0));
    EXPECT_EQ(designed.size(), QSize(25, 25));
    EXPECT_EQ(designed.devicePixelRatio(), 1.0);
}

TEST(RatioTwo, HeaderButtonsAndBackgroundAreTheTwoTimesArtwork) {
    FakeDataSet dataSet;
    ServiceLog log;
    CQuilloryDlg dlg(MakeServices(&dataSet, &log));
    dlg.PlaceWindow();
    ASSERT_EQ(dlg.size(), QSize(215, 967));  // geometry stays in designed pixels
    const QImage& frame = dlg.ComposeFrame();
    ASSERT_EQ(frame.devicePixelRatio(), 2.0);
    ASSERT_EQ(frame.size(), QSize(430, 1934));
    const struct {
        unsigned id;
        QPoint at;  // designed pixels
    } buttons[] = {{165, {184, 6}}, {159, {159, 6}}, {162, {90, 40}}, {252, {132, 40}}};
    for (const auto& b : buttons) {
        EXPECT_TRUE(skintest::HoldsPicture(frame, Raw(b.id), b.at * 2)) << b.id;
        EXPECT_FALSE(skintest::HoldsPicture(frame, Stretched(b.id), b.at * 2)) << b.id;
    }
    const QImage background = Raw(155, "bmp");
    EXPECT_TRUE(skintest::HoldsPicture(frame, background.copy(0, 0, 180, 180), {0, 0}));
    EXPECT_FALSE(skintest::HoldsPicture(frame, Stretched(155, "bmp").copy(0, 0, 180, 180), {0, 0}));
    // The body repeats below the picture's end: designed row 680 shows row 90.
    for (int x : {10, 101, 300}) EXPECT_EQ(frame.pixel(x, 1360), background.pixel(x, 180)) << x;
}

TEST(RatioTwo, ACardIsTheTwoTimesArtwork) {
    CPictureLoader loader(nullptr);
    // A recording without a time label draws nothing over its skin.
    CMediaPlayer cell(kKindRecording, QStringLiteral("/nowhere"), true, true, &loader);
    QImage canvas = Canvas({240, 240});
    {
        QPainter dc(&canvas);
        cell.Draw(dc, 10, 10, {});
    }
    EXPECT_TRUE(skintest::HoldsPicture(canvas, Raw(221), {20, 20}));
    EXPECT_FALSE(skintest::HoldsPicture(canvas, Stretched(221), {20, 20}));
}

TEST(RatioTwo, APadIsTheTwoTimesArtwork) {
    FakePadHost host;
    CMenuPad pad(nullptr, &host);
    EXPECT_EQ(pad.size(), QSize(206, 66));
    pad.ShowPad(true, true);
    const QImage& composed = pad.Painter().Composed();
    ASSERT_EQ(composed.size(), QSize(412, 132));
    // The red strip, then the delete, copy and export buttons over it.
    const QImage strip = Raw(256);
    EXPECT_EQ(composed.pixel(200, 10), strip.pixel(200, 10));
    for (const auto& [id, at] : {std::pair{189u, QPoint(13, 8)}, std::pair{194u, QPoint(78, 8)},
                                 std::pair{198u, QPoint(143, 8)}}) {
        EXPECT_TRUE(skintest::HoldsPicture(composed, Raw(id), at * 2)) << id;
        EXPECT_FALSE(skintest::HoldsPicture(composed, Stretched(id), at * 2)) << id;
    }
}

TEST(RatioTwo, TheScrollBarIsTheTwoTimesArtwork) {
    CSkinScrollBar bar(nullptr);
    ASSERT_TRUE(bar.LoadPanelImages());
    bar.SetArea(QRect(0, 0, 100, 400));
    // A page of 80 of 360 rows: the thumb is exactly its picture's 80 rows
    // long, at the track's top (20 rows down).
    SkinScrollInfo info;
    info.nMax = 359;
    info.nPage = 80;
    bar.SetScrollInfo(info);
    QImage canvas = Canvas({100, 400});
    {
        QPainter dc(&canvas);
        bar.Draw(dc);
    }
    const QImage thumb = Raw(219);
    ASSERT_EQ(thumb.size(), QSize(28, 160));
    // The thumb's outer columns, where the narrower track leaves it alone:
    // its rounded ends there are soft edges only the 2x drawing has.
    const QPoint at(200 - 28, 40);
    int soft = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x : {6, 7, 20, 21}) {
            const QRgb want = thumb.pixel(x, y);
            EXPECT_EQ(canvas.pixel(at + QPoint(x, y)), want) << x << "," << y;
            if (qAlpha(want) != 0 && qAlpha(want) != 255) ++soft;
        }
    EXPECT_GT(soft, 0);
    const QImage stretched = Stretched(219);
    int differing = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x : {6, 7, 20, 21}) differing += stretched.pixel(x, y) != thumb.pixel(x, y);
    EXPECT_GT(differing, 0);
}

TEST(RatioTwo, APictureCardIsDecodedForItsBoxInDevicePixels) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("stripes.png"));
    const QRect box = CMediaPlayer::ImageBox(CMediaPlayer::SkinRect({0, 0}, true), true);
    // One-pixel stripes as big as the box's device pixels: a picture decoded
    // for the designed box would blend them to grey.
    QImage stripes(box.size() * 2, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    ASSERT_TRUE(stripes.save(path));
    CPictureLoader loader(nullptr);
    CMediaPlayer cell(kKindImage, path, true, true, &loader);
    QImage canvas = Canvas({240, 240});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        canvas.fill(Qt::transparent);
        QPainter dc(&canvas);
        cell.Draw(dc, 0, 0, {});
        return !cell.IsWaiting();
    }));
    const QImage decoded = loader.Picture(path, box.size() * 2);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), box.size() * 2);
    // Neighbouring device pixels inside the box still differ a lot.
    const QPoint middle = box.center() * 2;
    int contrast = 0;
    for (int x = 0; x < 20; ++x)
        contrast =
            std::max(contrast, std::abs(qGray(canvas.pixel(middle.x() + x, middle.y())) -
                                        qGray(canvas.pixel(middle.x() + x + 1, middle.y()))));
    EXPECT_GT(contrast, 60);
}
