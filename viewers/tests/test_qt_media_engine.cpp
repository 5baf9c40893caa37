// The media engine on Qt Multimedia, playing for real without a sound card:
// the demo's recordings play to their end with their durations known, and
// files that only look like recordings show nothing and hang nothing.
// Skipped, saying why, only where the back end or its decoders are missing.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaFormat>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "viewers/qt_media_engine.h"
#include "viewers/rec_player.h"

#include "fake_viewer_host.h"

namespace {

const QString kCaptures = QStringLiteral(QUILLORY_DEMO_CAPTURES);

bool Decodes(QMediaFormat::AudioCodec codec) {
    return QMediaFormat().supportedAudioCodecs(QMediaFormat::Decode).contains(codec);
}

struct Recording {
    const char* file;
    QMediaFormat::AudioCodec codec;
    const char* formatName;
};

class DemoRecording : public testing::TestWithParam<Recording> {};

TEST_P(DemoRecording, PlaysToTheEndWithItsDurationKnown) {
    const Recording& r = GetParam();
    std::unique_ptr<IMediaEngine> engine = CQtMediaEngine::Create();
    if (!engine) GTEST_SKIP() << "Qt Multimedia has no back end here (is GStreamer installed?)";
    if (!Decodes(r.codec))
        GTEST_SKIP()
            << "GStreamer cannot decode " << r.formatName
            << " here: gstreamer1.0-plugins-good and gstreamer1.0-libav bring the decoders";
    const QString path = kCaptures + "/" + QString::fromUtf8(r.file);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(engine->Open(path));
    engine->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->Duration() > 0; }, 10000))
        << "no duration after 10 s: "
        << static_cast<CQtMediaEngine*>(engine.get())->LastError().toStdString();
    const double duration = engine->Duration();
    // The demo's recordings last a few seconds each.
    EXPECT_GT(duration, 1.0);
    EXPECT_LT(duration, 30.0);

    const int limitMs = static_cast<int>(duration * 1000) + 15000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->IsPlaying(); }, limitMs))
        << "still playing " << limitMs << " ms after it started";
    // Played in real time, not given up on: it took about as long as the
    // reported duration (an ADTS stream's duration is only estimated).
    const double played = clock.elapsed() / 1000.0;
    EXPECT_NEAR(played, duration, duration * 0.3 + 0.5);
    EXPECT_TRUE(static_cast<CQtMediaEngine*>(engine.get())->LastError().isEmpty())
        << static_cast<CQtMediaEngine*>(engine.get())->LastError().toStdString();
    engine->Close();
    EXPECT_DOUBLE_EQ(engine->Duration(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoRecording,
    testing::Values(Recording{"voice-memo.mp3", QMediaFormat::AudioCodec::MP3, "MP3"},
                    Recording{"reminder.aac", QMediaFormat::AudioCodec::AAC, "AAC"},
                    Recording{"语音备忘.m4a", QMediaFormat::AudioCodec::AAC, "M4A"}),
    [](const testing::TestParamInfo<Recording>& info) {
        return std::string(info.param.formatName);
    });

struct NotAudio {
    const char* name;
    const char* bytes;
};

class NotAudioFile : public testing::TestWithParam<NotAudio> {};

TEST_P(NotAudioFile, ShowsZeroTimesAndTheKnobAtTheStartAndClosesAtOnce) {
    if (!CQtMediaEngine::Create()) GTEST_SKIP() << "Qt Multimedia has no back end here";
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(GetParam().name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().bytes);
    file.close();

    FakeViewerHost host;
    CRecPlayer player(&host, CQtMediaEngine::Create, [] { return QRect(0, 0, 1920, 1080); });
    ASSERT_TRUE(player.Open(path, 0, 1));
    // Long enough for the engine to look at the file and give up.
    QTest::qWait(1500);
    EXPECT_EQ(player.ElapsedLabel().text(), QStringLiteral("00:00"));
    EXPECT_EQ(player.TotalLabel().text(), QStringLiteral("00:00"));
    EXPECT_EQ(player.KnobButton().pos(), QPoint(36, 60));
    EXPECT_EQ(player.ProgressX(), 0);

    QElapsedTimer clock;
    clock.start();
    player.Close();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(player.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Files, NotAudioFile,
                         testing::Values(NotAudio{"text.mp3",
                                                  "This is a shopping list, not a recording.\n"},
                                         NotAudio{"empty.m4a", ""},
                                         NotAudio{"binary.aac",
                                                  "\xff\xf1"
                                                  "\x50\x80 garbage after an ADTS sync word"}),
                         [](const testing::TestParamInfo<NotAudio>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

}  // namespace
