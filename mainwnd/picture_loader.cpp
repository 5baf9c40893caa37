/*
 * Decodes pictures for given boxes on a small pool of worker threads and hands the results back on
 * the thread that owns this object. Request gives each job a ticket, records it in m_inFlight and
 * queues it on m_quick. A worker takes quick jobs before slow ones: QuickStep either finishes from
 * a thumbnail or posts the embedded JPEG preview and moves the job to m_queue, where Decode reads
 * the file. Thumbnail writes wait in m_writes until both job queues are empty. Results gather in
 * m_results under m_mutex, one posted event per batch runs TakeResults and Deliver, and Deliver
 * drops any result whose ticket no longer matches.
 */
#include "picture_loader.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QImageReader>
#include <QThread>

#include "embedded_preview.h"
#include "thumbnail_cache.h"

namespace {

// The one event type PostResult posts to wake the owning thread, registered once when the program
// starts.
const QEvent::Type kResultsWaiting = static_cast<QEvent::Type>(QEvent::registerEventType());

// Whether a picture of this size, cut to the box's proportions, still has
// at least the box's pixels (it is never enlarged to fill the box).
bool Covers(const QSize& picture, const QSize& box) {
    // Example: a 300 × 200 picture in a 256 × 256 box fails, because 200 is below 256.
    return picture.width() >= box.width() && picture.height() >= box.height();
}

// A thumbnail that can stand for the original in this box: a small
// original is its own thumbnail; otherwise it must hold the box's pixels
// (a panorama's may not).
bool ThumbnailServes(const QImage& thumb, const QSize& original, const QSize& box) {
    // Example: a 100 × 80 original with a 100 × 80 thumbnail serves a 256 × 256 box, though it
    // does not cover it. The size test needs a valid original size from the cache.
    return !thumb.isNull() &&
           (Covers(thumb.size(), box) || (original.isValid() && thumb.size() == original));
}

// Cut to the box's proportions from the top left, at the box's size.
QImage FitToBox(const QImage& source, const QSize& box) {
    // The crop already has the box's proportions, so scaling while ignoring the aspect ratio does
    // not distort it. The result is converted to premultiplied ARGB.
    const QRect crop = CPictureLoader::CropRect(source.size(), box);
    return source.copy(crop)
        .scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

CPictureLoader::CPictureLoader(CThumbnailCache* pThumbnails, QObject* parent, int nThreads)
    : QObject(parent), m_pThumbnails(pThumbnails) {
    // The default keeps one core back and uses between 1 and 3 workers: 8 ideal threads give 3, 2
    // give 1, and 1 gives 0, which is raised to 1.
    if (nThreads <= 0) nThreads = std::clamp(QThread::idealThreadCount() - 1, 1, 3);
    // The workers start at once and block on m_wake until a queue has work or m_bStop is set.
    for (int i = 0; i < nThreads; ++i) m_workers.emplace_back([this] { WorkerLoop(); });
}

// The flag is set and the queues are cleared under the lock, so no worker can take new work.
// notify_all wakes every waiting worker to see the flag, and join waits for any decode already
// under way.
CPictureLoader::~CPictureLoader() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_quick.clear();
        m_queue.clear();
        // Unwritten thumbnails are made again at the next start.
        m_writes.clear();
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) worker.join();
    // Results not taken over yet die with the loader, undelivered.
}

// Example: path /a/b.jpg in a 256 × 192 box gives "256x192|/a/b.jpg". The same file in two boxes
// has two keys and two cache entries.
QString CPictureLoader::Key(const QString& strPath, const QSize& box) {
    return QStringLiteral("%1x%2|").arg(box.width()).arg(box.height()) + strPath;
}

namespace {

// The first '|' always ends the size part, so a path that itself contains '|' comes back whole.
QString PathOfKey(const QString& key) { return key.mid(key.indexOf(QLatin1Char('|')) + 1); }

}  // namespace

void CPictureLoader::Request(const QString& strPath, const QSize& box) {
    if (strPath.isEmpty() || box.isEmpty()) return;
    const QString key = Key(strPath, box);
    // A key already cached, queued, running or failed is not queued again. A failure is only
    // cleared by Forget.
    if (m_lruIndex.contains(key) || m_inFlight.contains(key) || m_failed.contains(key)) return;
    // Tickets only increase, so a key that is forgotten and then requested again gets a new
    // ticket, and a result for the old one fails the check in Deliver.
    Job job{key, strPath, box, m_nNextTicket++};
    m_inFlight.insert(key, job.nTicket);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quick.push_back(std::move(job));
    }
    m_wake.notify_one();
}

