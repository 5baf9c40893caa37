// The search's text index: read away from the window thread, normalised,
// replaced when a capture changes, forgotten with it, and never more than
// the start of a long clip.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwnd/capture_text_index.h"
#include "mainwnd/index_pacer.h"
#include <testing/temp_folder.h>

using quillory::test::TempFolder;
using quillory::test::WriteBytes;

namespace {

// While captures keep arriving the index reads in 5 ms slices at least
// 500 ms apart; 150 ms after the last arrival it reads freely.
TEST(IndexPacer, ReadsInShortSlicesWhileCapturesArriveAndFreelyOnceTheyStop) {
    using std::chrono::milliseconds;
    // Each step may record an arrival and then asks when to read. A value of -1 means read now.
    struct Step {
        const char* what;
        int nArriveAt;  // -1: no arrival at this step
        int nAskAt;
        int nExpectedWaitUntil;  // -1: read now
    };
    // In this table, a wait ends 150 ms after the last arrival or 500 ms after the slice was found
    // spent, whichever comes first. For example, at 16 the result is min(14 + 150, 16 + 500) =
    // 164, and at 521 it is min(510 + 150, 521 + 500) = 660.
    const Step steps[] = {
        {"nothing has arrived yet: read", -1, 0, -1},
        {"the first arrival opens a slice", 10, 10, -1},
        {"still inside the slice", 12, 14, -1},
        {"the slice is spent: wait for the burst to settle", 14, 16, 164},
        {"a later arrival moves the settling on", 100, 101, 250},
        {"arrivals continue: the next slice after the gap", 480, 490, 516},
        {"the gap is over: a new slice", 510, 516, -1},
        {"that slice spent too", -1, 521, 660},
        {"no arrival for 150 ms: read freely", -1, 660, -1},
        {"and keep reading however long it takes", -1, 900, -1},
        {"a new burst begins with a slice", 1000, 1000, -1},
    };
    // A default time point is the epoch, so each step's figures are plain millisecond offsets from
    // it.
    const CIndexPacer::TimePoint zero{};
    CIndexPacer pacer;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.nArriveAt >= 0) pacer.Arrived(zero + milliseconds(step.nArriveAt));
        const auto next = pacer.NextRead(zero + milliseconds(step.nAskAt));
        if (step.nExpectedWaitUntil < 0) {
            EXPECT_FALSE(next.has_value());
        } else {
            ASSERT_TRUE(next.has_value());
            EXPECT_EQ(*next, zero + milliseconds(step.nExpectedWaitUntil));
        }
    }
}

class TextIndexTest : public testing::Test {
protected:
    QString Write(const std::string& name, const std::string& bytes) {
        WriteBytes(folder.path() / name, bytes);
        return QString::fromStdString((folder.path() / name).string());
    }
    void WaitIdle() {
        // Waits up to 30 s for every queued reading to finish, and fails the test if they don't.
        ASSERT_TRUE(QTest::qWaitFor([this] { return index.IsIdle(); }, 30000));
    }

    TempFolder folder;
    CCaptureTextIndex index;
};

