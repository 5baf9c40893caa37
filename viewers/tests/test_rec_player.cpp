// The audio player over a scripted engine: its arithmetic, where its
// controls stand, what a tick of its progress timer shows, the buttons and
// the knob, the title that becomes the tag, Escape, closing, the pad it
// keeps up, and the message when there is no engine.
#include <ostream>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "viewers/pad_fade.h"
#include "viewers/rec_player.h"
#include "viewers/rec_player_layout.h"
#include <uikit/ui_strings.h>

#include "fake_media_engine.h"
#include "fake_viewer_host.h"
#include "skin_test_util.h"

// These PrintTo overloads make gtest print QPoint values as "(x, y)" and QString values in quotes
// when an expectation fails.
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// ---- arithmetic -------------------------------------------------------------

TEST(RecPlayerLayout, TimeTexts) {
    // Below an hour the text is mm:ss, and from 3600 s it gains an hours field: 3725 s is 1 h 2
    // min 5 s, so "01:02:05". Negative seconds show as "00:00". Hours are not capped at two
    // digits, so 360000 s reads "100:00:00".
    const std::pair<int, const char*> cases[] = {
        {0, "00:00"},       {59, "00:59"},      {60, "01:00"}, {3599, "59:59"},
        {3600, "01:00:00"}, {3725, "01:02:05"}, {-7, "00:00"}, {360000, "100:00:00"},
    };
    // Streaming `seconds` after the expectation names the failing case in the message.
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(CRecPlayerLayout::TimeText(seconds), QString::fromLatin1(text)) << seconds;
    // Times read from the engine are cut toward zero.
    EXPECT_EQ(CRecPlayerLayout::WholeSeconds(59.99), 59);
    // Truncation toward zero turns −0.5 into 0 rather than −1.
    EXPECT_EQ(CRecPlayerLayout::WholeSeconds(-0.5), 0);
    // A value beyond int's range saturates at the largest int instead of overflowing.
    EXPECT_EQ(CRecPlayerLayout::WholeSeconds(1e300), std::numeric_limits<int>::max());
}

