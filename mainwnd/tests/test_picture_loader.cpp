// Pictures decoded away from the window thread, at the size the box needs,
// through the thumbnail cache; bad files end as a failure, not a crash.
#include <sys/resource.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "mainwnd/picture_loader.h"
#include "mainwnd/thumbnail_cache.h"

#include "exif_files.h"
#include "picture_files.h"
#include "window_test_util.h"

namespace {

using mainwnd::test::kFirstColour;
using mainwnd::test::kSecondColour;

const QSize kWideBox(178, 186);
const QSize kNarrowBox(186, 138);

// Holds the decoding threads at the hook until opened, or lets a counted
// few through.
class Gate {
public:
    void Pass(const QString&) {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_nArrived;
        m_arrived.notify_all();
        m_open.wait(lock, [this] { return m_bOpen || m_nPermits > 0; });
        if (!m_bOpen) --m_nPermits;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        m_open.notify_all();
    }
    void Allow(int n) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nPermits += n;
        m_open.notify_all();
    }
    bool WaitArrived(int n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_nArrived >= n; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open, m_arrived;
    int m_nArrived = 0;
    int m_nPermits = 0;
    bool m_bOpen = false;
};

// Opens the gate when a test ends early, before the loader waits for its
// threads: declared after the loader, it goes first.
struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.Open(); }
};

bool Near(const QColor& a, const QColor& b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

long MaxRssKb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class PictureLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_pCache =
            std::make_unique<CThumbnailCache>(m_dir.filePath(QStringLiteral("thumbnails/large")));
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(mainwnd::test::WriteFile(path, bytes));
        return path;
    }

    // Requests and waits for the answer; the picture, null when it failed.
    QImage Load(CPictureLoader& loader, const QString& path, const QSize& box) {
        loader.Request(path, box);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !loader.Pending(path, box); }))
            << qPrintable(path);
        return loader.Picture(path, box);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CThumbnailCache> m_pCache;
};

struct CropCase {
    QSize picture, box;
    QRect expected;
};

TEST(PictureLoaderRules, CropRectKeepsTheTopLeftAtTheBoxProportions) {
    const CropCase cases[] = {
        // Relatively wider: whole height, width = height × 178 / 186.
        {{800, 200}, {178, 186}, {0, 0, 191, 200}},
        // Relatively taller: whole width, height = width × 186 / 178.
        {{200, 800}, {178, 186}, {0, 0, 200, 208}},
        // A 4:3 photo in the narrow box (186 × 138 is relatively wider).
        {{4032, 3024}, {186, 138}, {0, 0, 4032, 2991}},
        // Same proportions: all of it.
        {{356, 372}, {178, 186}, {0, 0, 356, 372}},
        // One pixel wide never gives an empty cut.
        {{1, 5000}, {178, 186}, {0, 0, 1, 1}},
    };
    for (const CropCase& c : cases)
        EXPECT_EQ(CPictureLoader::CropRect(c.picture, c.box), c.expected)
            << c.picture.width() << "x" << c.picture.height();
    EXPECT_TRUE(CPictureLoader::CropRect(QSize(0, 10), QSize(10, 10)).isEmpty());
}

TEST(PictureLoaderRules, DecodeSizeIsTheThumbnailUnlessTheBoxNeedsMore) {
    const struct {
        QSize original, box, expected;
        int thumbnail = 256;
    } cases[] = {
        {{4032, 3024}, kWideBox, {256, 192}},  // the thumbnail covers the box
        {{4032, 3024}, kNarrowBox, {256, 192}},
        {{3840, 2160}, kWideBox, {331, 186}},  // 16:9: its height must reach 186
        {{4000, 1000}, kWideBox, {744, 186}},  // a panorama
        {{100, 50}, kWideBox, {100, 50}},      // never above the original
        {{60000, 100}, kWideBox, {2048, 4}},   // never above the side limit
        // At a ratio of 2: the box in device pixels, the x-large thumbnail.
        {{4032, 3024}, kWideBox * 2, {512, 384}, 512},
        {{3840, 2160}, kWideBox * 2, {662, 372}, 512},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPictureLoader::DecodeSize(c.original, c.box, c.thumbnail), c.expected)
            << c.original.width();
}