// Returns the full picture when cached, otherwise the preliminary preview, otherwise a null image.
QImage CPictureLoader::Picture(const QString& strPath, const QSize& box, bool* pPreliminary) {
    if (pPreliminary != nullptr) *pPreliminary = false;
    const QString key = Key(strPath, box);
    const auto found = m_lruIndex.find(key);
    if (found == m_lruIndex.end()) {
        const auto preview = m_previews.constFind(key);
        if (preview == m_previews.constEnd()) return {};
        if (pPreliminary != nullptr) *pPreliminary = true;
        return preview.value();
    }
    // splice moves the node without invalidating iterators, so the iterators in m_lruIndex stay
    // correct.
    m_lru.splice(m_lru.begin(), m_lru, found.value());
    return m_lru.front().second;
}

bool CPictureLoader::Failed(const QString& strPath, const QSize& box) const {
    return m_failed.contains(Key(strPath, box));
}

bool CPictureLoader::Pending(const QString& strPath, const QSize& box) const {
    return m_inFlight.contains(Key(strPath, box));
}

// Jobs a worker is running at the moment are not counted, but thumbnail writes that are waiting
// are.
int CPictureLoader::QueuedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_quick.size() + m_queue.size() + m_writes.size());
}

// Only queued jobs are removed. A job already taken by a worker keeps its ticket in m_inFlight, so
// its result is still delivered, and a quick-step job goes back on m_queue afterwards. After
// Cancel, Pending is false for the removed keys and a new Request queues them again.
void CPictureLoader::Cancel(const QString& strPath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::deque<Job>* queue : {&m_quick, &m_queue}) {
        for (auto it = queue->begin(); it != queue->end();) {
            if (it->strPath == strPath) {
                m_inFlight.remove(it->strKey);
                // No decode is coming to replace it.
                m_previews.remove(it->strKey);
                it = queue->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void CPictureLoader::Forget(const QString& strPath) {
    // Cancel takes m_mutex itself, so it must run before the lock below: std::mutex cannot be
    // locked twice by one thread.
    Cancel(strPath);
    {
        // A thumbnail not written yet shows the file as it was.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_writes, [&](const ThumbnailWrite& w) { return w.strPath == strPath; });
    }
    // Decodes already running finish unseen: their tickets are gone.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();)
        it = PathOfKey(it.key()) == strPath ? m_inFlight.erase(it) : std::next(it);
    for (auto it = m_failed.begin(); it != m_failed.end();)
        it = PathOfKey(it.key()) == strPath ? m_failed.erase(it) : std::next(it);
    for (auto it = m_previews.begin(); it != m_previews.end();)
        it = PathOfKey(it.key()) == strPath ? m_previews.erase(it) : std::next(it);
    for (auto it = m_lru.begin(); it != m_lru.end();) {
        if (PathOfKey(it->first) == strPath) {
            m_lruIndex.remove(it->first);
            it = m_lru.erase(it);
        } else {
            ++it;
        }
    }
}

// A worker copies the hook under the lock and calls the copy outside it, so replacing the hook
// does not race a call in progress.
void CPictureLoader::SetDecodeHook(std::function<void(const QString&)> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(hook);
}

void CPictureLoader::WorkerLoop() {
    for (;;) {
        Job job;
        bool bQuick = false;
        std::function<void(const QString&)> hook;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] {
                return m_bStop || !m_quick.empty() || !m_queue.empty() || !m_writes.empty();
            });
            // Stop is checked before anything else, so work still queued is abandoned.
            if (m_bStop) return;
            // Writes run only when no job is waiting; the predicate guarantees m_writes is not
            // empty here.
            if (m_quick.empty() && m_queue.empty()) {
                ThumbnailWrite write = std::move(m_writes.front());
                m_writes.pop_front();
                lock.unlock();
                // A failed write only costs the next start its time.
                m_pThumbnails->Write(write.strPath, write.picture, write.original, nullptr);
                continue;
            }
            // Every waiting picture shows something before any is decoded in full.
            bQuick = !m_quick.empty();
            std::deque<Job>& queue = bQuick ? m_quick : m_queue;
            job = std::move(queue.front());
            queue.pop_front();
            hook = m_hook;
        }
        if (bQuick) {
            bool bDone = false;
            // When a thumbnail serves the box, the job ends here and never reaches m_queue.
            QImage picture = QuickStep(job, m_pThumbnails, &bDone);
            if (bDone) {
                PostResult(Result{std::move(job), std::move(picture), false});
                continue;
            }
            // The job is copied, not moved, into the preliminary result because it still goes on
            // to m_queue. A null preview posts nothing.
            if (!picture.isNull()) PostResult(Result{job, std::move(picture), true});
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Checking the flag again keeps a stopping loader from receiving new slow work.
                if (m_bStop) return;
                m_queue.push_back(std::move(job));
            }
            continue;
        }
        if (hook) hook(job.strPath);
        QString error;
        ThumbnailWrite write;
        QImage picture = Decode(job.strPath, job.box, m_pThumbnails, &error, &write);
        // A failed decode still posts its null picture, which Deliver records as a failure.
        if (picture.isNull()) qWarning("%s", qUtf8Printable(error));
        PostResult(Result{std::move(job), std::move(picture), false});
        // A null write picture means no thumbnail is due.
        if (write.picture.isNull()) continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Beyond kMaxDeferredWrites, this worker writes the thumbnail itself, outside the
            // lock.
            if (static_cast<int>(m_writes.size()) < kMaxDeferredWrites) {
                m_writes.push_back(std::move(write));
                continue;
            }
        }
        m_pThumbnails->Write(write.strPath, write.picture, write.original, nullptr);
    }
}

