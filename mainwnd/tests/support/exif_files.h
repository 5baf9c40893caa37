// JPEGs as cameras and phones write them: an orientation tag and a small
// preview of the picture inside the EXIF segment.
#pragma once

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QImage>

#include "picture_files.h"

namespace mainwnd::test {

// The EXIF segment (APP1 body, from "Exif\0\0") holding nOrientation and,
// unless it is empty, `thumbnail` as the embedded preview's bytes.
inline QByteArray ExifSegment(int nOrientation, const QByteArray& thumbnail) {
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    exif_data_set_data_type(data, EXIF_DATA_TYPE_COMPRESSED);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(nOrientation));
    exif_entry_unref(entry);
    if (!thumbnail.isEmpty()) {
        // Freed with the data, by the library's default allocator.
        data->data = static_cast<unsigned char*>(std::malloc(thumbnail.size()));
        std::memcpy(data->data, thumbnail.constData(), thumbnail.size());
        data->size = static_cast<unsigned int>(thumbnail.size());
    }
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    exif_data_unref(data);
    QByteArray segment(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    std::free(bytes);
    return segment;
}

// `jpeg` with `segment` as its first marker segment (APP1).
inline QByteArray WithExif(QByteArray jpeg, const QByteArray& segment) {
    const int length = static_cast<int>(segment.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(static_cast<char>((length >> 8) & 0xFF));
    app1.append(static_cast<char>(length & 0xFF));
    app1.append(segment);
    jpeg.insert(2, app1);  // after the start-of-image marker
    return jpeg;
}

// `picture` (as stored, before nOrientation turns it) with `preview`
// embedded.
inline QByteArray JpegWithPreview(const QImage& picture, const QImage& preview,
                                  int nOrientation = 1, int nQuality = 90) {
    return WithExif(Encode(picture, "jpeg", nQuality),
                    ExifSegment(nOrientation, Encode(preview, "jpeg", 85)));
}

}  // namespace mainwnd::test