TEST_F(PictureLoaderTest, DecodesOffTheWindowThreadAndReportsWhenReady) {
    const QString path =
        Write(QStringLiteral("wide.png"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(800, 200, 150, true), "png"));
    Gate gate;  // outlives the loader's threads
    CPictureLoader loader(m_pCache.get(), nullptr, 1);
    std::atomic<QThread*> decodingThread{nullptr};
    loader.SetDecodeHook([&](const QString& p) {
        decodingThread = QThread::currentThread();
        gate.Pass(p);
    });
    QSignalSpy ready(&loader, &CPictureLoader::pictureReady);

    // The decode is held at the gate: Request still returns.
    loader.Request(path, kWideBox);
    ASSERT_TRUE(gate.WaitArrived(1));
    EXPECT_TRUE(loader.Pending(path, kWideBox));
    EXPECT_TRUE(loader.Picture(path, kWideBox).isNull());
    loader.Request(path, kWideBox);  // already under way: not queued again
    EXPECT_EQ(loader.QueuedCount(), 0);
    gate.Open();

    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }));
    EXPECT_EQ(ready.at(0).at(0).toString(), path);
    EXPECT_NE(decodingThread.load(), QThread::currentThread());
    const QImage picture = loader.Picture(path, kWideBox);
    ASSERT_EQ(picture.size(), kWideBox);
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    // Cut 191 × 200 from the left: red for 150 of its 191 columns.
    EXPECT_TRUE(Near(picture.pixelColor(10, 90), kFirstColour));
    EXPECT_TRUE(Near(picture.pixelColor(120, 90), kFirstColour));
    EXPECT_TRUE(Near(picture.pixelColor(150, 90), kSecondColour));
    EXPECT_TRUE(Near(picture.pixelColor(175, 90), kSecondColour));
    // And its thumbnail is kept for the next start, once nothing waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_pCache->Read(path).isNull(); }));
}

TEST_F(PictureLoaderTest, ThumbnailsAreWrittenOnlyWhenNoPictureWaits) {
    const QByteArray bytes =
        mainwnd::test::Encode(mainwnd::test::TwoColour(800, 600, 300, true), "jpeg");
    QStringList paths;
    for (int i = 0; i < 3; ++i) paths << Write(QStringLiteral("p%1.jpg").arg(i), bytes);
    Gate gate;  // outlives the loader's threads
    CPictureLoader loader(m_pCache.get(), nullptr, 1);
    std::mutex mutex;
    QStringList written;  // the thumbnails present as each decode begins
    loader.SetDecodeHook([&](const QString& p) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const QString& path : paths)
                if (!m_pCache->Read(path).isNull())
                    written << QFileInfo(path).fileName() + "@" + QFileInfo(p).fileName();
        }
        gate.Pass(p);
    });
    OpenOnExit opener{gate};
    QSignalSpy ready(&loader, &CPictureLoader::pictureReady);
    for (const QString& path : paths) loader.Request(path, kWideBox);
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 3; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.QueuedCount() == 0; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(written.isEmpty()) << qPrintable(written.join(u' '));
    }
    // Then all three are written.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(paths.begin(), paths.end(),
                           [&](const QString& p) { return !m_pCache->Read(p).isNull(); });
    }));
}

TEST_F(PictureLoaderTest, AForgottenFileLosesItsUnwrittenThumbnail) {
    const QString first =
        Write(QStringLiteral("first.jpg"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(800, 600, 300, true), "jpeg"));
    const QString second =
        Write(QStringLiteral("second.jpg"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(800, 600, 300, true), "jpeg"));
    Gate gate;  // outlives the loader's threads
    CPictureLoader loader(m_pCache.get(), nullptr, 1);
    loader.SetDecodeHook([&](const QString& p) { gate.Pass(p); });
    OpenOnExit opener{gate};
    loader.Request(first, kWideBox);
    loader.Request(second, kWideBox);
    // The first decoded; its thumbnail waits behind the second's decode.
    gate.Allow(1);
    ASSERT_TRUE(gate.WaitArrived(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.Pending(first, kWideBox); }));
    // The file changed meanwhile: its old picture must not be kept for it.
    loader.Forget(first);
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_pCache->Read(second).isNull(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.QueuedCount() == 0; }));
    EXPECT_TRUE(m_pCache->Read(first).isNull());
}

