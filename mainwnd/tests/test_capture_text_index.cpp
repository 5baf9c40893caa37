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
#include <testing/temp_folder.h>

using quillory::test::TempFolder;
using quillory::test::WriteBytes;

namespace {

class TextIndexTest : public testing::Test {
protected:
    QString Write(const std::string& name, const std::string& bytes) {
        WriteBytes(folder.path() / name, bytes);
        return QString::fromStdString((folder.path() / name).string());
    }
    void WaitIdle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return index.IsIdle(); }, 30000));
    }

    TempFolder folder;
    CCaptureTextIndex index;
};

TEST_F(TextIndexTest, ReadsOffTheCallingThreadAndHoldsTheTextNormalised) {
    std::mutex mutex;
    std::set<std::thread::id> readers;
    index.SetReadHook([&](std::int64_t) {
        std::lock_guard<std::mutex> lock(mutex);
        readers.insert(std::this_thread::get_id());
    });
    QSignalSpy spy(&index, &CCaptureTextIndex::indexed);
    for (int i = 1; i <= 40; ++i)
        index.Add(i, Write(std::to_string(i) + ".txt", "Café Nº " + std::to_string(i)));
    index.Add(41, Write("empty.txt", ""));
    WaitIdle();
    EXPECT_EQ(readers.size(), 1u);
    EXPECT_EQ(readers.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(index.EntryCount(), 41);
    EXPECT_EQ(index.Text(7), QStringLiteral("cafe no 7"));
    EXPECT_EQ(index.Text(41), QString());
    EXPECT_FALSE(index.Text(99).has_value());
    // The window hears of progress, a few readings at a time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 30000));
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
    index.Add(5, path);
    WaitIdle();
    EXPECT_EQ(index.Text(5), QStringLiteral("second words"));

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
    index.Add(1, Write("long.txt", std::string(70000, 'a') + " tailword"));
    index.Add(2, Write("split.txt", "x" + accents));
    index.Add(3,
              Write("exact.txt", std::string(CCaptureTextIndex::kIndexedBytes - 4, 'b') + "tail"));
    WaitIdle();
    const QString longText = index.Text(1).value_or(QString());
    EXPECT_EQ(longText.size(), CCaptureTextIndex::kIndexedBytes);
    EXPECT_FALSE(longText.contains(QStringLiteral("tailword")));
    const QString split = index.Text(2).value_or(QString());
    EXPECT_EQ(split.size(), 1 + (CCaptureTextIndex::kIndexedBytes - 2) / 2);
    EXPECT_FALSE(split.contains(QChar(0xFFFD)));
    EXPECT_TRUE(index.Text(3).value_or(QString()).endsWith(QStringLiteral("tail")));
}

TEST_F(TextIndexTest, AnUnreadableCaptureHasNoTextAndKeepsAnOlderOne) {
    index.Add(1, QString::fromStdString((folder.path() / "missing.txt").string()));
    const QString path = Write("gone.txt", "was here");
    index.Add(2, path);
    WaitIdle();
    EXPECT_FALSE(index.Text(1).has_value());
    std::filesystem::remove(folder.path() / "gone.txt");
    index.Add(2, path);
    WaitIdle();
    EXPECT_EQ(index.Text(2), QStringLiteral("was here"));
}

}  // namespace