TEST(RecPlayerLayout, ProgressIsWholePercentsOfTheGroove) {
    // Each case pairs an engine position and duration in seconds with the expected pixel offset of
    // the knob along the groove.
    struct Case {
        double position, duration;
        int x;
    };
    // The groove is 430 px long, and the offset is the whole percent times 430 / 100, cut down.
    // For example, 1 of 3 is 33 %, and 33 × 430 / 100 = 141.9 gives 141. Likewise 99.9 of 100 is
    // 99 %, which gives 425. A zero duration gives 0, over 100 % stays at 430, and a negative
    // position gives 0.
    const Case cases[] = {
        {50, 100, 215},                     // half: the knob at 36 + 215 = 251
        {0, 100, 0},     {99.9, 100, 425},  // 99 % → 425
        {1, 3, 141},                        // 33 % → 141
        {10, 0, 0},                         // duration not known yet
        {100, 100, 430}, {150, 100, 430},   // never past the groove
        {-3, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecPlayerLayout::ProgressX(c.position, c.duration), c.x)
            << c.position << "/" << c.duration;
    // KnobPos adds the groove's left edge of 36 to the offset and keeps y at 60, which is also
    // where the knob rests at offset 0.
    EXPECT_EQ(CRecPlayerLayout::KnobPos(215), QPoint(251, 60));
}

// DragSeconds maps a player x to (x − 42) × duration / 430 with no clamping. So x 257 with 200 s
// gives 215 × 200 / 430 = 100. It gives 0 for any x when the duration is 0.
TEST(RecPlayerLayout, AKnobDraggedToXSeeksProportionallyUnclamped) {
    EXPECT_DOUBLE_EQ(CRecPlayerLayout::DragSeconds(42, 200), 0);
    EXPECT_DOUBLE_EQ(CRecPlayerLayout::DragSeconds(257, 200), 100);
    EXPECT_DOUBLE_EQ(CRecPlayerLayout::DragSeconds(472, 200), 200);
    EXPECT_DOUBLE_EQ(CRecPlayerLayout::DragSeconds(0, 430), -42);
    EXPECT_DOUBLE_EQ(CRecPlayerLayout::DragSeconds(600, 0), 0);
}

// ---- the player ---------------------------------------------------------------

constexpr std::int64_t kId = 0x7000000000000009;
// The player's screen callback returns this rectangle, so the centring checks are computed from
// it.
const QRect kScreen(0, 0, 1920, 1080);

// A pixel counts as progress fill when it is nearly opaque and its red exceeds its green by more
// than 60.
bool IsFill(QRgb p) { return qAlpha(p) > 200 && qRed(p) > qGreen(p) + 60; }

// The player gets the fake host, a factory over the shared fake engine state, a fixed screen and a
// message callback. That callback records each (text, caption) pair rather than showing a box.
class RecPlayerTest : public testing::Test {
protected:
    // Members are built in declaration order, so `host`, `state` and `messages` exist before
    // `player` receives them.
    RecPlayerTest()
        : state(std::make_shared<FakeMediaEngineState>()),
          player(
              &host, FakeMediaEngineFactory(state), [] { return kScreen; },
              [this](const QString& text, const QString& caption) {
                  messages.emplace_back(text, caption);
              }) {}

    // One tick of timer 158 with the engine at `position` of `duration`,
    // then the window as it is composed.
    void Tick(double position, double duration) {
        // OnProgressTimer reads these values from the fake engine. FlushInvalidate then recomposes
        // the window so that At samples what this tick drew.
        state->dPosition = position;
        state->dDuration = duration;
        player.OnProgressTimer();
        player.FlushInvalidate();
    }
    QRgb At(int x, int y) const { return player.ComposedImage().pixel(x, y); }
    // Keys go to the title edit. The tests rely on Escape, Return and Enter reaching the player
    // from there.
    void Key(int key) { QTest::keyClick(&player.TitleEdit(), static_cast<Qt::Key>(key)); }
    // The click presses and releases at the button's centre, so it lands inside the button
    // whatever its size.
    void Click(CTransButton& button) {
        const QPoint at(button.width() / 2, button.height() / 2);
        skintest::Press(&button, at);
        skintest::Release(&button, at);
    }

    // The host records pad requests, hide requests and stored tags, and it holds the pad
    // rectangles the pad timer checks.
    FakeViewerHost host;
    // This state is shared with the fake engine. Tests set its position, duration, playing flag
    // and open result, and they read its log of calls.
    std::shared_ptr<FakeMediaEngineState> state;
    std::vector<std::pair<QString, QString>> messages;
    // `player` is declared last, so it is destroyed first, while the host and engine state it uses
    // still exist.
    CRecPlayer player;
};

TEST_F(RecPlayerTest, ControlsStandAtTheirPlacesOnThePanel) {
    EXPECT_EQ(player.size(), QSize(525, 191));
    EXPECT_EQ(player.PlayPauseButton().pos(), QPoint(210, 95));
    EXPECT_EQ(player.PlayPauseButton().size(), QSize(43, 45));
    EXPECT_EQ(player.StopButton().pos(), QPoint(279, 95));
    EXPECT_EQ(player.CloseButton().pos(), QPoint(473, 7));
    EXPECT_EQ(player.CloseButton().size(), QSize(35, 35));
    EXPECT_EQ(player.KnobButton().pos(), QPoint(36, 60));
    EXPECT_EQ(player.KnobButton().size(), QSize(30, 32));
    EXPECT_EQ(player.TitleEdit().pos(), QPoint(55, 24));
    EXPECT_EQ(player.ElapsedLabel().pos(), QPoint(45, 84));
    EXPECT_EQ(player.ElapsedLabel().text(), QStringLiteral("00:00"));
    EXPECT_EQ(player.TotalLabel().pos(), QPoint(445, 84));
    EXPECT_EQ(player.PlayPauseButton().Tip(), UiString(IDS_PLAY_PAUSE));
    EXPECT_EQ(player.StopButton().Tip(), UiString(IDS_STOP));
    EXPECT_EQ(player.CloseButton().Tip(), UiString(IDS_CLOSE));
    EXPECT_EQ(player.KnobButton().Tip(), UiString(IDS_PLAY_PROGRESS));
    // Constructing the player does not show it; Open does.
    EXPECT_FALSE(player.isVisible());
}

TEST_F(RecPlayerTest, OpeningPlaysCentredFadingInWithThePadBeside) {
    ASSERT_TRUE(player.Open("/data/memo.m4a", 3, kId, QStringLiteral("Groceries")));
    // The engine receives the open before the play.
    EXPECT_EQ(state->calls, (QStringList{"open /data/memo.m4a", "play"}));
    EXPECT_TRUE(player.isVisible());
    EXPECT_TRUE(player.IsShown());
    EXPECT_EQ(player.LastFade(), CPadFade::Steps(true));
    // Integer division centres the panel: ((1920 − 525) / 2, (1080 − 191) / 2) = (697, 444).
    EXPECT_EQ(player.pos(), QPoint((1920 - 525) / 2, (1080 - 191) / 2));
    EXPECT_EQ(player.TitleEdit().text(), QStringLiteral("Groceries"));
    EXPECT_EQ(player.Index(), 3);
    EXPECT_EQ(player.ItemId(), kId);
    ASSERT_FALSE(host.padRequests.empty());
    // Opening asks the host for the pad with this player's index and item id.
    EXPECT_EQ(host.padRequests.front(), std::make_pair(3, kId));
    EXPECT_TRUE(player.IsProgressRunning());
    EXPECT_TRUE(messages.empty());
}

TEST_F(RecPlayerTest, WithoutATagTheTitleIsTheFileNameWithItsExtension) {
    // The tag argument is left out here, so the title falls back to the file name. Non-ASCII
    // characters are kept.
    ASSERT_TRUE(player.Open(QStringLiteral("/data/语音备忘.m4a"), 0, 1));
    EXPECT_EQ(player.TitleEdit().text(), QStringLiteral("语音备忘.m4a"));
    player.Close();
    // A null QString tag counts as no tag, the same as leaving the argument out.
    ASSERT_TRUE(player.Open(QStringLiteral("/data/voice-memo.mp3"), 0, 1, QString()));
    EXPECT_EQ(player.TitleEdit().text(), QStringLiteral("voice-memo.mp3"));
}

TEST_F(RecPlayerTest, TheProgressTimerShowsTimesKnobFillAndPlayState) {
    ASSERT_TRUE(player.Open("/data/memo.mp3", 0, kId));
    // With a zero duration both labels read zero, the knob rests at the groove start, and no fill
    // is drawn.
    Tick(0, 0);  // duration not known yet
    EXPECT_EQ(player.ElapsedLabel().text(), QStringLiteral("00:00"));
    EXPECT_EQ(player.TotalLabel().text(), QStringLiteral("00:00"));
    EXPECT_EQ(player.KnobButton().pos(), QPoint(36, 60));
    EXPECT_FALSE(IsFill(At(100, 70)));
    // Playing: the button offers to pause.
    EXPECT_TRUE(player.PlayPauseButton().IsSetB());

    // 1862.5 of 3725 s is 50 %, so the offset is 215 and the knob sits at 36 + 215 = 251. The
    // elapsed time is cut to 1862 s, which reads "31:02".
    Tick(1862.5, 3725);
    EXPECT_EQ(player.ElapsedLabel().text(), QStringLiteral("31:02"));
    EXPECT_EQ(player.TotalLabel().text(), QStringLiteral("01:02:05"));
    EXPECT_EQ(player.ProgressX(), 215);
    EXPECT_EQ(player.KnobButton().pos(), QPoint(251, 60));
    // The fill's left 215 pixels from x 46; the knob covers its end.
    EXPECT_TRUE(IsFill(At(46 + 2, 70)));
    EXPECT_TRUE(IsFill(At(46 + 200, 70)));
    // x 291 lies right of both the fill's end at 261 and the knob, which spans 251 to 281.
    EXPECT_FALSE(IsFill(At(46 + 215 + 30, 70)));
    EXPECT_FALSE(IsFill(At(400, 70)));

    // The engine stopped by itself (the end): the button offers to play.
    state->bPlaying = false;
    // At the full duration the offset is 430, the knob sits at 36 + 430 = 466, and the fill
    // reaches past x 446.
    Tick(3725, 3725);
    EXPECT_FALSE(player.PlayPauseButton().IsSetB());
    EXPECT_EQ(player.KnobButton().pos(), QPoint(466, 60));
    EXPECT_TRUE(IsFill(At(46 + 400, 70)));
}

TEST_F(RecPlayerTest, PlayPauseFollowsTheTripleShownAndStopStops) {
    ASSERT_TRUE(player.Open("/data/memo.mp3", 0, kId));
    // The tick shows the pause triple because the engine reports playing.
    Tick(1, 10);
    state->calls.clear();
    // The button's action follows what the last tick showed, so this click sends pause.
    Click(player.PlayPauseButton());  // shows pause while playing
    EXPECT_EQ(state->calls, QStringList{"pause"});
    // After the pause, the tick shows the play triple, so the next click sends play.
    Tick(1, 10);
    EXPECT_FALSE(player.PlayPauseButton().IsSetB());
    Click(player.PlayPauseButton());
    EXPECT_EQ(state->calls, (QStringList{"pause", "play"}));
    Click(player.StopButton());
    EXPECT_EQ(state->calls, (QStringList{"pause", "play", "stop"}));
    // Stop only stops the engine; the player stays visible.
    EXPECT_TRUE(player.isVisible());
}

TEST_F(RecPlayerTest, DraggingTheKnobSeeksAndPlays) {
    ASSERT_TRUE(player.Open("/data/memo.mp3", 0, kId));
    // This tick makes the 200 s duration known, which the drag's seconds depend on.
    Tick(0, 200);
    state->calls.clear();
    CTransButton& knob = player.KnobButton();
    // A press at the knob's centre starts the drag.
    skintest::Press(&knob, {15, 16});
    EXPECT_TRUE(player.IsDraggingKnob());
    // To x = 257 of the player: (257 − 42) × 200 / 430 = 100 s.
    skintest::Move(&knob, QPoint(257, 70) - knob.pos(), Qt::LeftButton);
    EXPECT_EQ(state->calls, (QStringList{"seek 100", "play"}));
    EXPECT_DOUBLE_EQ(player.Position(), 100);
    // Off the groove to the left: not clamped.
    skintest::Move(&knob, QPoint(0, 70) - knob.pos(), Qt::LeftButton);
    // x 0 gives −42 × 200 / 430 ≈ −19.5 s, and that value is passed to the engine as it is.
    EXPECT_DOUBLE_EQ(state->dPosition, -42.0 * 200 / 430);
    skintest::Release(&knob, QPoint(0, 70) - knob.pos());
    EXPECT_FALSE(player.IsDraggingKnob());
    state->calls.clear();
    // After the release, a move without a button sends the engine nothing.
    skintest::Move(&knob, {5, 5});
    EXPECT_TRUE(state->calls.isEmpty());
}

TEST_F(RecPlayerTest, AChangedTitleIsStoredOnceWhenThePlayerGoes) {
    struct Case {
        const char* name;
        QString typed;  // null: left as it was
        bool stored;
    };
    // The comparison with the opening title is case-sensitive. Retyping the same text stores
    // nothing, while a cleared title is stored as an empty string.
    const Case cases[] = {
        {"unchanged", QString(), false},
        {"same text typed again", QStringLiteral("Groceries"), false},
        {"new title", QStringLiteral("Shopping list"), true},
        {"cleared", QStringLiteral(""), true},
        {"only the case differs", QStringLiteral("groceries"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the tags each round makes each case count only its own stores.
        host.tags.clear();
        // Reopening each round resets the title to "Groceries" and the stored state with it.
        ASSERT_TRUE(player.Open("/data/memo.mp3", 2, kId, QStringLiteral("Groceries")));
        if (!c.typed.isNull()) {
            // Selecting all and deleting empties the edit before typing, so the typed text
            // replaces the old title.
            player.TitleEdit().selectAll();
            player.TitleEdit().del();
            QTest::keyClicks(&player.TitleEdit(), c.typed);
            EXPECT_EQ(player.TitleEdit().text(), c.typed);
        }
        // Escape stores it; closing afterwards has nothing more to store.
        Key(Qt::Key_Escape);
        // Escape stores the title first, and the Close that follows must not store it a second
        // time.
        player.Close();
        if (!c.stored) {
            EXPECT_TRUE(host.tags.empty());
            continue;
        }
        // There is exactly one store, and it carries the index and item id passed to Open.
        ASSERT_EQ(host.tags.size(), 1u);
        EXPECT_EQ(host.tags[0].nIndex, 2);
        EXPECT_EQ(host.tags[0].nItemId, kId);
        EXPECT_EQ(host.tags[0].strTag, c.typed);
        // A cleared title is stored as an empty string, not a null one.
        EXPECT_FALSE(host.tags[0].strTag.isNull());
    }
}

TEST_F(RecPlayerTest, EscapeOnlyFadesOutWhilePlaybackGoesOnEnterDoesNothing) {
    ASSERT_TRUE(player.Open("/data/memo.mp3", 0, kId));
    Tick(2, 10);
    state->calls.clear();
    // This is the host's hide count before the keys, so Escape can be shown to add none.
    const int hides = host.hideRequests;
    // Neither Return nor Enter hides the player.
    Key(Qt::Key_Return);
    Key(Qt::Key_Enter);
    EXPECT_TRUE(player.isVisible());

    // Escape fades the player out and hides it. It sends the engine nothing, keeps the media and
    // the progress timer, and asks the host to hide nothing.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(player.isVisible());
    EXPECT_FALSE(player.IsShown());
    EXPECT_EQ(player.LastFade(), CPadFade::Steps(false));
    EXPECT_TRUE(state->bPlaying);
    EXPECT_TRUE(state->calls.isEmpty()) << state->calls.join(", ").toStdString();
    EXPECT_TRUE(player.IsProgressRunning());
    EXPECT_TRUE(player.HasMedia());
    EXPECT_EQ(host.hideRequests, hides);
    // Unseen, it still counts.
    Tick(5, 10);
    EXPECT_EQ(player.ElapsedLabel().text(), QStringLiteral("00:05"));
}

TEST_F(RecPlayerTest, CloseStopsDropsTheMediaAndHidesThePads) {
    ASSERT_TRUE(player.Open("/data/memo.mp3", 0, kId));
    state->calls.clear();
    // The close button sends the engine stop and then close. It stops the progress timer, drops
    // the media and asks the host once to hide the pads.
    Click(player.CloseButton());
    EXPECT_FALSE(player.isVisible());
    EXPECT_EQ(player.LastFade(), CPadFade::Steps(false));
    EXPECT_EQ(state->calls, (QStringList{"stop", "close"}));
    EXPECT_FALSE(player.IsProgressRunning());
    EXPECT_FALSE(player.HasMedia());
    EXPECT_EQ(host.hideRequests, 1);
}

TEST_F(RecPlayerTest, AMediaTheEngineCannotTakeShowsZeroTimesAndTheKnobAtTheStart) {
    // The engine's open fails, yet Open still returns true and the player shows, with zero times
    // read back.
    state->bOpenResult = false;
    ASSERT_TRUE(player.Open("/data/not-audio.aac", 0, kId));
    Tick(0, 0);
    EXPECT_EQ(player.ElapsedLabel().text(), QStringLiteral("00:00"));
    EXPECT_EQ(player.TotalLabel().text(), QStringLiteral("00:00"));
    EXPECT_EQ(player.KnobButton().pos(), QPoint(36, 60));
    EXPECT_TRUE(player.isVisible());
}

TEST_F(RecPlayerTest, ANewOpeningShowsNothingOfTheRecordingBefore) {
    // The first recording is left half played before it closes, so any leftover state would show
    // in the next opening.
    ASSERT_TRUE(player.Open("/data/long.mp3", 0, 1));
    Tick(50, 100);
    player.Close();
    ASSERT_TRUE(player.Open("/data/short.mp3", 1, 2));
    // The next opening shows the knob at rest, a zero total, offset 0 and the play triple, all
    // before any tick.
    EXPECT_EQ(player.KnobButton().pos(), QPoint(36, 60));
    EXPECT_EQ(player.TotalLabel().text(), QStringLiteral("00:00"));
    EXPECT_EQ(player.ProgressX(), 0);
    EXPECT_FALSE(player.PlayPauseButton().IsSetB());
}

TEST_F(RecPlayerTest, PointerOverThePlayerButNotItsCloseButtonAsksForThePad) {
    ASSERT_TRUE(player.Open("/data/memo.mp3", 4, kId));
    host.padRequests.clear();
    // A move over the player, over its stop button or over its title edit each asks for the pad
    // once.
    skintest::Move(&player, {300, 150});
    skintest::Move(&player.StopButton(), {5, 5});
    skintest::Move(&player.TitleEdit(), {5, 5});
    EXPECT_EQ(host.padRequests.size(), 3u);
    // A move or a press on the close button asks for no pad.
    skintest::Move(&player.CloseButton(), {5, 5});
    skintest::Press(&player.CloseButton(), {5, 5});
    EXPECT_EQ(host.padRequests.size(), 3u);
    EXPECT_EQ(host.padRequests.back(), std::make_pair(4, kId));
}

TEST_F(RecPlayerTest, TheTimerKeepsThePadUpWhileThePointerIsOverPlayerOrListPad) {
    ASSERT_TRUE(player.Open("/data/memo.mp3", 4, kId));
    // The test waits up to 2 s for the application to become active. The pad timer is only
    // expected to run while the player shows in front.
    player.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, 2000);
    host.padRequests.clear();
    host.listPadRect = QRect(1761, 900, 139, 66);
    // Pointer (150, 120) lies inside this pad rectangle (100 to 306, 100 to 166). That pad is not
    // this player's, so the pointer there asks for nothing.
    host.padRect = QRect(100, 100, 206, 66);  // the single pad is not this player's

    QCursor::setPos(150, 120);
    player.OnPadTimer();
    EXPECT_TRUE(host.padRequests.empty());
    QCursor::setPos(player.pos() + QPoint(100, 100));
    player.OnPadTimer();
    // (1800, 930) lies inside the list pad (1761 to 1900, 900 to 966), which keeps the pad up just
    // as the player itself does.
    QCursor::setPos(1800, 930);
    player.OnPadTimer();
    EXPECT_EQ(host.padRequests.size(), 2u);

    // Once Escape has hidden the player, even a direct call to the timer handler asks for nothing.
    Key(Qt::Key_Escape);
    host.padRequests.clear();
    player.OnPadTimer();
    EXPECT_TRUE(host.padRequests.empty());
}

TEST_F(RecPlayerTest, WithoutAnEngineEveryOpeningSaysSoAndShowsNothing) {
    FakeViewerHost bare;
    std::vector<std::pair<QString, QString>> said;
    int made = 0;
    CRecPlayer none(
        &bare,
        [&]() -> std::unique_ptr<IMediaEngine> {
            ++made;
            return nullptr;
        },
        [] { return kScreen; },
        [&](const QString& text, const QString& caption) { said.emplace_back(text, caption); });
    // Each of the two openings fails and leaves the player hidden.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(none.Open("/data/memo.mp3", 0, kId, QStringLiteral("t")));
        EXPECT_FALSE(none.isVisible());
    }
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].first, UiString(IDS_NO_MEDIA_PLAYER));
    EXPECT_EQ(said[0].second, UiString(IDS_PROMPT));
    EXPECT_EQ(said[1], said[0]);
    EXPECT_TRUE(bare.padRequests.empty());
    // After the first null engine, later openings do not call the factory again.
    EXPECT_EQ(made, 1) << "an engine that could not be made is not tried again";
}

