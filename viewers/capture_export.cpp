/*
 * Copies a capture file into a chosen folder under its own name, and puts a capture on the
 * clipboard as text or as a picture. The export streams the file in 1 MiB chunks through
 * QSaveFile, so the target appears, or replaces an existing file of that name, only on a
 * successful commit. Each failure writes a message through the optional error pointer and returns
 * false.
 */
#include "capture_export.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include "capture_file.h"

namespace {

void SetError(QString* pError, const QString& text) {
    if (pError != nullptr) *pError = text;
}

}  // namespace

bool ExportCaptureFile(const QString& strSource, const QString& strFolder, QString* pError) {
    // fileName() is empty for a path ending in a separator, such as "/tmp/", so that path is
    // rejected before anything is opened.
    const QString name = QFileInfo(strSource).fileName();
    if (name.isEmpty()) {
        SetError(pError, QStringLiteral("\"%1\" names no file").arg(strSource));
        return false;
    }
    QFile source(strSource);
    if (!source.open(QIODevice::ReadOnly)) {
        SetError(pError,
                 QStringLiteral("%1 cannot be read: %2").arg(strSource, source.errorString()));
        return false;
    }
    const QString target = QDir(strFolder).filePath(name);
    // The temporary file lives in the target folder, so the final rename
    // stays on one file system and is atomic; an unfinished one is removed
    // when the writer goes.
    QSaveFile writer(target);
    // Without the direct-write fallback, a folder where no temporary file can be made causes open
    // to fail instead of writing the target in place.
    writer.setDirectWriteFallback(false);
    if (!writer.open(QIODevice::WriteOnly)) {
        SetError(pError,
                 QStringLiteral("%1 cannot be written: %2").arg(target, writer.errorString()));
        return false;
    }
    // 1 << 20 is 1,048,576 bytes per read, so memory use stays the same whatever the capture's
    // size.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(buffer.data(), kChunk);
        if (got < 0) {
            SetError(pError,
                     QStringLiteral("%1 cannot be read: %2").arg(strSource, source.errorString()));
            // cancelWriting marks the write as failed, so the temporary file is discarded rather
            // than committed.
            writer.cancelWriting();
            return false;
        }
        // read returns 0 at end of file, which ends the copy normally.
        if (got == 0) break;
        if (writer.write(buffer.constData(), got) != got) {
            SetError(pError,
                     QStringLiteral("%1 cannot be written: %2").arg(target, writer.errorString()));
            writer.cancelWriting();
            return false;
        }
    }
    if (!writer.commit()) {
        SetError(pError,
                 QStringLiteral("%1 cannot be written: %2").arg(target, writer.errorString()));
        return false;
    }
    return true;
}

bool CopyCaptureToClipboard(const QString& strPath, QClipboard* pClipboard) {
    if (pClipboard == nullptr) return false;
    // The kind is chosen by lowercased suffix alone, so "NOTE.TXT" counts as text. Other suffixes,
    // including recordings, return false without touching the clipboard.
    const QString suffix = QFileInfo(strPath).suffix().toLower();
    if (suffix == QLatin1String("txt")) {
        // What the viewer shows, with its closing line when the clip was cut.
        const std::optional<CaptureText> text = ReadCaptureText(strPath, kMaxCaptureTextBytes);
        // A clip that cannot be read leaves the clipboard as it was.
        if (!text) return false;
        pClipboard->setText(ShownCaptureText(*text));
        return true;
    }
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg")) {
        const QImage picture = LoadCapturePicture(strPath);
        if (picture.isNull()) return false;
        // Transparent parts would paste as black in many programs.
        QImage onWhite(picture.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter dc(&onWhite);
        // The picture is drawn at the origin on a canvas of the same size, so white shows only
        // where the picture is transparent.
        dc.drawImage(0, 0, picture);
        // end() finishes painting before the image is handed to the clipboard.
        dc.end();
        pClipboard->setImage(onWhite);
        return true;
    }
    return false;
}
