#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QtMath>

#include "skin/render.h"

// The artwork lives in a static library: naming its initialiser here makes
// the linker keep it in every program that loads a picture.
static void InitArtResources() { Q_INIT_RESOURCE(art); }

void InitSkinResources() {
    static const bool done = [] {
        InitArtResources();
        return true;
    }();
    (void)done;
}

QString SkinResourcePath(const QString& type, unsigned id, int scale) {
    if (scale > 1) return QStringLiteral(":/%1/%2@%3x.png").arg(type.toLower()).arg(id).arg(scale);
    return QStringLiteral(":/%1/%2.png").arg(type.toLower()).arg(id);
}

qreal SkinPixelRatio() { return qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0; }

namespace {

// The resolution a picture is loaded at: 2x for any ratio above 1 (fractional
// ones reduce it, which stays sharper than enlarging the designed picture),
// the designed picture otherwise and where no 2x one was drawn.
QImage LoadSkinPicture(const QString& type, unsigned id, qreal ratio) {
    if (ratio > 1.0) {
        const QString path = SkinResourcePath(type, id, 2);
        if (QFile::exists(path)) {
            QImage image(path);
            if (!image.isNull()) {
                image.setDevicePixelRatio(2.0);
                return image;
            }
        }
    }
    const QString path = SkinResourcePath(type, id);
    if (!QFile::exists(path)) return {};
    QImage image(path);
    image.setDevicePixelRatio(1.0);
    return image;
}

}  // namespace

bool LoadPngResource(unsigned id, const QString& type, QImage* out) {
    return LoadPngResource(id, type, out, SkinPixelRatio());
}

bool LoadPngResource(unsigned id, const QString& type, QImage* out, qreal ratio) {
    InitSkinResources();
    if (out == nullptr) return false;
    const QImage image = LoadSkinPicture(type, id, ratio);
    if (image.isNull()) return false;
    *out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

QSize SkinSize(const QImage& image) { return image.deviceIndependentSize().toSize(); }

QRect SkinSourceRect(const QImage& image, const QRect& designed) {
    const qreal ratio = image.devicePixelRatio();
    if (ratio == 1.0) return designed;
    return QRect(qRound(designed.x() * ratio), qRound(designed.y() * ratio),
                 qRound(designed.width() * ratio), qRound(designed.height() * ratio));
}

bool EnsureCanvas(QImage& canvas, const QSize& size, qreal ratio) {
    const QSize pixels(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
    if (!canvas.isNull() && canvas.size() == pixels && canvas.devicePixelRatio() == ratio &&
        canvas.format() == QImage::Format_ARGB32_Premultiplied)
        return false;
    canvas = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    return true;
}

void DrawSkinPiece(QPainter& dc, const QRect& target, const QImage& image, const QRect& source) {
    const QRect from = SkinSourceRect(image, source);
    const qreal ratio = dc.device() != nullptr ? dc.device()->devicePixelRatio() : 1.0;
    const QTransform& world = dc.worldTransform();
    if (ratio == qFloor(ratio) || !world.isAffine() || world.isRotating() || world.isScaling()) {
        dc.drawImage(target, image, from);
        return;
    }
    // Both edges rounded on their own, so a neighbour starting where this
    // piece ends starts on the very same device pixel.
    const QRectF placed = world.mapRect(QRectF(target));
    const QRect device(
        QPoint(qRound(placed.left() * ratio), qRound(placed.top() * ratio)),
        QPoint(qRound(placed.right() * ratio) - 1, qRound(placed.bottom() * ratio) - 1));
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
    dc.drawImage(device, image, from);
    dc.restore();
}

bool CImageEx::LoadFromResource(unsigned id, bool clearTransparent) {
    Destroy();
    InitSkinResources();
    const QImage image = LoadSkinPicture(QString::fromLatin1(kResPng), id, SkinPixelRatio());
    if (image.isNull()) return false;
    // Straight alpha keeps the stored colour of every pixel as decoded.
    m_image = image.convertToFormat(QImage::Format_ARGB32);
    if (clearTransparent) {
        for (int y = 0; y < m_image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = 0; x < m_image.width(); ++x) {
                if (qAlpha(line[x]) == 0) line[x] = 0;
            }
        }
    }
    return true;
}
