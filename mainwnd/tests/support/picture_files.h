// Picture files for the cell and loader tests: two-colour pictures whose
// cut shows where the crop falls, and files that lie about their size.
#pragma once

#include <array>
#include <cstdint>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

namespace mainwnd::test {

inline const QColor kFirstColour(220, 20, 20);   // the top or left part
inline const QColor kSecondColour(20, 20, 220);  // the rest

// w × h: the first `split` columns (bWide) or rows (tall) in the first
// colour, the rest in the second.
inline QImage TwoColour(int w, int h, int split, bool bWide) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(kSecondColour);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((bWide ? x : y) < split) picture.setPixelColor(x, y, kFirstColour);
    return picture;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes) == bytes.size();
}

inline QByteArray Encode(const QImage& picture, const char* format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(picture);
    return bytes;
}

inline std::uint32_t Crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void PutBigEndian(QByteArray* bytes, qsizetype at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        (*bytes)[at + i] = static_cast<char>((value >> (8 * (width - 1 - i))) & 0xFF);
}

// A PNG whose header claims w × h pixels (CRC kept valid) followed by the
// data of a tiny picture and nothing more.
inline QByteArray PngClaiming(int w, int h) {
    QByteArray bytes = Encode(QImage(4, 4, QImage::Format_RGB32), "png");
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ..., CRC.
    PutBigEndian(&bytes, 16, static_cast<std::uint32_t>(w), 4);
    PutBigEndian(&bytes, 20, static_cast<std::uint32_t>(h), 4);
    PutBigEndian(&bytes, 29, Crc32(bytes.mid(12, 17)), 4);
    return bytes;
}

// A JPEG whose frame header claims w × h pixels, with the scan of a tiny one.
inline QByteArray JpegClaiming(int w, int h) {
    QImage tiny(8, 8, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    QByteArray bytes = Encode(tiny, "jpeg");
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0) return {};
    // FF C0, length (2), precision (1), height (2), width (2).
    PutBigEndian(&bytes, sof + 5, static_cast<std::uint32_t>(h), 2);
    PutBigEndian(&bytes, sof + 7, static_cast<std::uint32_t>(w), 2);
    return bytes;
}

}  // namespace mainwnd::test
