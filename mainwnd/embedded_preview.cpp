/*
 * Reads the small JPEG thumbnail stored in a file's EXIF data and makes it ready to show in place
 * of the full picture. LoadExif hands back the parsed data in a holder that frees it on scope
 * exit, so the thumbnail bytes stay valid while they are decoded. The thumbnail is decoded as
 * JPEG, rejected when its size is implausible, turned upright by the EXIF orientation tag, and cut
 * around its centre to the shown box's proportions.
 */
#include "embedded_preview.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <cmath>
#include <memory>

#include <QFile>
#include <QTransform>

namespace {

// The EXIF segment holds at most 64 KB; anything near that as a preview of
// a few hundred pixels a side is not one.
constexpr int kMaxPreviewSide = 1024;
constexpr int kMinPreviewSide = 16;

// Lets unique_ptr release ExifData through libexif's reference count instead of delete.
struct ExifDataRelease {
    void operator()(ExifData* p) const { exif_data_unref(p); }
};
using ExifDataHolder = std::unique_ptr<ExifData, ExifDataRelease>;

ExifDataHolder LoadExif(const QString& strPath) {
    ExifLoader* loader = exif_loader_new();
    if (loader == nullptr) return nullptr;
    // Stops reading once the segment is in.
    exif_loader_write_file(loader, QFile::encodeName(strPath).constData());
    // Null when the file holds no EXIF; the data stays usable after the loader is released below.
    ExifDataHolder data(exif_loader_get_data(loader));
    exif_loader_unref(loader);
    return data;
}

int Orientation(ExifData* pData) {
    ExifEntry* entry = exif_content_get_entry(pData->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // A missing or malformed tag counts as 1, which TurnUpright leaves as stored.
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
        entry->size < 2)
        return 1;
    // Read in the byte order the file declares for its EXIF block.
    return exif_get_short(entry->data, exif_data_get_byte_order(pData));
}

// The middle part of `picture` with the proportions of `shown`.
QImage CutToProportions(const QImage& picture, const QSize& shown) {
    if (shown.isEmpty()) return picture;
    const double want = static_cast<double>(shown.width()) / shown.height();
    const double have = static_cast<double>(picture.width()) / picture.height();
    // Within 1 % of the wanted ratio nothing is cut: a 160 × 120 preview for a 4:3 box comes back
    // whole.
    if (std::abs(want - have) / want < 0.01) return picture;
    if (have > want) {
        // Too wide: the full height is kept and the width is centred. A 160 × 120 preview for a
        // square box gives w = 120 at x = 20.
        const int w = std::max(1, static_cast<int>(std::lround(picture.height() * want)));
        return picture.copy((picture.width() - w) / 2, 0, w, picture.height());
    }
    // Too tall: the full width is kept. A 160 × 120 preview for a 3:2 box gives h = lround(160 /
    // 1.5) = 107 at y = 6.
    const int h = std::max(1, static_cast<int>(std::lround(picture.width() / want)));
    return picture.copy(0, (picture.height() - h) / 2, picture.width(), h);
}

}  // namespace

QImage TurnUpright(const QImage& stored, int nOrientation) {
    switch (nOrientation) {
        case 2:
            return stored.mirrored(true, false);
        case 3:
            return stored.mirrored(true, true);
        case 4:
            return stored.mirrored(false, true);
        case 5:  // transposed
            return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
        case 6:
            return stored.transformed(QTransform().rotate(90));
        case 7:  // transversed
            return stored.transformed(QTransform().rotate(90)).mirrored(false, true);
        case 8:
            return stored.transformed(QTransform().rotate(270));
        default:
            return stored;
    }
}

QImage ReadEmbeddedPreview(const QString& strPath, const QSize& shown) {
    const ExifDataHolder data = LoadExif(strPath);
    // A file without a thumbnail, or with an empty one, yields a null image.
    if (data == nullptr || data->data == nullptr || data->size == 0) return {};
    QImage stored;
    if (!stored.loadFromData(data->data, static_cast<int>(data->size), "JPEG")) return {};
    // Fewer than 16 pixels on the short side, or more than 1024 on the long side, is rejected.
    if (std::min(stored.width(), stored.height()) < kMinPreviewSide ||
        std::max(stored.width(), stored.height()) > kMaxPreviewSide)
        return {};
    // Turned before the shape test so that the test compares the preview as it will be shown.
    QImage upright = TurnUpright(stored, Orientation(data.get()));
    // A preview of another shape (a rotated stand-in, a panorama's
    // 160 × 120) would put the crop in the wrong place: only bars are cut.
    if (!shown.isEmpty()) {
        const bool bShownWide = shown.width() >= shown.height();
        const bool bPreviewWide = upright.width() >= upright.height();
        // A square box takes either shape; a 300 × 200 box with a 120 × 160 preview gets nothing.
        if (bShownWide != bPreviewWide && shown.width() != shown.height()) return {};
    }
    return CutToProportions(upright, shown);
}
