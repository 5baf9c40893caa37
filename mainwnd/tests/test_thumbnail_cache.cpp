// The desktop's thumbnail folder: names, keys, modes, freshness, damage.
#include <sys/stat.h>
#include <utime.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "mainwnd/thumbnail_cache.h"

namespace {

// The text chunks of a PNG file, by key, and the chunk type each came in.
struct PngText {
    // This map holds the decoded values, which are filled only from tEXt chunks.
    QMap<QString, QString> values;
    // This map records which chunk type carried each key, so zTXt and iTXt keys appear here
    // without a value.
    QMap<QString, QByteArray> chunkTypes;
};

// The bytes are read as unsigned so high bytes do not sign-extend. PNG stores chunk lengths
// big-endian.
quint32 BigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// The reader walks the chunks after the 8-byte signature. Each chunk takes 12 + length bytes
// (length, type, data, CRC), and the walk stops once fewer than 12 remain. A file that cannot be
// opened gives empty maps.
PngText ReadPngText(const QString& path) {
    PngText result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return result;
    const QByteArray bytes = file.readAll();
    qsizetype at = 8;  // after the signature
    while (at + 12 <= bytes.size()) {
        const quint32 length = BigEndian32(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        const QByteArray data = bytes.mid(at + 8, length);
        // A tEXt chunk holds a Latin-1 key, a NUL byte and then a Latin-1 value.
        if (type == "tEXt") {
            const qsizetype nul = data.indexOf('\0');
            const QString key = QString::fromLatin1(data.left(nul));
            result.values[key] = QString::fromLatin1(data.mid(nul + 1));
            result.chunkTypes[key] = type;
        } else if (type == "zTXt" || type == "iTXt") {
            const qsizetype nul = data.indexOf('\0');
            result.chunkTypes[QString::fromLatin1(data.left(nul))] = type;
        }
        // A cut-off length just runs past the end, and the loop condition ends the walk. CRCs are
        // not checked.
        at += 12 + length;
    }
    return result;
}

// Both access and modification time are set to the given seconds. The modification time is what
// the cache compares.
void SetMTime(const QString& path, qint64 seconds) {
    struct utimbuf times {};
    times.actime = static_cast<time_t>(seconds);
    times.modtime = static_cast<time_t>(seconds);
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Only the permission bits are returned, and a failed stat gives -1.
int ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
}

class ThumbnailCacheTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The folder is not created here, so Write has to make cache/thumbnails/large itself.
        m_strFolder = m_dir.filePath(QStringLiteral("cache/thumbnails/large"));
        // The space in the original's name makes its URI percent-encoded.
        m_strOriginal = m_dir.filePath(QStringLiteral("photo one.jpg"));
        // The original's bytes do not matter to the cache; its time does.
        QFile file(m_strOriginal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not looked at");
        file.close();
        SetMTime(m_strOriginal, 1'600'000'000);
    }

    static QImage Picture(int w, int h, QRgb colour) {
        QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
        picture.fill(colour);
        return picture;
    }

    QTemporaryDir m_dir;
    QString m_strFolder;
    QString m_strOriginal;
};

// The expected names are the MD5 hex of the URI bytes, followed by ".png".
TEST(ThumbnailCacheNames, FileNameIsMd5OfTheEncodedUri) {
    // Expected names computed with another tool from the URIs as the desktop
    // spells them (spaces and non-ASCII letters percent-encoded).
    CThumbnailCache cache(QStringLiteral("/somewhere/large"));
    EXPECT_EQ(CThumbnailCache::FileUri(QStringLiteral("/home/jens/photo/me.png")),
              QByteArray("file:///home/jens/photo/me.png"));
    EXPECT_EQ(cache.ThumbnailPath(QStringLiteral("/home/jens/photo/me.png")),
              QStringLiteral("/somewhere/large/d40775e596682f2a16d1b834c221c0a2.png"));
    EXPECT_EQ(CThumbnailCache::FileUri(QString::fromUtf8("/tmp/a b\xC3\xBC.jpg")),
              QByteArray("file:///tmp/a%20b%C3%BC.jpg"));
    EXPECT_EQ(cache.ThumbnailPath(QString::fromUtf8("/tmp/a b\xC3\xBC.jpg")),
              QStringLiteral("/somewhere/large/cf65c1add9e7b5d3b2fd5126b1009e01.png"));
}

TEST(ThumbnailCacheNames, DefaultFolderFollowsXdgCacheHome) {
    // The variable is saved here and restored at the end, so later tests see the environment
    // unchanged.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/var/tmp/somecache");
    EXPECT_EQ(CThumbnailCache::DefaultFolder(),
              QStringLiteral("/var/tmp/somecache/thumbnails/large"));
    EXPECT_EQ(CThumbnailCache().Folder(), QStringLiteral("/var/tmp/somecache/thumbnails/large"));
    // At a device pixel ratio above 1 the cards need the 512 × 512 ones.
    EXPECT_EQ(CThumbnailCache(QString(), CThumbnailCache::SizeForRatio(2.0)).Folder(),
              QStringLiteral("/var/tmp/somecache/thumbnails/x-large"));
    EXPECT_EQ(CThumbnailCache(QString(), CThumbnailCache::SizeForRatio(1.5)).Folder(),
              QStringLiteral("/var/tmp/somecache/thumbnails/x-large"));
    EXPECT_EQ(CThumbnailCache(QString(), CThumbnailCache::SizeForRatio(1.0)).Folder(),
              QStringLiteral("/var/tmp/somecache/thumbnails/large"));
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(CThumbnailCache::DefaultFolder(),
              QDir::homePath() + QStringLiteral("/.cache/thumbnails/large"));
    // A relative setting is not a cache home.
    qputenv("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(CThumbnailCache::DefaultFolder(),
              QDir::homePath() + QStringLiteral("/.cache/thumbnails/large"));
    if (saved.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", saved);
}

TEST_F(ThumbnailCacheTest, WritesAPrivateScaledPngWithTheKeys) {
    CThumbnailCache cache(m_strFolder);
    QString error;
    // A 1024 × 512 picture comes out at 256 × 128: the longer side is brought to 256 and the 2:1
    // shape is kept. The Width key records 4032, the original's width, not the picture's.
    ASSERT_TRUE(cache.Write(m_strOriginal, Picture(1024, 512, qRgb(200, 30, 30)), QSize(4032, 2016),
                            &error))
        << qPrintable(error);
    const QString thumbPath = cache.ThumbnailPath(m_strOriginal);
    ASSERT_TRUE(QFileInfo::exists(thumbPath));

    // The thumbnail is 0600, and the folders the cache made are 0700.
    EXPECT_EQ(ModeOf(thumbPath), 0600);
    EXPECT_EQ(ModeOf(m_strFolder), 0700);
    EXPECT_EQ(ModeOf(m_dir.filePath(QStringLiteral("cache/thumbnails"))), 0700);
    // Nothing else is left in the folder (the temporary went by rename).
    EXPECT_EQ(QDir(m_strFolder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const PngText text = ReadPngText(thumbPath);
    EXPECT_EQ(text.values.value(QStringLiteral("Thumb::URI")),
              QString::fromLatin1(CThumbnailCache::FileUri(m_strOriginal)));
    // The MTime key is the original's modification time in seconds, as set in SetUp.
    EXPECT_EQ(text.values.value(QStringLiteral("Thumb::MTime")), QStringLiteral("1600000000"));
    EXPECT_EQ(text.chunkTypes.value(QStringLiteral("Thumb::URI")), QByteArray("tEXt"));
    EXPECT_EQ(text.values.value(QStringLiteral("Thumb::Image::Width")), QStringLiteral("4032"));

    QImage stored(thumbPath);
    EXPECT_EQ(stored.size(), QSize(256, 128));
    EXPECT_TRUE(stored.hasAlphaChannel());
}

TEST_F(ThumbnailCacheTest, ReadsAFreshThumbnailAndItsOriginalSize) {
    CThumbnailCache cache(m_strFolder);
    ASSERT_TRUE(
        cache.Write(m_strOriginal, Picture(200, 100, qRgb(10, 200, 10)), QSize(2000, 1000)));
    QSize original;
    const QImage thumb = cache.Read(m_strOriginal, &original);
    ASSERT_FALSE(thumb.isNull());
    // A picture smaller than the limit is stored at its own size.
    EXPECT_EQ(thumb.size(), QSize(200, 100));  // smaller ones are kept as they are
    EXPECT_EQ(QColor(thumb.pixel(100, 50)), QColor(10, 200, 10));
    EXPECT_EQ(original, QSize(2000, 1000));
}

TEST_F(ThumbnailCacheTest, StaleOrDamagedThumbnailsAreIgnoredAndReplaced) {
    CThumbnailCache cache(m_strFolder);
    const QString thumbPath = cache.ThumbnailPath(m_strOriginal);

    // Stale: the original changed after the thumbnail was made.
    ASSERT_TRUE(cache.Write(m_strOriginal, Picture(64, 64, qRgb(255, 0, 0)), QSize(64, 64)));
    // Moving the original's time 100 seconds later makes the stored MTime key stale. Read then
    // returns null, and the next Write records 1600000100.
    SetMTime(m_strOriginal, 1'600'000'100);
    EXPECT_TRUE(cache.Read(m_strOriginal).isNull());
    ASSERT_TRUE(cache.Write(m_strOriginal, Picture(64, 64, qRgb(0, 0, 255)), QSize(64, 64)));
    QImage thumb = cache.Read(m_strOriginal);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(QColor(thumb.pixel(3, 3)), QColor(0, 0, 255));
    EXPECT_EQ(ReadPngText(thumbPath).values.value(QStringLiteral("Thumb::MTime")),
              QStringLiteral("1600000100"));

    // Damaged: cut in half.
    QFile file(thumbPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Cutting the file to half its size leaves a PNG that Read must reject.
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    EXPECT_TRUE(cache.Read(m_strOriginal).isNull());
    ASSERT_TRUE(cache.Write(m_strOriginal, Picture(64, 64, qRgb(0, 255, 0)), QSize(64, 64)));
    thumb = cache.Read(m_strOriginal);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(QColor(thumb.pixel(3, 3)), QColor(0, 255, 0));

    // Not a PNG at all.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("garbage");
    file.close();
    EXPECT_TRUE(cache.Read(m_strOriginal).isNull());
}

TEST_F(ThumbnailCacheTest, ThumbnailOfAnotherFileUnderThisNameIsIgnored) {
    CThumbnailCache cache(m_strFolder);
    const QString other = m_dir.filePath(QStringLiteral("other.jpg"));
    QFile::copy(m_strOriginal, other);
    SetMTime(other, 1'600'000'000);
    ASSERT_TRUE(cache.Write(other, Picture(32, 32, qRgb(1, 2, 3)), QSize(32, 32)));
    // Both originals share the same modification time, so only the URI key can tell this thumbnail
    // apart.
    ASSERT_TRUE(QFile::rename(cache.ThumbnailPath(other), cache.ThumbnailPath(m_strOriginal)));
    EXPECT_TRUE(cache.Read(m_strOriginal).isNull());
}

TEST_F(ThumbnailCacheTest, OversizedThumbnailIsIgnored) {
    // A 300-pixel "thumbnail" with the right keys: not one of ours, not read.
    CThumbnailCache cache(m_strFolder);
    ASSERT_TRUE(cache.Write(m_strOriginal, Picture(8, 8, qRgb(1, 2, 3)), QSize(8, 8)));
    // 300 pixels exceeds the large cache's 256, so this file is refused even with matching URI and
    // MTime keys.
    QImage big = Picture(300, 300, qRgb(1, 2, 3)).convertToFormat(QImage::Format_ARGB32);
    big.setText(QStringLiteral("Thumb::URI"),
                QString::fromLatin1(CThumbnailCache::FileUri(m_strOriginal)));
    big.setText(QStringLiteral("Thumb::MTime"), QStringLiteral("1600000000"));
    ASSERT_TRUE(big.save(cache.ThumbnailPath(m_strOriginal), "png"));
    EXPECT_TRUE(cache.Read(m_strOriginal).isNull());
}

TEST_F(ThumbnailCacheTest, AnXLargeCacheKeepsAndReadsUpTo512AndALargeOneRefusesThose) {
    CThumbnailCache xlarge(m_strFolder, CThumbnailCache::kXLargeSize);
    ASSERT_TRUE(xlarge.Write(m_strOriginal, Picture(2000, 1000, qRgb(9, 9, 9)), QSize(2000, 1000)));
    const QImage thumb = xlarge.Read(m_strOriginal);
    // The x-large cache brings 2000 × 1000 down to 512 × 256. A large cache reading the same file
    // refuses it because 512 is above 256.
    EXPECT_EQ(thumb.size(), QSize(512, 256));
    EXPECT_TRUE(CThumbnailCache(m_strFolder).Read(m_strOriginal).isNull());
}

TEST_F(ThumbnailCacheTest, RemoveTakesTheThumbnailAway) {
    CThumbnailCache cache(m_strFolder);
    ASSERT_TRUE(cache.Write(m_strOriginal, Picture(32, 32, qRgb(1, 2, 3)), QSize(32, 32)));
    EXPECT_TRUE(cache.Remove(m_strOriginal));
    EXPECT_FALSE(QFileInfo::exists(cache.ThumbnailPath(m_strOriginal)));
    EXPECT_TRUE(cache.Read(m_strOriginal).isNull());
    // Removing a thumbnail that is already gone still reports success.
    EXPECT_TRUE(cache.Remove(m_strOriginal));  // nothing left is fine
}

TEST_F(ThumbnailCacheTest, NothingIsKeptForAMissingOriginalOrAnUnwritableFolder) {
    QString error;
    CThumbnailCache cache(m_strFolder);
    // A missing original makes Write fail, with an error that names the file.
    EXPECT_FALSE(cache.Write(m_dir.filePath(QStringLiteral("gone.jpg")), Picture(8, 8, 0xff000000),
                             QSize(8, 8), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone"))) << qPrintable(error);

    // The folder would have to be made inside a plain file.
    CThumbnailCache blocked(m_strOriginal + QStringLiteral("/large"));
    error.clear();
    EXPECT_FALSE(blocked.Write(m_strOriginal, Picture(8, 8, 0xff000000), QSize(8, 8), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("thumbnail folder"))) << qPrintable(error);
}

}  // namespace