TEST_F(PictureLoaderTest, FreshThumbnailIsUsedWithoutTheOriginal) {
    const QString path =
        Write(QStringLiteral("photo.jpg"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(1200, 900, 300, false), "jpeg"));
    QString error;
    ASSERT_FALSE(CPictureLoader::Decode(path, kWideBox, m_pCache.get(), &error).isNull())
        << qPrintable(error);
    ASSERT_FALSE(m_pCache->Read(path).isNull());

    // The original's bytes are spoiled, its time kept: only the thumbnail
    // can still give the picture.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    ASSERT_TRUE(mainwnd::test::WriteFile(path, QByteArray(2000, 'x')));
    struct utimbuf times {
        st.st_atime, st.st_mtime
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);

    const QImage fromThumb = CPictureLoader::Decode(path, kWideBox, m_pCache.get(), &error);
    ASSERT_FALSE(fromThumb.isNull()) << qPrintable(error);
    EXPECT_TRUE(Near(fromThumb.pixelColor(90, 10), kFirstColour));
    EXPECT_TRUE(Near(fromThumb.pixelColor(90, 180), kSecondColour));
    // Without the cache the spoiled original is what it is.
    EXPECT_TRUE(CPictureLoader::Decode(path, kWideBox, nullptr, &error).isNull());
}

TEST_F(PictureLoaderTest, ThumbnailTooSmallForTheBoxIsNotUsed) {
    // A panorama's 256-pixel thumbnail is 32 pixels high: the box needs 186.
    const QString path =
        Write(QStringLiteral("pano.png"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(2048, 256, 2048, true), "png"));
    QImage wrong(256, 32, QImage::Format_RGB32);
    wrong.fill(Qt::green);
    ASSERT_TRUE(m_pCache->Write(path, wrong, QSize(2048, 256)));
    QString error;
    const QImage picture = CPictureLoader::Decode(path, kWideBox, m_pCache.get(), &error);
    ASSERT_FALSE(picture.isNull()) << qPrintable(error);
    EXPECT_TRUE(Near(picture.pixelColor(90, 90), kFirstColour));
}

TEST_F(PictureLoaderTest, BadFilesFailWithoutHugeAllocations) {
    QByteArray truncated =
        mainwnd::test::Encode(mainwnd::test::TwoColour(600, 600, 300, true), "png");
    truncated.truncate(truncated.size() / 2);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not-a-picture.jpg", QByteArray("this is a text file, not a picture\n").repeated(50)},
        {"empty.jpg", QByteArray()},
        {"truncated.png", truncated},
        {"huge.png", mainwnd::test::PngClaiming(60000, 60000)},
        {"huge.jpg", mainwnd::test::JpegClaiming(60000, 60000)},
        // Within the pixel limit but holding no data: the scaled decode fails
        // without ever making the full-size picture.
        {"large-empty.png", mainwnd::test::PngClaiming(10000, 10000)},
        {"large-empty.jpg", mainwnd::test::JpegClaiming(10000, 10000)},
    };
    CPictureLoader loader(m_pCache.get(), nullptr, 2);
    const long rssBefore = MaxRssKb();
    for (const auto& c : cases) {
        const QString path = Write(QString::fromLatin1(c.name), c.bytes);
        const QImage picture = Load(loader, path, kWideBox);
        EXPECT_TRUE(picture.isNull() || picture.size() == kWideBox) << c.name;
        if (picture.isNull()) {
            EXPECT_TRUE(loader.Failed(path, kWideBox)) << c.name;
        }
    }
    for (const char* name : {"not-a-picture.jpg", "empty.jpg", "huge.png", "huge.jpg"})
        EXPECT_TRUE(loader.Failed(m_dir.filePath(QString::fromLatin1(name)), kWideBox)) << name;
    // A failure is remembered: no decode again until the file is forgotten.
    const QString bad = m_dir.filePath(QStringLiteral("not-a-picture.jpg"));
    loader.Request(bad, kWideBox);
    EXPECT_FALSE(loader.Pending(bad, kWideBox));
    loader.Forget(bad);
    EXPECT_FALSE(loader.Failed(bad, kWideBox));
    EXPECT_LT(MaxRssKb() - rssBefore, 200 * 1024);
}

