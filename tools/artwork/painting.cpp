/*
 * Shared painting helpers for the artwork: design-size queries, antialiasing setup, a
 * premultiplied box blur and the drop shadow built on it, clearing, seeded grain, a fixed font,
 * and colour and path shortcuts. Sizes are given in design units, and the helpers scale them by
 * the image's device pixel ratio where they work on raw pixels. drawShadow renders a shape to its
 * own layer, blurs that layer with boxBlur, and composites it. clearRect and addGrain write 32-bit
 * pixels directly into scan lines.
 */
#include "painting.h"

#include <algorithm>
#include <random>
#include <vector>

#include <QFontDatabase>

namespace art {

// Example: a 512×512 image with a device pixel ratio of 2 has a design size of 256×256.
QSize designSize(const QImage& image) { return image.deviceIndependentSize().toSize(); }

QSize designSize(const QPainter& p) {
    const QPaintDevice* device = p.device();
    const qreal ratio = device->devicePixelRatio();
    return QSize(qRound(device->width() / ratio), qRound(device->height() / ratio));
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

namespace {

// One horizontal pass over rows of 4-channel pixels; `stride` steps between
// neighbours so the same code blurs columns.
void blurLine(uchar* base, int count, int stride, int radius, std::vector<int>& tmp) {
    // Results go to `tmp` and are copied back only at the end, so the sliding window always reads
    // unblurred neighbours.
    tmp.assign(static_cast<size_t>(count) * 4, 0);
    const int window = 2 * radius + 1;
    for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            // Indices outside the line are clamped, which repeats the edge pixel rather than
            // fading in transparency.
            const int k = std::clamp(i, 0, count - 1);
            sum += base[k * stride + c];
        }
        for (int i = 0; i < count; ++i) {
            // This is a rounded average. With radius 1 over the values 0, 0, 90 the outputs are 0,
            // 30 and 60.
            tmp[static_cast<size_t>(i) * 4 + c] = (sum + window / 2) / window;
            const int out = std::clamp(i - radius, 0, count - 1);
            const int in = std::clamp(i + radius + 1, 0, count - 1);
            // The window slides by one pixel: the value leaving on the left is subtracted and the
            // next value on the right is added.
            sum += base[in * stride + c] - base[out * stride + c];
        }
    }
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            base[i * stride + c] = static_cast<uchar>(tmp[static_cast<size_t>(i) * 4 + c]);
}

}  // namespace

void boxBlur(QImage& image, int radius) {
    if (radius <= 0) return;
    // Averaging premultiplied channels keeps transparent pixels from dragging their hidden colour
    // into the edges.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<int> tmp;
    const int w = image.width();
    const int h = image.height();
    const int bpl = static_cast<int>(image.bytesPerLine());
    // Three successive box passes, horizontal then vertical each time, approximate a Gaussian
    // blur.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) blurLine(image.scanLine(y), w, 4, radius, tmp);
        uchar* bits = image.bits();
        // Columns reuse blurLine with the line's byte length as the stride.
        for (int x = 0; x < w; ++x) blurLine(bits + x * 4, h, bpl, radius, tmp);
    }
}

void drawShadow(QPainter& p, const QSize& canvas, const QPainterPath& shape, int radius,
                const QColor& colour, QPointF offset) {
    // The blur works on device pixels: at 2x its radius doubles so the
    // shadow keeps its designed softness.
    const qreal ratio = p.device()->devicePixelRatio();
    // The layer matches the target's device pixels, and setting its ratio lets the shape be drawn
    // in design units and placed at (0, 0).
    QImage layer(canvas * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        prepare(lp);
        lp.setPen(Qt::NoPen);
        lp.setBrush(colour);
        lp.translate(offset);
        lp.drawPath(shape);
    }
    // Example: a radius of 6 at a ratio of 2 blurs by 12 device pixels.
    boxBlur(layer, qRound(radius * ratio));
    p.drawImage(0, 0, layer);
}

void clearRect(QImage& image, const QRect& rect) {
    const qreal ratio = image.devicePixelRatio();
    const QRect device(qRound(rect.x() * ratio), qRound(rect.y() * ratio),
                       qRound(rect.width() * ratio), qRound(rect.height() * ratio));
    // The rectangle is converted to device pixels and clipped to the image, so parts outside are
    // ignored.
    const QRect r = device.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // A zero word is fully transparent in the 32-bit ARGB formats.
        for (int x = r.left(); x <= r.right(); ++x) line[x] = 0;
    }
}

void addGrain(QImage& image, quint32 seed, int amplitude) {
    // A fixed seed reproduces the same grain on every run. A number is drawn for every pixel,
    // skipped ones included, so the noise at a pixel depends only on its position.
    std::mt19937 gen(seed);
    const int span = 2 * amplitude + 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The offset d ranges from −amplitude to +amplitude; an amplitude of 3 gives a span of
            // 7 and offsets from −3 to 3.
            const int d = static_cast<int>(gen() % static_cast<unsigned>(span)) - amplitude;
            const QRgb px = line[x];
            const int a = qAlpha(px);
            // Only fully opaque pixels change, which leaves antialiased edges and premultiplied
            // values untouched.
            if (a != 255) continue;
            line[x] = qRgba(std::clamp(qRed(px) + d, 0, 255), std::clamp(qGreen(px) + d, 0, 255),
                            std::clamp(qBlue(px) + d, 0, 255), a);
        }
    }
}

QFont artFont(int pixelSize, bool bold) {
    // The function-local statics register the font files once, on first use. If loading fails, the
    // regular family falls back to the name "DejaVu Sans".
    static const QString regular = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    static const bool boldLoaded = [] {
        return QFontDatabase::addApplicationFont(
                   QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")) >= 0;
    }();
    (void)boldLoaded;
    QFont f(regular);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    // Turning hinting off keeps glyph shapes consistent across sizes and pixel ratios.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath circlePath(QPointF centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    // Each channel is interpolated and rounded to nearest, so t = 0.5 between 0 and 255 gives 128.
    auto lerp = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

// `c` is taken by value, so the caller's colour is left unchanged.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

}  // namespace art
