/*
 * Builds the benchmarks' test material on disk and reads the process's resident memory. MakePhoto
 * paints a gradient picture with coloured spots, then adds per-pixel grain so it does not compress
 * away; WritePhoto saves that as JPEG. MakeCaptures takes photos already on disk, hard-links them
 * as pictures, writes text and recording files through WriteFile, and returns each path with its
 * item kind. Any failed write ends the process with exit code 1 instead of returning.
 */
#include "bench_captures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <uikit/item_kind.h>

namespace fs = std::filesystem;

namespace bench {

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

QImage MakePhoto(int nVariant, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // Laid out for a 12-megapixel phone picture, scaled to the size asked for.
    p.scale(size.width() / 4032.0, size.height() / 3024.0);
    QLinearGradient sky(0, 0, 4032, 3024);
    sky.setColorAt(0, QColor::fromHsv((nVariant * 80) % 360, 180, 230));
    sky.setColorAt(1, QColor::fromHsv((nVariant * 80 + 140) % 360, 200, 90));
    p.fillRect(QRect(0, 0, 4032, 3024), sky);
    for (int i = 0; i < 24; ++i) {
        const QPointF centre(400 + (i * 997 + nVariant * 331) % 3300,
                             300 + (i * 613 + nVariant * 211) % 2500);
        QRadialGradient spot(centre, 150 + (i * 37) % 400);
        spot.setColorAt(0, QColor::fromHsv((i * 29 + nVariant * 50) % 360, 220, 250, 220));
        spot.setColorAt(1, QColor(0, 0, 0, 0));
        p.setBrush(spot);
        p.setPen(Qt::NoPen);
        p.drawEllipse(centre, 550.0, 550.0);
    }
    // The painter is ended before the pixels are changed by hand through scanLine.
    p.end();
    // Sensor grain: a phone's JPEG of this size is megabytes, and its entropy
    // data is what a scaled decode still has to read through.
    std::uint32_t seed = 0x9e3779b9u * static_cast<std::uint32_t>(nVariant + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so grain runs from -16 to 15; the same offset goes
            // to all three channels and each is clamped to 0..255.
            const int grain = static_cast<int>(seed >> 27) - 16;
            const QRgb c = line[x];
            line[x] =
                qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                     std::clamp(qBlue(c) + grain, 0, 255));
        }
    }
    return image;
}

void WritePhoto(const fs::path& path, int nVariant, const QSize& size) {
    const QImage image = MakePhoto(nVariant, size);
    QImageWriter writer(QString::fromStdString(path.string()), "jpeg");
    writer.setQuality(90);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(),
                     qPrintable(writer.errorString()));
        std::exit(1);
    }
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::vector<Capture> MakeCaptures(const fs::path& data, int nCount,
                                  const std::vector<fs::path>& photos, const TextMaker& makeText) {
    fs::create_directories(data);
    std::vector<Capture> captures;
    captures.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        const std::string stem = "capture" + std::to_string(i);
        fs::path path;
        int kind = 0;
        // i % 3 picks the kind and i / 3 the place within it: i = 7 is a text clip, and makeText
        // gets 2.
        switch (i % 3) {
            case 0:
                path = data / (stem + ".jpg");
                // Photos are used in turn: with two photos, i = 9 links photos[1]. photos must not
                // be empty, and this overload throws if the link cannot be made.
                fs::create_hard_link(photos[static_cast<size_t>(i / 3) % photos.size()], path);
                kind = kKindImage;
                break;
            case 1: {
                path = data / (stem + ".txt");
                if (makeText) {
                    WriteFile(path, makeText(i / 3));
                    kind = kKindText;
                    break;
                }
                // Without makeText the 45-character phrase is added until the text reaches 300:
                // "Note 1: " is 8 characters, so seven phrases make 323.
                std::string text = "Note " + std::to_string(i) + ": ";
                while (text.size() < 300) text += "the quick brown fox jumps over the lazy dog, ";
                WriteFile(path, text);
                kind = kKindText;
                break;
            }
            default:
                path = data / (stem + ".m4a");
                WriteFile(path, std::string(2048, '\x5a'));
                kind = kKindRecording;
                break;
        }
        captures.push_back({QString::fromStdString(path.string()), kind});
    }
    return captures;
}

}  // namespace bench
