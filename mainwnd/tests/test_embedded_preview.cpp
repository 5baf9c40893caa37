// The preview a camera embeds in its JPEG: turned as the picture is shown,
// cut to its proportions, refused when it cannot be a preview of it.
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "mainwnd/embedded_preview.h"

#include "exif_files.h"
#include "picture_files.h"

namespace {

using mainwnd::test::Encode;
using mainwnd::test::ExifSegment;
using mainwnd::test::JpegWithPreview;
using mainwnd::test::WithExif;
using mainwnd::test::WriteFile;

// Every pair of these colours differs in some channel by far more than Near's tolerance of 40, for
// example green 200 against red 30. JPEG loss therefore cannot make one corner pass for another.
const QColor kQuadrants[4] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220),
                              QColor(230, 220, 40)};

// Four flat quadrants: wherever a turn puts them, the corners tell.
QImage Quadrants(int w, int h) {
    // The index is 0 or 2 for the top or bottom half, plus 1 for the right half. In a 640×480
    // picture, pixel (500, 100) gets index 1, which is green.
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixelColor(x, y, kQuadrants[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)]);
    return picture;
}

// A per-channel tolerance of 40 absorbs JPEG loss and scaling blur.
bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 &&
           std::abs(a.blue() - b.blue()) <= 40;
}

// Colours a quarter of the way in from each corner.
std::array<QColor, 4> Corners(const QImage& picture) {
    // Sampling at the quarter points keeps each sample in the middle of a quadrant, away from the
    // borders where compression mixes colours.
    const int w = picture.width(), h = picture.height();
    return {picture.pixelColor(w / 4, h / 4), picture.pixelColor(3 * w / 4, h / 4),
            picture.pixelColor(w / 4, 3 * h / 4), picture.pixelColor(3 * w / 4, 3 * h / 4)};
}

class EmbeddedPreviewTest : public testing::Test {
protected:
    // Each call writes a fresh file, p1.jpg, p2.jpg and so on, so the cases within one test never
    // overwrite each other.
    QString Write(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("p%1.jpg").arg(++m_nFiles));
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // The size the picture is shown at, as the loader asks for it.
    static QSize Shown(const QString& path) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize stored = reader.size();
        return (reader.transformation() & QImageIOHandler::TransformationRotate90) != 0
                   ? stored.transposed()
                   : stored;
    }
    QTemporaryDir m_dir;
    int m_nFiles = 0;
};

// The preview is stored unturned at 160×120 beside the full picture, and the EXIF orientation runs
// from 1 to 8. For each orientation the preview must match the decoder's auto-transformed full
// image in landscape or portrait and in the colour of every corner.
TEST_F(EmbeddedPreviewTest, TurnedAsTheDecoderTurnsThePictureForEveryOrientation) {
    const QImage stored = Quadrants(640, 480);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = Write(JpegWithPreview(stored, stored.scaled(160, 120), orientation));
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage full = reader.read();
        ASSERT_FALSE(full.isNull()) << orientation;
        // full.size() is the size after auto-transform, as shown, and the preview is checked
        // against that size.
        const QImage preview = ReadEmbeddedPreview(path, full.size());
        ASSERT_FALSE(preview.isNull()) << orientation;
        EXPECT_EQ(preview.width() > preview.height(), full.width() > full.height()) << orientation;
        const auto want = Corners(full), got = Corners(preview);
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(Near(got[c], want[c]))
                << "orientation " << orientation << " corner " << c << ": "
                << qPrintable(got[c].name()) << " for " << qPrintable(want[c].name());
    }
}

// The 90 coloured rows sit between two 15-row black bars. 160/90 is about 1.78, which is 16:9, so
// a correct cut leaves about 16:9 with no black in the first row or the last rows.
TEST_F(EmbeddedPreviewTest, LetterboxBarsAreCut) {
    // A 16:9 picture whose 160 × 120 preview carries black bars above and below.
    QImage picture(1600, 900, QImage::Format_RGB32);
    picture.fill(kQuadrants[1]);
    QImage boxed(160, 120, QImage::Format_RGB32);
    boxed.fill(Qt::black);
    for (int y = 15; y < 105; ++y)
        for (int x = 0; x < 160; ++x) boxed.setPixelColor(x, y, kQuadrants[1]);
    const QString path = Write(JpegWithPreview(picture, boxed));
    const QImage preview = ReadEmbeddedPreview(path, QSize(1600, 900));
    ASSERT_FALSE(preview.isNull());
    EXPECT_NEAR(double(preview.width()) / preview.height(), 16.0 / 9.0, 0.03);
    EXPECT_TRUE(Near(preview.pixelColor(preview.width() / 2, 1), kQuadrants[1]));
    EXPECT_TRUE(Near(preview.pixelColor(preview.width() / 2, preview.height() - 2), kQuadrants[1]));
}

// Every case must give a null image rather than a wrong picture. This includes a tiny preview, a
// preview of the wrong shape, a file cut short and a missing file.
TEST_F(EmbeddedPreviewTest, NoPlausiblePreviewGivesNone) {
    const QImage stored = Quadrants(640, 480);
    const QByteArray plain = Encode(stored, "jpeg");
    QByteArray cut = JpegWithPreview(stored, stored.scaled(160, 120));
    cut.truncate(200);  // the segment ends inside the preview
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no EXIF at all", plain},
        {"EXIF without a preview", WithExif(plain, ExifSegment(6, {}))},
        {"preview bytes that are no picture",
         WithExif(plain, ExifSegment(1, QByteArray("not a jpeg at all").repeated(20)))},
        {"a preview of a few pixels", JpegWithPreview(stored, stored.scaled(8, 6))},
        {"a tall preview of a wide picture", JpegWithPreview(stored, Quadrants(90, 160))},
        {"cut short", cut},
        {"not even a JPEG", QByteArray("GIF89a").repeated(100)},
    };
    for (const auto& c : cases) {
        const QString path = Write(c.bytes);
        EXPECT_TRUE(ReadEmbeddedPreview(path, QSize(640, 480)).isNull()) << c.name;
    }
    EXPECT_TRUE(ReadEmbeddedPreview(m_dir.filePath(QStringLiteral("missing.jpg")), QSize(640, 480))
                    .isNull());
}

}  // namespace