TEST(RecPlayerNoEngine, TheMessageIsAnInformationBoxWithoutOwner) {
    FakeViewerHost host;
    CRecPlayer none(
        &host, [] { return std::unique_ptr<IMediaEngine>(); }, [] { return kScreen; });
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool owned = true;
    // A zero-delay timer runs inside the event loop of the box that Open shows. That lets the test
    // read the box and then accept it, which lets Open return.
    QTimer::singleShot(0, [&] {
        // The box is modal: look at it from inside its own loop, then dismiss it.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        // A box with no parent widget has no owner.
        owned = box->parentWidget() != nullptr;
        box->accept();
    });
    EXPECT_FALSE(none.Open("/data/memo.mp3", 0, 1));
    EXPECT_EQ(text, UiString(IDS_NO_MEDIA_PLAYER));
    EXPECT_EQ(caption, UiString(IDS_PROMPT));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_FALSE(owned);
    EXPECT_FALSE(none.isVisible());
}

TEST_F(RecPlayerTest, ThePadTimerRunsOnlyWhileThePlayerShowsInFront) {
    // The pad timer does not run before the first opening.
    EXPECT_FALSE(player.IsPadTimerRunning()) << "hidden";
    ASSERT_TRUE(player.Open("/data/memo.mp3", 4, kId));
    player.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, 2000);
    EXPECT_TRUE(player.IsPadTimerRunning());

    // The pointer away from the player and its pad gone: it rests until the
    // pointer moves over the player again.
    host.listPadRect = QRect();
    QCursor::setPos(5, 5);
    // With the pointer outside the player and no pad, the timer stops itself.
    player.OnPadTimer();
    EXPECT_FALSE(player.IsPadTimerRunning());
    // A move over the player starts the pad timer again.
    skintest::Move(&player, {300, 20});
    EXPECT_TRUE(player.IsPadTimerRunning());

    // Escape stops the pad timer, but the progress timer keeps running because playback goes on.
    Key(Qt::Key_Escape);  // faded out, still playing
    EXPECT_FALSE(player.IsPadTimerRunning());
    EXPECT_TRUE(player.IsProgressRunning());
    player.Close();
    EXPECT_FALSE(player.IsPadTimerRunning());
}

