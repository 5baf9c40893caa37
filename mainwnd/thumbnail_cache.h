// The desktop's shared thumbnail folder ("large": 256 × 256 PNGs named by
// the MD5 of the original's file URI, with Thumb::URI and Thumb::MTime; on a
// screen with a device pixel ratio above 1 "x-large", 512 × 512), so that a
// second start draws at once and file managers reuse what we made.
// Every operation is plain file I/O on its own: safe from any thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class CThumbnailCache {
public:
    static constexpr int kSize = 256;
    static constexpr int kXLargeSize = 512;

    // strFolder: where the thumbnails go; empty for the desktop's folder of
    // that size, $XDG_CACHE_HOME/thumbnails/large (~/.cache/thumbnails/large)
    // for kSize, .../x-large for kXLargeSize. nSize: the longest side kept.
    explicit CThumbnailCache(QString strFolder = {}, int nSize = kSize);

    // The thumbnail size for a device pixel ratio: a card's box at a ratio
    // above 1 holds more pixels than a "large" thumbnail has.
    static int SizeForRatio(qreal ratio) { return ratio > 1.0 ? kXLargeSize : kSize; }

    static QString DefaultFolder(int nSize = kSize);
    const QString& Folder() const { return m_strFolder; }
    int Size() const { return m_nSize; }

    // "file:///..." as the desktop spells it (percent-encoded).
    static QByteArray FileUri(const QString& strPath);
    // Folder + "/" + lower-case hex MD5 of the URI + ".png".
    QString ThumbnailPath(const QString& strPath) const;

    // The thumbnail of strPath when it is there, whole, and made from the
    // file as it is now (URI and modification time match); null otherwise.
    // *pOriginal receives the original's size when the thumbnail records it.
    QImage Read(const QString& strPath, QSize* pOriginal = nullptr) const;

    // Stores `picture` (scaled down to fit Size() × Size() when larger) as the
    // thumbnail of strPath, replacing any old one in one step. False with the
    // reason in *pError when the file or the folder cannot be written.
    bool Write(const QString& strPath, const QImage& picture, const QSize& original,
               QString* pError = nullptr) const;

    // Deletes the thumbnail of strPath (a capture deleted through the
    // program takes its thumbnail with it). True when none is left.
    bool Remove(const QString& strPath) const;

private:
    bool MakeFolder(QString* pError) const;

    QString m_strFolder;
    int m_nSize = kSize;
};
