// CCaptureTextIndex: the start of every text capture, read and normalised
// for searching away from the window thread, so that a keystroke in the
// search field never waits for a disk. Lives on the window thread: every
// public call belongs there except Text() and the counts, which any thread
// may ask; progress arrives there through indexed().
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "index_pacer.h"

class CCaptureTextIndex : public QObject {
    Q_OBJECT

public:
    // What is searched of a clip: its first 64 KB (a clip longer than that
    // is rare, and whoever looks for it types words near its start).
    static constexpr qint64 kIndexedBytes = 64 * 1024;

    explicit CCaptureTextIndex(QObject* parent = nullptr,
                               CIndexPacer::Timing pacing = CIndexPacer::Timing{});
    ~CCaptureTextIndex() override;
    CCaptureTextIndex(const CCaptureTextIndex&) = delete;
    CCaptureTextIndex& operator=(const CCaptureTextIndex&) = delete;

    // Queues the (re)reading of the capture nFileId from strPath; its old
    // text, if any, still answers until the new one is in. Returns at once.
    void Add(std::int64_t nFileId, const QString& strPath);
    // Forgets the capture, and a reading of it in progress.
    void Remove(std::int64_t nFileId);

    // The capture's text, normalised for searching, in UTF-8 (half the
    // memory of UTF-16, and searched with memmem); nothing while it has not
    // been read (or could not be).
    std::optional<QByteArray> Text(std::int64_t nFileId) const;
    // Whether nothing is queued or being read.
    bool IsIdle() const;
    int EntryCount() const;
    // The index's own memory: the texts' characters plus a per-entry share
    // of the table, in bytes.
    qint64 ByteCount() const;

    // Test hook, run on the reading thread before each file is read.
    void SetReadHook(std::function<void(std::int64_t nFileId)> hook);

signals:
    // Texts were added or replaced since the last signal; several readings
    // are told at once.
    void indexed();

protected:
    void customEvent(QEvent* event) override;

private:
    struct Job {
        std::int64_t nFileId = 0;
        QString strPath;
        std::uint64_t nTicket = 0;
    };

    void WorkerLoop();
    static qint64 EntryBytes(const QByteArray& text);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    // The ticket of the newest reading asked for each capture: an older
    // reading, or one of a removed capture, is thrown away when it ends.
    std::unordered_map<std::int64_t, std::uint64_t> m_tickets;
    std::unordered_map<std::int64_t, QByteArray> m_texts;
    std::uint64_t m_nNextTicket = 1;
    qint64 m_nBytes = 0;
    CIndexPacer m_pacer;
    bool m_bReading = false;
    bool m_bNotifyPosted = false;
    bool m_bStop = false;
    std::function<void(std::int64_t)> m_hook;
    std::thread m_worker;
};
