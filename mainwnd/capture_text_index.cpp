#include "capture_text_index.h"

#include <QCoreApplication>
#include <QEvent>

#include "viewers/capture_file.h"

#include "capture_matcher.h"

namespace {

const QEvent::Type kTextsIndexed = static_cast<QEvent::Type>(QEvent::registerEventType());

// A hash node with its key and string header, as the table holds it.
constexpr qint64 kEntryOverhead = 64;

}  // namespace

CCaptureTextIndex::CCaptureTextIndex(QObject* parent, CIndexPacer::Timing pacing)
    : QObject(parent), m_pacer(pacing) {
    m_worker = std::thread([this] { WorkerLoop(); });
}

CCaptureTextIndex::~CCaptureTextIndex() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_worker.join();
}

void CCaptureTextIndex::Add(std::int64_t nFileId, const QString& strPath) {
    if (nFileId == 0) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::uint64_t ticket = m_nNextTicket++;
        m_tickets[nFileId] = ticket;
        m_queue.push_back(Job{nFileId, strPath, ticket});
        m_pacer.Arrived(CIndexPacer::Clock::now());
    }
    m_wake.notify_one();
}

void CCaptureTextIndex::Remove(std::int64_t nFileId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tickets.erase(nFileId);
    const auto it = m_texts.find(nFileId);
    if (it == m_texts.end()) return;
    m_nBytes -= EntryBytes(it->second);
    m_texts.erase(it);
}

std::optional<QByteArray> CCaptureTextIndex::Text(std::int64_t nFileId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_texts.find(nFileId);
    if (it == m_texts.end()) return std::nullopt;
    return it->second;
}

bool CCaptureTextIndex::IsIdle() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.empty() && !m_bReading;
}

int CCaptureTextIndex::EntryCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_texts.size());
}

qint64 CCaptureTextIndex::ByteCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nBytes;
}

void CCaptureTextIndex::SetReadHook(std::function<void(std::int64_t)> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(hook);
}

qint64 CCaptureTextIndex::EntryBytes(const QByteArray& text) {
    return kEntryOverhead + static_cast<qint64>(text.capacity());
}

void CCaptureTextIndex::WorkerLoop() {
    for (;;) {
        Job job;
        std::function<void(std::int64_t)> hook;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_bReading = false;
            for (;;) {
                m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
                if (m_bStop) return;
                const std::optional<CIndexPacer::TimePoint> later =
                    m_pacer.NextRead(CIndexPacer::Clock::now());
                if (!later) break;
                m_wake.wait_until(lock, *later);
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
            const auto it = m_tickets.find(job.nFileId);
            if (it == m_tickets.end() || it->second != job.nTicket) continue;  // superseded
            m_bReading = true;
            hook = m_hook;
        }
        if (hook) hook(job.nFileId);
        // Decoded as the card and the viewer decode it, so that what is found
        // is what they show.
        const std::optional<CaptureText> text = ReadCaptureText(job.strPath, kIndexedBytes);
        QByteArray normalized;
        if (text) {
            normalized = NormalizeForSearch(text->strText).toUtf8();
            normalized.squeeze();  // the conversion reserves for the worst case
        }
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_tickets.find(job.nFileId);
            if (it == m_tickets.end() || it->second != job.nTicket) continue;
            m_tickets.erase(it);
            // A capture that cannot be read keeps whatever text it had: it is
            // matched on its name and title meanwhile.
            if (text) {
                auto [entry, added] = m_texts.try_emplace(job.nFileId);
                if (!added) m_nBytes -= EntryBytes(entry->second);
                entry->second = std::move(normalized);
                m_nBytes += EntryBytes(entry->second);
            }
            post = !m_bNotifyPosted;
            m_bNotifyPosted = true;
        }
        if (post) QCoreApplication::postEvent(this, new QEvent(kTextsIndexed));
    }
}

// The worker's wake-up is the only event this object is sent. Its type is
// not read: the event was made on the worker, and Qt's hand-over is not one
// ThreadSanitizer can see.
void CCaptureTextIndex::customEvent(QEvent*) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bNotifyPosted = false;
    }
    emit indexed();
}