TEST_F(PictureLoaderTest, CancelTakesQueuedDecodesOffTheQueue) {
    const QByteArray bytes =
        mainwnd::test::Encode(mainwnd::test::TwoColour(300, 300, 100, true), "png");
    Gate gate;  // outlives the loader's threads
    CPictureLoader loader(nullptr, nullptr, 1);
    std::atomic<int> decodes{0};
    loader.SetDecodeHook([&](const QString& p) {
        ++decodes;
        gate.Pass(p);
    });
    QSignalSpy ready(&loader, &CPictureLoader::pictureReady);
    QStringList paths;
    for (int i = 0; i < 100; ++i) paths << Write(QStringLiteral("p%1.png").arg(i), bytes);
    for (const QString& path : paths) loader.Request(path, kWideBox);
    ASSERT_TRUE(gate.WaitArrived(1));  // the first is running, 99 wait
    EXPECT_EQ(loader.QueuedCount(), 99);
    // Scrolled past: all of them leave the drawn range.
    for (const QString& path : paths) loader.Cancel(path);
    EXPECT_EQ(loader.QueuedCount(), 0);
    EXPECT_FALSE(loader.Pending(paths[50], kWideBox));
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }));
    // The running one finished and is kept; nothing else was decoded.
    QCoreApplication::processEvents();
    EXPECT_EQ(decodes.load(), 1);
    EXPECT_FALSE(loader.Picture(paths[0], kWideBox).isNull());
    // Coming back into view queues it again.
    loader.Request(paths[50], kWideBox);
    EXPECT_TRUE(loader.Pending(paths[50], kWideBox));
}

TEST_F(PictureLoaderTest, EmbeddedPreviewShowsUntilTheDecodeReplacesIt) {
    // The preview is green, the picture itself red over blue: what is shown
    // tells which one it is.
    QImage green(160, 120, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString path = Write(
        QStringLiteral("camera.jpg"),
        mainwnd::test::JpegWithPreview(mainwnd::test::TwoColour(1200, 900, 450, false), green));
    const QString plain =
        Write(QStringLiteral("plain.jpg"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(1200, 900, 450, false), "jpeg"));
    Gate gate;  // outlives the loader's threads
    CPictureLoader loader(m_pCache.get(), nullptr, 1);
    loader.SetDecodeHook([&](const QString& p) { gate.Pass(p); });
    const OpenOnExit opener{gate};
    QSignalSpy ready(&loader, &CPictureLoader::pictureReady);

    loader.Request(path, kWideBox);
    loader.Request(plain, kWideBox);
    // Both files' quick steps run before either decode: the decode of the
    // first is held, the preview already here, the plain file waiting.
    ASSERT_TRUE(gate.WaitArrived(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 30000));
    bool bPreliminary = false;
    QImage shown = loader.Picture(path, kWideBox, &bPreliminary);
    ASSERT_EQ(shown.size(), kWideBox);
    EXPECT_TRUE(bPreliminary);
    EXPECT_TRUE(Near(shown.pixelColor(90, 90), QColor(Qt::green)));
    EXPECT_TRUE(loader.Pending(path, kWideBox));
    EXPECT_TRUE(loader.Picture(plain, kWideBox).isNull());

    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !loader.Pending(path, kWideBox) && !loader.Pending(plain, kWideBox); }));
    shown = loader.Picture(path, kWideBox, &bPreliminary);
    EXPECT_FALSE(bPreliminary);
    EXPECT_TRUE(Near(shown.pixelColor(90, 10), kFirstColour));
    EXPECT_TRUE(Near(shown.pixelColor(90, 180), kSecondColour));

    // Next start: the thumbnail finishes the quick step; no decode, no preview.
    CPictureLoader again(m_pCache.get(), nullptr, 1);
    std::atomic<int> decodes{0};
    again.SetDecodeHook([&](const QString&) { ++decodes; });
    const QImage fromThumb = Load(again, path, kWideBox);
    EXPECT_TRUE(Near(fromThumb.pixelColor(90, 10), kFirstColour));
    EXPECT_EQ(decodes.load(), 0);
}

