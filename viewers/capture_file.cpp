#include "capture_file.h"

#include <algorithm>

#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QStringDecoder>

#include <uikit/ui_strings.h>

namespace {

void SetError(QString* pError, const QString& text) {
    if (pError != nullptr) *pError = text;
}

// Where to cut bytes so that no UTF-8 sequence is split: before a lead byte
// whose sequence runs past the end.
qsizetype Utf8Boundary(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // continuation: look further back
        int length = 1;
        if ((byte & 0xE0) == 0xC0)
            length = 2;
        else if ((byte & 0xF0) == 0xE0)
            length = 3;
        else if ((byte & 0xF8) == 0xF0)
            length = 4;
        return length > back ? size - back : size;
    }
    return size;  // only continuation bytes: invalid anyway, replaced on decoding
}

}  // namespace

std::optional<CaptureText> ReadCaptureText(const QString& strPath, qint64 nMaxBytes,
                                           QString* pError) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(pError, QStringLiteral("%1 cannot be read: %2").arg(strPath, file.errorString()));
        return std::nullopt;
    }
    QByteArray bytes = file.read(std::max<qint64>(nMaxBytes, 0));
    if (file.error() != QFileDevice::NoError) {
        SetError(pError, QStringLiteral("%1 cannot be read: %2").arg(strPath, file.errorString()));
        return std::nullopt;
    }
    CaptureText text;
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    } else if (!file.atEnd()) {
        bytes.truncate(Utf8Boundary(bytes));
        text.nBytesLeft = std::max<qint64>(file.size() - bytes.size(), 1);
    }
    text.nBytesRead = bytes.size();
    // A byte-order mark is part of what the capture holds: kept as U+FEFF.
    // A sequence the file ends inside becomes U+FFFD too, not a decoder state.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    text.strText = decoder.decode(bytes);
    return text;
}

QString ShownCaptureText(const CaptureText& text) {
    if (text.nBytesLeft <= 0) return text.strText;
    const QLocale c = QLocale::c();
    const auto size = [&c](qint64 bytes) {
        return c.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    };
    QString shown = text.strText;
    if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('\n'))) shown += QLatin1Char('\n');
    return shown + QLatin1Char('\n') +
           UiString(IDS_TEXT_CUT).arg(size(text.nBytesRead), size(text.nBytesLeft));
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
