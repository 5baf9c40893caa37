#include "capture_file.h"

#include <QFile>
#include <QImageReader>
#include <QStringDecoder>

namespace {

void SetError(QString* pError, const QString& text) {
    if (pError != nullptr) *pError = text;
}

}  // namespace

std::optional<QString> ReadCaptureText(const QString& strPath, QString* pError) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(pError, QStringLiteral("%1 cannot be read: %2").arg(strPath, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        SetError(pError, QStringLiteral("%1 cannot be read: %2").arg(strPath, file.errorString()));
        return std::nullopt;
    }
    const qsizetype end = bytes.indexOf('\0');
    // A byte-order mark is part of what the capture holds: kept as U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.constData(), end < 0 ? bytes.size() : end));
}

QImage LoadCapturePicture(const QString& strPath, QString* pError) {
    QImageReader reader(strPath);
    reader.setAutoTransform(true);
    // Qt's own guard, set to what the pixel limit allows, so a decoder that
    // finds more pixels than its header claimed still stops.
    reader.setAllocationLimit(static_cast<int>(kMaxCapturePixels * 4 / (1024 * 1024)) + 1);
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        SetError(pError,
                 QStringLiteral("%1 is not a picture: %2").arg(strPath, reader.errorString()));
        return {};
    }
    if (static_cast<std::int64_t>(stored.width()) * stored.height() > kMaxCapturePixels) {
        SetError(pError, QStringLiteral("%1 claims %2 × %3 pixels, more than this program shows")
                             .arg(strPath)
                             .arg(stored.width())
                             .arg(stored.height()));
        return {};
    }
    QImage picture;
    if (!reader.read(&picture)) {
        SetError(pError,
                 QStringLiteral("%1 cannot be decoded: %2").arg(strPath, reader.errorString()));
        return {};
    }
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
