// The desktop's shared thumbnail folder ("large": 256 × 256 PNGs named by
// the MD5 of the original's file URI, with Thumb::URI and Thumb::MTime), so
// that a second start draws at once and file managers reuse what we made.
// Every operation is plain file I/O on its own: safe from any thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class CThumbnailCache {
public:
    static constexpr int kSize = 256;

    // strFolder: where the thumbnails go; empty for the desktop's folder,
    // $XDG_CACHE_HOME/thumbnails/large (~/.cache/thumbnails/large).
    explicit CThumbnailCache(QString strFolder = {});

    static QString DefaultFolder();
    const QString& Folder() const { return m_strFolder; }

    // "file:///..." as the desktop spells it (percent-encoded).
    static QByteArray FileUri(const QString& strPath);
    // Folder + "/" + lower-case hex MD5 of the URI + ".png".
    QString ThumbnailPath(const QString& strPath) const;

    // The thumbnail of strPath when it is there, whole, and made from the
    // file as it is now (URI and modification time match); null otherwise.
    // *pOriginal receives the original's size when the thumbnail records it.
    QImage Read(const QString& strPath, QSize* pOriginal = nullptr) const;

    // Stores `picture` (scaled down to fit 256 × 256 when larger) as the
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
};