TEST_F(PictureLoaderTest, ACancelledPreviewIsNotLeftStanding) {
    QImage green(160, 120, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QByteArray bytes =
        mainwnd::test::JpegWithPreview(mainwnd::test::TwoColour(1200, 900, 450, false), green);
    const QString first = Write(QStringLiteral("a.jpg"), bytes);
    const QString second = Write(QStringLiteral("b.jpg"), bytes);
    Gate gate;  // outlives the loader's threads
    CPictureLoader loader(nullptr, nullptr, 1);
    loader.SetDecodeHook([&](const QString& p) { gate.Pass(p); });
    const OpenOnExit opener{gate};
    QSignalSpy ready(&loader, &CPictureLoader::pictureReady);
    // The one thread held on a plain picture while both cameras' files queue.
    const QString plain =
        Write(QStringLiteral("plain.png"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(300, 300, 100, true), "png"));
    loader.Request(plain, kWideBox);
    ASSERT_TRUE(gate.WaitArrived(1));
    loader.Request(first, kWideBox);
    loader.Request(second, kWideBox);
    // Let the plain one end: both quick steps come before the next decode,
    // the first's, held in turn; the second's waits in the queue.
    gate.Allow(1);
    ASSERT_TRUE(gate.WaitArrived(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 3; }, 30000));
    ASSERT_FALSE(loader.Picture(second, kWideBox).isNull());
    // Scrolled away before its decode began: neither decode nor preview stays.
    loader.Cancel(second);
    EXPECT_FALSE(loader.Pending(second, kWideBox));
    EXPECT_TRUE(loader.Picture(second, kWideBox).isNull());
    gate.Open();
}

TEST_F(PictureLoaderTest, ForgottenWhileDecodingIsThrownAway) {
    const QString path =
        Write(QStringLiteral("changing.png"),
              mainwnd::test::Encode(mainwnd::test::TwoColour(300, 300, 100, true), "png"));
    Gate gate;  // outlives the loader's threads
    CPictureLoader loader(nullptr, nullptr, 1);
    loader.SetDecodeHook([&](const QString& p) { gate.Pass(p); });
    QSignalSpy ready(&loader, &CPictureLoader::pictureReady);
    loader.Request(path, kWideBox);
    ASSERT_TRUE(gate.WaitArrived(1));
    loader.Forget(path);  // the file changed while it was decoded
    EXPECT_FALSE(loader.Pending(path, kWideBox));
    gate.Open();
    // Give the stale result time to arrive: it is not kept, not announced.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ready.count(), 0);
    EXPECT_TRUE(loader.Picture(path, kWideBox).isNull());
}

TEST_F(PictureLoaderTest, KeepsAtMostTheBoundedNumberOfPictures) {
    const QByteArray bytes =
        mainwnd::test::Encode(mainwnd::test::TwoColour(64, 64, 32, true), "png");
    CPictureLoader loader(nullptr, nullptr, 3);
    QStringList paths;
    for (int i = 0; i < CPictureLoader::kCacheEntries + 10; ++i) {
        paths << Write(QStringLiteral("s%1.png").arg(i), bytes);
        loader.Request(paths.back(), kNarrowBox);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QString& p : paths)
            if (loader.Pending(p, kNarrowBox)) return false;
        return true;
    }));
    EXPECT_EQ(loader.CachedCount(), CPictureLoader::kCacheEntries);
    // The box is part of what is kept: the wide box is another picture.
    EXPECT_TRUE(loader.Picture(paths.back(), kWideBox).isNull());
}

TEST_F(PictureLoaderTest, DestroyedWithDecodesQueuedAndRunning) {
    const QByteArray bytes =
        mainwnd::test::Encode(mainwnd::test::TwoColour(500, 500, 100, true), "png");
    auto loader = std::make_unique<CPictureLoader>(nullptr, nullptr, 2);
    for (int i = 0; i < 20; ++i)
        loader->Request(Write(QStringLiteral("d%1.png").arg(i), bytes), kWideBox);
    loader.reset();  // joins its threads; undelivered results die with it
    QCoreApplication::processEvents();
    SUCCEED();
}

}  // namespace