TEST_F(TextIndexTest, ReadsOffTheCallingThreadAndHoldsTheTextNormalised) {
    std::mutex mutex;
    std::set<std::thread::id> readers;
    // The hook runs once per reading and records which thread did it.
    index.SetReadHook([&](std::int64_t) {
        std::lock_guard<std::mutex> lock(mutex);
        readers.insert(std::this_thread::get_id());
    });
    QSignalSpy spy(&index, &CCaptureTextIndex::indexed);
    for (int i = 1; i <= 40; ++i)
        index.Add(i, Write(std::to_string(i) + ".txt", "Café Nº " + std::to_string(i)));
    index.Add(41, Write("empty.txt", ""));
    WaitIdle();
    // All 41 readings must come from one thread that is not the test's thread.
    EXPECT_EQ(readers.size(), 1u);
    EXPECT_EQ(readers.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(index.EntryCount(), 41);
    // The text is held lower-cased with its accents and symbols folded, so "Café Nº 7" becomes
    // "cafe no 7".
    EXPECT_EQ(index.Text(7), QByteArray("cafe no 7"));
    // An empty file gives empty text rather than none. An id never added gives no value.
    EXPECT_EQ(index.Text(41), QByteArray());
    EXPECT_FALSE(index.Text(99).has_value());
    // The window hears of progress, a few readings at a time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 30000));
    // Progress signals may group readings, but there are never more signals than readings.
    EXPECT_LE(spy.count(), 41);
}

TEST_F(TextIndexTest, AChangedCaptureIsReadAgainAndARemovedOneForgotten) {
    const QString path = Write("a.txt", "first words");
    index.Add(5, path);
    index.Add(6, Write("b.txt", "other"));
    WaitIdle();
    const qint64 bytesTwo = index.ByteCount();
    EXPECT_GT(bytesTwo, 0);

    Write("a.txt", "SECOND words");
    // Adding the same id again reads the file anew and replaces the old text.
    index.Add(5, path);
    WaitIdle();
    EXPECT_EQ(index.Text(5), QByteArray("second words"));

    // Remove takes effect at once, without waiting for the reader, and shrinks the byte count.
    // Once both captures are removed, the count is 0.
    index.Remove(6);
    EXPECT_FALSE(index.Text(6).has_value());
    EXPECT_LT(index.ByteCount(), bytesTwo);
    index.Remove(5);
    EXPECT_EQ(index.ByteCount(), 0);
    EXPECT_EQ(index.EntryCount(), 0);
}

TEST_F(TextIndexTest, ACaptureRemovedWhileItIsBeingReadStaysOut) {
    std::mutex mutex;
    std::condition_variable cv;
    bool reading = false;
    bool release = false;
    // The hook signals that a reading has begun, then blocks the reader until the test releases
    // it.
    index.SetReadHook([&](std::int64_t) {
        std::unique_lock<std::mutex> lock(mutex);
        reading = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    index.Add(9, Write("slow.txt", "slow"));
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return reading; });
    }
    EXPECT_FALSE(index.IsIdle());
    // The capture is removed while its reading is held in the hook. The reading finishes
    // afterwards, but its result must not bring the capture back.
    index.Remove(9);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    WaitIdle();
    EXPECT_FALSE(index.Text(9).has_value());
    EXPECT_EQ(index.EntryCount(), 0);
}

TEST_F(TextIndexTest, OnlyTheFirst64KBAreHeldCutBetweenCharacters) {
    // 'é' is two bytes: 32768 of them fill the limit exactly, one byte more
    // of ASCII first puts the limit inside the last one.
    std::string accents;
    for (int i = 0; i < 40000; ++i) accents += "é";
    // With one byte per character, 70000 a's are cut to exactly kIndexedBytes characters, so the
    // tail word is lost.
    index.Add(1, Write("long.txt", std::string(70000, 'a') + " tailword"));
    index.Add(2, Write("split.txt", "x" + accents));
    index.Add(3,
              Write("exact.txt", std::string(CCaptureTextIndex::kIndexedBytes - 4, 'b') + "tail"));
    WaitIdle();
    const QString longText = QString::fromUtf8(index.Text(1).value_or(QByteArray()));
    EXPECT_EQ(longText.size(), CCaptureTextIndex::kIndexedBytes);
    EXPECT_FALSE(longText.contains(QStringLiteral("tailword")));
    const QString split = QString::fromUtf8(index.Text(2).value_or(QByteArray()));
    // One ASCII byte plus two-byte characters puts the limit inside a character. That character is
    // dropped whole: 1 + (kIndexedBytes − 2) / 2 characters remain, and no replacement mark
    // appears.
    EXPECT_EQ(split.size(), 1 + (CCaptureTextIndex::kIndexedBytes - 2) / 2);
    EXPECT_FALSE(split.contains(QChar(0xFFFD)));
    // kIndexedBytes − 4 b's plus "tail" fill the limit exactly, so nothing is cut.
    EXPECT_TRUE(index.Text(3).value_or(QByteArray()).endsWith("tail"));
}

TEST_F(TextIndexTest, AnUnreadableCaptureHasNoTextAndKeepsAnOlderOne) {
    index.Add(1, QString::fromStdString((folder.path() / "missing.txt").string()));
    const QString path = Write("gone.txt", "was here");
    index.Add(2, path);
    WaitIdle();
    // A file that cannot be read leaves no entry at all.
    EXPECT_FALSE(index.Text(1).has_value());
    std::filesystem::remove(folder.path() / "gone.txt");
    // The file was deleted after it was read. Reading it again fails, and the text held before is
    // kept.
    index.Add(2, path);
    WaitIdle();
    EXPECT_EQ(index.Text(2), QByteArray("was here"));
}

}  // namespace