TEST_F(RecPlayerTest, TheProgressTimerRestsOnceNothingPlaysOrMovesAndRunsAgainWhenAsked) {
    ASSERT_TRUE(player.Open("/data/memo.mp3", 0, kId));
    // Two ticks at different positions while playing keep the timer running.
    Tick(1, 10);
    Tick(2, 10);
    EXPECT_TRUE(player.IsProgressRunning()) << "playing";

    // Paused where it stood: the tick that shows the play triple finds nothing
    // else new, and is the last.
    Click(player.PlayPauseButton());
    ASSERT_FALSE(state->bPlaying);
    // The position is the same as the last tick and nothing plays, so this tick shows the play
    // triple and stops the timer.
    Tick(2, 10);
    EXPECT_FALSE(player.PlayPauseButton().IsSetB());
    EXPECT_FALSE(player.IsProgressRunning());

    // Each request to the engine wakes it: play, stop, a drag of the knob.
    Click(player.PlayPauseButton());
    EXPECT_TRUE(player.IsProgressRunning());
    Tick(3, 10);
    EXPECT_TRUE(player.PlayPauseButton().IsSetB());
    Click(player.StopButton());
    EXPECT_TRUE(player.IsProgressRunning());
    // The stop moves the position from 3 to 0, so this tick still counts as movement.
    Tick(0, 10);  // the stop's position arrives: still moving
    EXPECT_TRUE(player.IsProgressRunning());
    // The position is unchanged and nothing plays, so the timer rests.
    Tick(0, 10);
    EXPECT_FALSE(player.IsProgressRunning());
    EXPECT_EQ(player.ElapsedLabel().text(), QStringLiteral("00:00"));
    CTransButton& knob = player.KnobButton();
    // The drag sends a seek, which starts the progress timer again.
    skintest::Press(&knob, {15, 16});
    skintest::Move(&knob, QPoint(257, 70) - knob.pos(), Qt::LeftButton);
    skintest::Release(&knob, QPoint(257, 70) - knob.pos());
    EXPECT_TRUE(player.IsProgressRunning());

    // The end of the recording: the last tick shows it, and then it rests.
    Tick(9, 10);
    state->bPlaying = false;
    // Reaching 10 from 9 is still movement, even though the engine stopped.
    Tick(10, 10);
    EXPECT_TRUE(player.IsProgressRunning());
    // A repeat of 10 of 10 changes nothing, so this tick is the last.
    Tick(10, 10);
    EXPECT_FALSE(player.IsProgressRunning());
    EXPECT_EQ(player.ElapsedLabel().text(), QStringLiteral("00:10"));
    EXPECT_FALSE(player.PlayPauseButton().IsSetB());
}

}  // namespace
