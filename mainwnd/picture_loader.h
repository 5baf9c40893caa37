// Decodes the pictures of image cells away from the window thread, at the
// size the cell shows them, through the desktop's thumbnail cache. Lives on
// the window thread: every public call belongs there; results arrive there
// through pictureReady.
//
// Each request runs in two steps. The quick one, taken before any slow one
// waiting, uses what is cheap: a fresh thumbnail finishes the request; else
// the preview a camera embeds in its JPEG is delivered as a preliminary
// picture. The slow step decodes the file itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

class CThumbnailCache;

class CPictureLoader : public QObject {
    Q_OBJECT

public:
    // Decoded pictures kept after their cells let go of them: at most this
    // many (each about 130 KB at a cell's box size, so about 8 MB in all).
    static constexpr int kCacheEntries = 64;
    // Originals above this many pixels are not decoded (a 108-megapixel
    // phone picture still is); a file that claims more shows the plain card.
    static constexpr std::int64_t kMaxPixels = 120'000'000;
    // No side of a decoded picture exceeds this, whatever the box needs.
    static constexpr int kMaxDecodedSide = 2048;

    // pThumbnails: where thumbnails are read and written (not owned; may be
    // null: then every picture is decoded from its file). nThreads: decoding
    // threads, 0 for a default that leaves a core to the window.
    explicit CPictureLoader(CThumbnailCache* pThumbnails, QObject* parent = nullptr,
                            int nThreads = 0);
    ~CPictureLoader() override;

    // Queues the decoding of strPath for a box of `box` pixels, unless it is
    // decoded, queued, running or known to fail. Returns at once.
    void Request(const QString& strPath, const QSize& box);
    // The picture for that box: already cut to the box's proportions (top
    // left) and scaled to the box's size; null until decoded. Until the
    // decode ends it may be the embedded preview: *pPreliminary says so.
    QImage Picture(const QString& strPath, const QSize& box, bool* pPreliminary = nullptr);
    // Whether decoding it failed (not a picture, damaged, too large).
    bool Failed(const QString& strPath, const QSize& box) const;
    // Whether a decode for it is queued or running.
    bool Pending(const QString& strPath, const QSize& box) const;
    // Takes queued decodes of strPath off the queue (its cell left the view);
    // one already running still finishes and is kept.
    void Cancel(const QString& strPath);
    // The file changed: forgets its pictures, failures and decodes in
    // progress (their results are thrown away).
    void Forget(const QString& strPath);

    CThumbnailCache* Thumbnails() const { return m_pThumbnails; }
    int QueuedCount() const;
    int CachedCount() const { return static_cast<int>(m_lru.size()); }

    // The part of a picture the cell shows in a box: from the top-left
    // corner, the box's proportions, the whole width of a relatively taller
    // picture or the whole height of a relatively wider one.
    static QRect CropRect(const QSize& picture, const QSize& box);
    // The size to decode an original at: within the thumbnail size (256 ×
    // 256 unless told) unless the box needs more of it, never above the original.
    static QSize DecodeSize(const QSize& original, const QSize& box, int nThumbnailSize = 256);

    // Test hook, run on the decoding thread before each decode of a file.
    void SetDecodeHook(std::function<void(const QString&)> hook);

    // A thumbnail decoded but not written yet.
    struct ThumbnailWrite {
        QString strPath;
        QImage picture;
        QSize original;
    };
    // Thumbnails waiting to be written, at most; beyond, a worker writes
    // at once. Each holds its decoded picture (about 200 KB, 750 KB at
    // ratio 2); a wide window's screen holds 28 cards.
    static constexpr int kMaxDeferredWrites = 32;

    // Decodes on the calling thread, as a worker does; a reason in *pError
    // when it fails. Used by the workers and by benchmarks. The thumbnail a
    // decode makes is written at once, or handed to *pDeferred (its picture
    // null when none is due) for the caller to write later.
    static QImage Decode(const QString& strPath, const QSize& box, CThumbnailCache* pThumbnails,
                         QString* pError, ThumbnailWrite* pDeferred = nullptr);

protected:
    // The workers' wake-up: finished decodes are waiting.
    void customEvent(QEvent* event) override;

signals:
    // A requested picture is decoded or has failed; its cell may draw again.
    void pictureReady(const QString& strPath);

private:
    struct Job {
        QString strKey;
        QString strPath;
        QSize box;
        std::uint64_t nTicket = 0;
    };

    struct Result {
        Job job;
        QImage picture;
        bool bPreliminary = false;
    };

    static QString Key(const QString& strPath, const QSize& box);
    void WorkerLoop();
    // Takes the finished decodes over on the window thread.
    void TakeResults();
    void Deliver(const Job& job, const QImage& picture, bool bPreliminary);
    // The quick step on a worker: the finished picture when a thumbnail
    // gives it (*pDone), else the embedded preview or nothing.
    static QImage QuickStep(const Job& job, CThumbnailCache* pThumbnails, bool* pDone);
    void PostResult(Result result);
    void Store(const QString& strKey, const QImage& picture);

    CThumbnailCache* m_pThumbnails;

    // Window thread only.
    std::list<std::pair<QString, QImage>> m_lru;  // most recent first
    QHash<QString, std::list<std::pair<QString, QImage>>::iterator> m_lruIndex;
    QHash<QString, std::uint64_t> m_inFlight;  // key -> ticket, queued or running
    QHash<QString, bool> m_failed;
    QHash<QString, QImage> m_previews;  // key -> preliminary picture, while in flight
    std::uint64_t m_nNextTicket = 1;

    // Shared with the workers.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_quick;  // first steps, taken before any slow one
    std::deque<Job> m_queue;  // decodes of the files themselves
    // Thumbnails are written only when no picture waits: a PNG write takes
    // as long as a decode, and the screen needs the decodes.
    std::deque<ThumbnailWrite> m_writes;
    // Finished decodes cross to the window thread here, under m_mutex, with
    // one wake-up per batch.
    std::vector<Result> m_results;
    bool m_bStop = false;
    std::function<void(const QString&)> m_hook;
    std::vector<std::thread> m_workers;
};
