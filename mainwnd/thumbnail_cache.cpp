#include "thumbnail_cache.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <zlib.h>

namespace {

constexpr const char* kKeyUri = "Thumb::URI";
constexpr const char* kKeyMTime = "Thumb::MTime";
constexpr const char* kKeyWidth = "Thumb::Image::Width";
constexpr const char* kKeyHeight = "Thumb::Image::Height";

// Seconds since 1970 of the file's last change; false when it has none
// (missing): without it a thumbnail could never be checked, so none is kept.
bool ModificationTime(const QString& strPath, qint64* pSeconds) {
    struct stat st {};
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0) return false;
    *pSeconds = static_cast<qint64>(st.st_mtime);
    return true;
}

void AppendBigEndian32(QByteArray* bytes, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes->append(static_cast<char>((value >> shift) & 0xFF));
}

// One uncompressed text chunk: the keys are plain tEXt, which every reader
// of the desktop's thumbnails understands.
QByteArray TextChunk(const char* key, const QByteArray& value) {
    QByteArray body("tEXt");
    body += key;
    body += '\0';
    body += value;
    QByteArray chunk;
    AppendBigEndian32(&chunk, static_cast<quint32>(body.size() - 4));
    chunk += body;
    AppendBigEndian32(
        &chunk, static_cast<quint32>(::crc32(0L, reinterpret_cast<const Bytef*>(body.constData()),
                                             static_cast<uInt>(body.size()))));
    return chunk;
}

// Some writers store the time with a fraction; the seconds are what count.
bool ParseSeconds(const QString& text, qint64* pSeconds) {
    const QString whole = text.section(QLatin1Char('.'), 0, 0).trimmed();
    bool ok = false;
    *pSeconds = whole.toLongLong(&ok);
    return ok;
}

}  // namespace

CThumbnailCache::CThumbnailCache(QString strFolder, int nSize)
    : m_strFolder(std::move(strFolder)), m_nSize(nSize > kSize ? kXLargeSize : kSize) {
    if (m_strFolder.isEmpty()) m_strFolder = DefaultFolder(m_nSize);
}

QString CThumbnailCache::DefaultFolder(int nSize) {
    QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    // The desktop ignores a relative XDG_CACHE_HOME; so do we.
    if (cacheHome.isEmpty() || QDir::isRelativePath(cacheHome))
        cacheHome = QDir::homePath() + QStringLiteral("/.cache");
    return cacheHome + (nSize > kSize ? QStringLiteral("/thumbnails/x-large")
                                      : QStringLiteral("/thumbnails/large"));
}

QByteArray CThumbnailCache::FileUri(const QString& strPath) {
    return QUrl::fromLocalFile(QFileInfo(strPath).absoluteFilePath()).toEncoded();
}

QString CThumbnailCache::ThumbnailPath(const QString& strPath) const {
    const QByteArray md5 = QCryptographicHash::hash(FileUri(strPath), QCryptographicHash::Md5);
    return m_strFolder + QLatin1Char('/') + QString::fromLatin1(md5.toHex()) +
           QStringLiteral(".png");
}

QImage CThumbnailCache::Read(const QString& strPath, QSize* pOriginal) const {
    qint64 mtime = 0;
    if (!ModificationTime(strPath, &mtime)) return {};
    QImageReader reader(ThumbnailPath(strPath), "png");
    // The size is checked before any pixel is decoded; a thumbnail is small,
    // so its keys are read with its pixels (the reader's own key list splits
    // keys at "::").
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > m_nSize || size.height() > m_nSize) return {};
    QImage thumb;
    if (!reader.read(&thumb)) return {};  // damaged: the caller makes a new one
    if (thumb.text(QString::fromLatin1(kKeyUri)).toLatin1() != FileUri(strPath)) return {};
    qint64 thumbTime = 0;
    if (!ParseSeconds(thumb.text(QString::fromLatin1(kKeyMTime)), &thumbTime) || thumbTime != mtime)
        return {};
    if (pOriginal != nullptr) {
        bool okW = false, okH = false;
        const int w = thumb.text(QString::fromLatin1(kKeyWidth)).toInt(&okW);
        const int h = thumb.text(QString::fromLatin1(kKeyHeight)).toInt(&okH);
        *pOriginal = okW && okH && w > 0 && h > 0 ? QSize(w, h) : QSize();
    }
    return thumb;
}

bool CThumbnailCache::MakeFolder(QString* pError) const {
    // Created owner-only, level by level, as the desktop's thumbnail folders
    // are; folders that already exist keep their modes.
    const QString absolute = QDir::cleanPath(QDir(m_strFolder).absolutePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray encoded = QFile::encodeName(path);
        if (::mkdir(encoded.constData(), 0700) == 0 || errno == EEXIST) continue;
        if (pError != nullptr)
            *pError = QStringLiteral("cannot make the thumbnail folder %1: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!QFileInfo(absolute).isDir()) {
        if (pError != nullptr) *pError = QStringLiteral("%1 is not a folder").arg(absolute);
        return false;
    }
    return true;
}

bool CThumbnailCache::Write(const QString& strPath, const QImage& picture, const QSize& original,
                            QString* pError) const {
    auto fail = [pError](const QString& reason) {
        if (pError != nullptr) *pError = reason;
        return false;
    };
    if (picture.isNull()) return fail(QStringLiteral("no picture to keep for %1").arg(strPath));
    qint64 mtime = 0;
    if (!ModificationTime(strPath, &mtime))
        return fail(QStringLiteral("cannot keep a thumbnail of %1: the file is gone").arg(strPath));
    if (!MakeFolder(pError)) return false;

    QImage thumb = picture;
    if (thumb.width() > m_nSize || thumb.height() > m_nSize)
        thumb = thumb.scaled(m_nSize, m_nSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // 8-bit RGBA with full alpha, as the desktop expects.
    thumb = thumb.convertToFormat(QImage::Format_ARGB32);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(thumb))
            return fail(QStringLiteral("cannot make the thumbnail of %1: %2")
                            .arg(strPath, writer.errorString()));
    }
    // The keys go right after the header (signature 8 + IHDR 25 bytes), before
    // the pixels, so a reader checks them without decoding.
    constexpr qsizetype kAfterHeader = 33;
    if (png.size() < kAfterHeader || png.mid(12, 4) != "IHDR")
        return fail(
            QStringLiteral("cannot make the thumbnail of %1: unexpected PNG layout").arg(strPath));
    QByteArray keys =
        TextChunk(kKeyUri, FileUri(strPath)) + TextChunk(kKeyMTime, QByteArray::number(mtime));
    if (original.isValid()) {
        keys += TextChunk(kKeyWidth, QByteArray::number(original.width()));
        keys += TextChunk(kKeyHeight, QByteArray::number(original.height()));
    }
    png.insert(kAfterHeader, keys);

    // A temporary file in the same folder renamed over the old one: a reader
    // never sees half a thumbnail.
    const QString target = ThumbnailPath(strPath);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return fail(
            QStringLiteral("cannot write the thumbnail %1: %2").arg(target, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(png) != png.size()) {
        file.cancelWriting();
        return fail(
            QStringLiteral("cannot write the thumbnail %1: %2").arg(target, file.errorString()));
    }
    if (!file.commit())
        return fail(
            QStringLiteral("cannot write the thumbnail %1: %2").arg(target, file.errorString()));
    return true;
}

bool CThumbnailCache::Remove(const QString& strPath) const {
    const QString target = ThumbnailPath(strPath);
    return QFile::remove(target) || !QFileInfo::exists(target);
}