// Only the result that finds m_results empty posts an event. TakeResults empties the vector, so
// the next result after a take posts again. Example: three results posted before the owning thread
// runs give one event, and all three are delivered.
void CPictureLoader::PostResult(Result result) {
    bool bWake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bWake = m_results.empty();
        m_results.push_back(std::move(result));
    }
    // One event wakes the window thread for the whole batch behind it.
    if (bWake) QCoreApplication::postEvent(this, new QEvent(kResultsWaiting));
}

QImage CPictureLoader::QuickStep(const Job& job, CThumbnailCache* pThumbnails, bool* pDone) {
    *pDone = false;
    if (pThumbnails != nullptr) {
        QSize original;
        const QImage thumb = pThumbnails->Read(job.strPath, &original);
        if (ThumbnailServes(thumb, original, job.box)) {
            *pDone = true;
            return FitToBox(thumb, job.box);
        }
    }
    QImageReader reader(job.strPath);
    reader.setAutoTransform(true);
    // Files that are not JPEG get no preview and go straight to the slow step, since *pDone stays
    // false.
    if (reader.format() != "jpeg") return {};
    const QSize stored = reader.size();
    // A file the decode will refuse shows no preview first.
    if (!stored.isValid() ||
        static_cast<std::int64_t>(stored.width()) * stored.height() > kMaxPixels)
        return {};
    // For a file turned by 90 degrees, the stored size is transposed, so the preview is read at
    // the size it is shown at.
    const bool bTurned = (reader.transformation() & QImageIOHandler::TransformationRotate90) != 0;
    const QImage preview = ReadEmbeddedPreview(job.strPath, bTurned ? stored.transposed() : stored);
    if (preview.isNull()) return {};
    return FitToBox(preview, job.box);
}

// The event itself is not inspected, so any custom event sent here takes the waiting results.
void CPictureLoader::customEvent(QEvent*) {
    // The workers' wake-up is the only event this object is sent.
    TakeResults();
}

void CPictureLoader::TakeResults() {
    std::vector<Result> results;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Delivering outside the lock lets a pictureReady handler call Request, which locks
        // m_mutex, without deadlocking.
        results.swap(m_results);
    }
    for (Result& result : results) Deliver(result.job, result.picture, result.bPreliminary);
}

void CPictureLoader::Deliver(const Job& job, const QImage& picture, bool bPreliminary) {
    const auto found = m_inFlight.find(job.strKey);
    // A missing key means the key was cancelled or forgotten. A different ticket means the result
    // belongs to an earlier request for the same key.
    if (found == m_inFlight.end() || found.value() != job.nTicket) return;  // forgotten meanwhile
    // A preliminary picture leaves the key in flight, so the full decode still counts.
    if (bPreliminary) {
        m_previews.insert(job.strKey, picture);
        emit pictureReady(job.strPath);
        return;
    }
    m_inFlight.erase(found);
    m_previews.remove(job.strKey);
    if (picture.isNull())
        m_failed.insert(job.strKey, true);
    else
        Store(job.strKey, picture);
    emit pictureReady(job.strPath);
}

// An existing entry for the key is replaced. The new one goes to the front, and entries are
// dropped from the back while more than kCacheEntries remain.
void CPictureLoader::Store(const QString& strKey, const QImage& picture) {
    const auto found = m_lruIndex.find(strKey);
    if (found != m_lruIndex.end()) {
        m_lru.erase(found.value());
        m_lruIndex.erase(found);
    }
    m_lru.emplace_front(strKey, picture);
    m_lruIndex.insert(strKey, m_lru.begin());
    while (static_cast<int>(m_lru.size()) > kCacheEntries) {
        // The index entry is removed before pop_back destroys the key it is looked up by.
        m_lruIndex.remove(m_lru.back().first);
        m_lru.pop_back();
    }
}

QRect CPictureLoader::CropRect(const QSize& picture, const QSize& box) {
    // The products are 64-bit so large sides cannot overflow int. Example: a 4000 × 3000 picture
    // in a 256 × 128 box gives 512,000 < 768,000, so the crop is 4000 wide and 4000 × 128 / 256 =
    // 2000 high. The max with 1 keeps extreme ratios from giving a zero side.
    const std::int64_t pw = picture.width(), ph = picture.height();
    const std::int64_t bw = box.width(), bh = box.height();
    if (pw <= 0 || ph <= 0 || bw <= 0 || bh <= 0) return {};
    // Relatively taller than the box: its whole width and the top part.
    if (pw * bh < bw * ph)
        return QRect(0, 0, static_cast<int>(pw),
                     static_cast<int>(std::max<std::int64_t>(1, pw * bh / bw)));
    return QRect(0, 0, static_cast<int>(std::max<std::int64_t>(1, ph * bw / bh)),
                 static_cast<int>(ph));
}

QSize CPictureLoader::DecodeSize(const QSize& original, const QSize& box, int nThumbnailSize) {
    if (original.isEmpty()) return {};
    const double w = original.width(), h = original.height();
    // fit fits the whole original inside the thumbnail square, and cover makes both sides reach
    // the box. The larger of the two is used, capped at 1 and at kMaxDecodedSide over the longer
    // side. Example: an 8000 × 1000 panorama in a 256 × 256 box with 256 thumbnails gives fit
    // 0.032 and cover 0.256, so it is decoded at 2048 × 256.
    const double fit = std::min(nThumbnailSize / w, nThumbnailSize / h);
    // The scale at which the cut part just covers the box.
    const double cover = box.isEmpty() ? 0.0 : std::max(box.width() / w, box.height() / h);
    double scale = std::min(1.0, std::max(fit, cover));
    scale = std::min(scale, kMaxDecodedSide / std::max(w, h));
    // Subtracting 1e-9 keeps an exact product such as 4000 × 0.064 = 256 from rounding up to 257
    // through floating-point error.
    return QSize(std::max(1, static_cast<int>(std::ceil(w * scale - 1e-9))),
                 std::max(1, static_cast<int>(std::ceil(h * scale - 1e-9))));
}

QImage CPictureLoader::Decode(const QString& strPath, const QSize& box,
                              CThumbnailCache* pThumbnails, QString* pError,
                              ThumbnailWrite* pDeferred) {
    auto fail = [&](const QString& reason) {
        if (pError != nullptr)
            *pError = QStringLiteral("cannot show the picture %1: %2").arg(strPath, reason);
        return QImage();
    };
    if (box.isEmpty()) return fail(QStringLiteral("no box to show it in"));

    QImage source;
    bool bThumbnailFresh = false;
    if (pThumbnails != nullptr) {
        QSize original;
        QImage thumb = pThumbnails->Read(strPath, &original);
        // Any thumbnail that was read counts as fresh, even one too small for this box. The file
        // is then decoded, but the thumbnail is not written again.
        bThumbnailFresh = !thumb.isNull();
        if (ThumbnailServes(thumb, original, box)) source = std::move(thumb);
    }

    if (source.isNull()) {
        QImageReader reader(strPath);
        reader.setAutoTransform(true);
        const QSize stored = reader.size();
        if (!stored.isValid()) return fail(reader.errorString());
        // The header's claim is checked before a single pixel is allocated.
        if (static_cast<std::int64_t>(stored.width()) * stored.height() > kMaxPixels)
            return fail(QStringLiteral("%1 × %2 pixels is more than this program decodes")
                            .arg(stored.width())
                            .arg(stored.height()));
        const bool bTurned =
            (reader.transformation() & QImageIOHandler::TransformationRotate90) != 0;
        const QSize shown = bTurned ? stored.transposed() : stored;
        const QSize decode = DecodeSize(
            shown, box, pThumbnails != nullptr ? pThumbnails->Size() : CThumbnailCache::kSize);
        // The decoder scales itself (a JPEG is decoded at a fraction of its size).
        reader.setScaledSize(bTurned ? decode.transposed() : decode);
        QImage decoded;
        if (!reader.read(&decoded)) return fail(reader.errorString());
        // A failed write only costs the next start its time.
        if (pThumbnails != nullptr && !bThumbnailFresh) {
            if (pDeferred != nullptr)
                *pDeferred = ThumbnailWrite{strPath, decoded, shown};
            else
                pThumbnails->Write(strPath, decoded, shown, nullptr);
        }
        source = std::move(decoded);
    }

    return FitToBox(source, box);
}
