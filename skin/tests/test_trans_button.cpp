// The picture button: looks and their one-pixel shifts, clicks and
// commands, the turned drawing, caption and tooltip.
#include <cmath>
#include <ostream>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "skin/controls.h"

#include "skin_test_util.h"

using skintest::BoundsOf;
using skintest::Solid;

namespace {

// Opaque colours, compared exactly with pixels drawn from solid pictures.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;

// A loose test for red, for pixels that smoothing or scaling may have blended.
bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 50 && qBlue(p) < 50; }

// What the owner composes: the button drawn at (5, 5) of a 30 × 30 picture.
QImage Compose(const CTransButton& button, int x = 5, int y = 5) {
    // Drawing starts on a transparent surface, so any non-zero pixel came from the button.
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter dc(&image);
    button.DrawInto(dc, x, y);
    return image;
}

class ButtonTest : public testing::Test {
protected:
    // Button id 1013 in a 100 × 100 parent, sized 10 × 10 to match the pictures.
    ButtonTest() : button(1013, &parent) {
        parent.resize(100, 100);
        button.resize(10, 10);
    }
    // Red normal, green hover and blue pressed pictures.
    void GiveThreeLooks() {
        button.SetImage(false, CTransButton::kNormal, Solid(10, 10, kRed));
        button.SetImage(false, CTransButton::kHover, Solid(10, 10, kGreen));
        button.SetImage(false, CTransButton::kPressed, Solid(10, 10, kBlue));
        button.SetState(false);
    }
    QWidget parent;
    CTransButton button;
};

// With only a normal picture, hover draws it one pixel up and left and a press one pixel down and
// right. Releasing returns it to the hover shift, and leaving returns it to the original place.
TEST_F(ButtonTest, NormalOnlyPictureLiftsOnHoverAndSinksWhilePressed) {
    button.SetImage(false, CTransButton::kNormal, Solid(10, 10, kRed));
    button.SetState(false);
    EXPECT_EQ(BoundsOf(Compose(button), IsRed), QRect(5, 5, 10, 10));

    skintest::Move(&button, {3, 3});
    EXPECT_TRUE(button.IsHover());
    EXPECT_EQ(BoundsOf(Compose(button), IsRed), QRect(4, 4, 10, 10));

    skintest::Press(&button, {3, 3});
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(BoundsOf(Compose(button), IsRed), QRect(6, 6, 10, 10));

    skintest::Release(&button, {3, 3});
    EXPECT_EQ(BoundsOf(Compose(button), IsRed), QRect(4, 4, 10, 10));
    skintest::Leave(&button);
    EXPECT_EQ(BoundsOf(Compose(button), IsRed), QRect(5, 5, 10, 10));
}

// When each look has its own picture, each is drawn unshifted at (5, 5), covering 5..14.
TEST_F(ButtonTest, EachLookWithItsOwnPictureIsDrawnInPlace) {
    GiveThreeLooks();

    skintest::Move(&button, {3, 3});
    EXPECT_EQ(button.State(), CTransButton::kHover);
    EXPECT_EQ(Compose(button).pixel(5, 5), kGreen);
    EXPECT_EQ(Compose(button).pixel(4, 4), 0u);

    skintest::Press(&button, {3, 3});
    EXPECT_EQ(button.State(), CTransButton::kPressed);
    EXPECT_EQ(Compose(button).pixel(5, 5), kBlue);
    EXPECT_EQ(Compose(button).pixel(14, 14), kBlue);
    EXPECT_EQ(Compose(button).pixel(15, 15), 0u);
}

// Pressed falls back to the hover picture, drawn with the one-pixel press shift to (6, 6).
TEST_F(ButtonTest, PressedWithoutPressedPictureShowsHoverPictureSunk) {
    button.SetImage(false, CTransButton::kNormal, Solid(10, 10, kRed));
    button.SetImage(false, CTransButton::kHover, Solid(10, 10, kGreen));
    button.SetState(false);
    skintest::Move(&button, {3, 3});
    skintest::Press(&button, {3, 3});
    EXPECT_EQ(button.CurrentImage(), button.Image(false, CTransButton::kHover));
    EXPECT_EQ(Compose(button).pixel(6, 6), kGreen);
    EXPECT_EQ(Compose(button).pixel(5, 5), 0u);
}

// The command carries id 1013 and fires on release inside the button, not on press; the release
// point may differ from the press point.
TEST_F(ButtonTest, OneClickSendsExactlyOneCommandWithTheControlId) {
    button.SetImage(false, CTransButton::kNormal, Solid(10, 10, kRed));
    button.SetState(false);
    QSignalSpy commands(&button, &CTransButton::command);
    skintest::Move(&button, {4, 4});
    skintest::Press(&button, {4, 4});
    EXPECT_EQ(commands.count(), 0);
    skintest::Release(&button, {5, 5});
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 1013);
    // A release with no press before it is no click.
    skintest::Release(&button, {5, 5});
    EXPECT_EQ(commands.count(), 1);
    skintest::Press(&button, {4, 4});
    skintest::Release(&button, {4, 4});
    EXPECT_EQ(commands.count(), 2);
}

// The double press after a click neither sets the pressed state nor fires, and its release fires
// nothing either, so the click and double press together give one command.
TEST_F(ButtonTest, DoubleClickSendsOneCommandAndLeavesTheButtonUnpressed) {
    GiveThreeLooks();
    QSignalSpy commands(&button, &CTransButton::command);
    skintest::Move(&button, {4, 4});
    skintest::Press(&button, {4, 4});
    skintest::Release(&button, {4, 4});
    skintest::DoublePress(&button, {4, 4});
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(button.State(), CTransButton::kHover);
    skintest::Release(&button, {4, 4});
    EXPECT_EQ(commands.count(), 1);
    // The next single click counts again.
    skintest::Press(&button, {4, 4});
    skintest::Release(&button, {4, 4});
    EXPECT_EQ(commands.count(), 2);
}

// Moving outside while held cancels the press: the release sends no command, and the look returns
// to normal rather than to hover.
TEST_F(ButtonTest, PressMoveOffReleaseSendsNothingAndReturnsToNormal) {
    GiveThreeLooks();
    QSignalSpy commands(&button, &CTransButton::command);
    skintest::Move(&button, {4, 4});
    skintest::Press(&button, {4, 4});
    skintest::Move(&button, {40, 40}, Qt::LeftButton);
    skintest::Release(&button, {40, 40});
    EXPECT_EQ(commands.count(), 0);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(button.State(), CTransButton::kNormal);
    EXPECT_EQ(Compose(button).pixel(5, 5), kRed);
}

// Buttons take no focus unless made keyboard-focusable, which gives tab focus only. Plain Return,
// keypad Enter and Space each fire one command; Ctrl or Alt with them, and any other key, leave
// the event unaccepted.
TEST_F(ButtonTest, TabReachesOnlyAKeyboardButtonWhichEnterAndSpacePressOnce) {
    QSignalSpy commands(&button, &CTransButton::command);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus) << "pads and players keep their keys";
    button.SetKeyboardFocusable(true);
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool presses;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true},  {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, Qt::NoModifier, true},   {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Space, Qt::AltModifier, false}, {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        commands.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(&button, &press);
        EXPECT_EQ(commands.count(), c.presses ? 1 : 0) << std::hex << c.key;
        EXPECT_EQ(press.isAccepted(), c.presses) << "others go on to the owner";
        if (c.presses) {
            EXPECT_EQ(commands.first().first().toInt(), 1013);
        }
    }
    // A held key repeats nothing.
    commands.clear();
    // The final argument marks the key event as auto-repeat.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QCoreApplication::sendEvent(&button, &repeat);
    EXPECT_EQ(commands.count(), 0);
}

TEST_F(ButtonTest, AFocusRingShowsOnlyForTheKeyboardsFocus) {
    GiveThreeLooks();
    button.SetKeyboardFocusable(true);
    // The parent is shown and activated so that focus changes take effect.
    parent.show();
    QApplication::setActiveWindow(&parent);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    // Counts focus-ring pixels along the button's top row, y 5, over x 5..14.
    auto ringDots = [this] {
        const QImage image = Compose(button);
        int dots = 0;
        for (int x = 5; x < 15; ++x)
            if (image.pixel(x, 5) == CTransButton::kFocusRingColor) ++dots;
        return dots;
    };
    // The window gave its only focusable control the focus on activation.
    button.clearFocus();
    EXPECT_EQ(ringDots(), 0);
    button.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button.hasFocus());
    EXPECT_TRUE(button.IsFocusRingShown());
    EXPECT_GE(ringDots(), 3);
    // The picture still shows inside the ring.
    EXPECT_TRUE(IsRed(Compose(button).pixel(10, 10)));
    button.clearFocus();
    EXPECT_EQ(ringDots(), 0);
    // Focus given by the mouse draws no ring.
    button.setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(button.IsFocusRingShown());
    EXPECT_EQ(ringDots(), 0);
}

// Set-B pictures are given with a first argument of true, and switching sets swaps the drawn
// picture in both directions.
TEST_F(ButtonTest, ImageSetBReplacesTheShownPicture) {
    button.SetImage(false, CTransButton::kNormal, Solid(10, 10, kRed));
    button.SetImage(true, CTransButton::kNormal, Solid(10, 10, kBlue));
    button.SetState(false);
    button.SetImageSet(true);
    EXPECT_EQ(Compose(button).pixel(5, 5), kBlue);
    button.SetImageSet(false);
    EXPECT_EQ(Compose(button).pixel(5, 5), kRed);
}

// Id 60002 is the 40 × 30 blue picture and resizes the button; loading the missing id leaves no
// current picture and nothing drawn.
TEST_F(ButtonTest, LoadedPicturesSizeTheButtonAndMissingOnesLeaveItEmpty) {
    EXPECT_TRUE(button.LoadImages(60002, 60002, 60002));
    EXPECT_EQ(button.size(), QSize(40, 30));
    EXPECT_NE(button.CurrentImage(), nullptr);
    EXPECT_FALSE(button.LoadImages(59999, 59999, 59999));
    EXPECT_EQ(button.CurrentImage(), nullptr);
    EXPECT_EQ(BoundsOf(Compose(button), [](QRgb p) { return qAlpha(p) > 0; }), QRect());
}

// The turning centre of a 35 × 35 picture is (16.65, 17.25) rather than its middle (17.5, 17.5),
// and it moves with the draw origin.
TEST(TurnedDrawing, CentreOfA35By35PictureIsOffByTheDesignedFractions) {
    const QPointF c = CTransButton::TurnCentre(0, 0, 35, 35);
    EXPECT_FLOAT_EQ(static_cast<float>(c.x()), 16.65f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.y()), 17.25f);
    const QPointF at = CTransButton::TurnCentre(100, 10, 35, 35);
    EXPECT_FLOAT_EQ(static_cast<float>(at.x()), 100 + 16.65f);
    EXPECT_FLOAT_EQ(static_cast<float>(at.y()), 10 + 17.25f);

    // The turn is clockwise on screen and leaves its centre in place.
    const QTransform turn = CTransButton::TurnTransform(90, 100, 10, 35, 35);
    const QPointF fixed = turn.map(at);
    EXPECT_NEAR(fixed.x(), at.x(), 1e-4);
    EXPECT_NEAR(fixed.y(), at.y(), 1e-4);
    // A point 10 to the right of the centre maps to 10 below it, which is clockwise with y growing
    // downward.
    const QPointF right = turn.map(at + QPointF(10, 0));
    EXPECT_NEAR(right.x(), at.x(), 1e-4);
    EXPECT_NEAR(right.y(), at.y() + 10, 1e-4);
}

// Alpha-weighted centre of the red pixels, in continuous coordinates.
QPointF RedCentroid(const QImage& image) {
    // Pixels are weighted by their red channel when red exceeds green by more than 20, and by 0
    // otherwise. Pixels are sampled at their centres, and an image with no red gives (−1, −1).
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const double w = qRed(p) > qGreen(p) + 20 ? qRed(p) : 0;
            sx += w * (x + 0.5);
            sy += w * (y + 0.5);
            sw += w;
        }
    return sw > 0 ? QPointF(sx / sw, sy / sw) : QPointF(-1, -1);
}

// The picture is green with a red 4 × 4 square in its top-left corner, so the red centroid follows
// where that corner lands.
TEST(TurnedDrawing, HalfTurnMirrorsThePictureAboutTheDesignedCentre) {
    QWidget parent;
    CTransButton button(1010, &parent);
    QImage picture = Solid(35, 35, 0xFF000000 | 0x00FF00);
    QPainter(&picture).fillRect(0, 0, 4, 4, QColor(255, 0, 0));
    button.SetImage(false, CTransButton::kNormal, picture);
    button.resize(35, 35);
    button.SetState(false);

    // Draws at (10, 10) under a (3, 4) translate, then checks that the painter's transform is back
    // to just that translate.
    auto draw = [&](int angle) {
        button.SetAngle(angle);
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter dc(&image);
        dc.setRenderHint(QPainter::SmoothPixmapTransform);
        dc.translate(3, 4);
        button.DrawInto(dc, 10, 10);
        EXPECT_EQ(dc.transform(), QTransform::fromTranslate(3, 4));
        return image;
    };
    // Upright, the square's centre is 2 pixels in: 3 + 10 + 2 across and 4 + 10 + 2 down.
    const QPointF upright = RedCentroid(draw(0));
    EXPECT_NEAR(upright.x(), 3 + 10 + 2, 0.05);
    EXPECT_NEAR(upright.y(), 4 + 10 + 2, 0.05);
    // (x, y) turns to 2c − (x, y): c = (10 + 16.65, 10 + 17.25) on the surface.
    // Pixel sampling may move the result by up to half a pixel; a turn about
    // the picture's true middle would land 1.7 pixels further right.
    const QPointF turned = RedCentroid(draw(180));
    // Worked: across, 2 × 26.65 − 12 = 41.3, plus the translate's 3 gives 44.3; down, 2 × 27.25 −
    // 12 + 4 = 46.5.
    EXPECT_NEAR(turned.x(), 3 + 2 * 26.65 - (10 + 2), 0.6);
    EXPECT_NEAR(turned.y(), 4 + 2 * 27.25 - (10 + 2), 0.6);
}

// A button text, with the caption and tip it must split into.
struct SplitCase {
    const char* text;
    const char* caption;
    const char* tip;
};

// Prints the text in quotes, with each line break shown as |.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << '"';
    for (const char* p = c.text; *p != 0; ++p) *os << (*p == '\n' ? "|" : std::string(1, *p));
    *os << '"';
}

class CaptionSplit : public testing::TestWithParam<SplitCase> {};

// Only the first line break splits: later breaks stay in the tip, and a text without any break
// gives an empty tip.
TEST_P(CaptionSplit, CaptionBeforeFirstBreakTipAfter) {
    QWidget parent;
    CTransButton button(1006, &parent, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(button.Caption(), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(button.Tip(), QString::fromUtf8(GetParam().tip));
    EXPECT_EQ(button.ToolTip().Text(), QString::fromUtf8(GetParam().tip));
}

INSTANTIATE_TEST_SUITE_P(Texts, CaptionSplit,
                         testing::Values(SplitCase{"Logout\nSign out", "Logout", "Sign out"},
                                         SplitCase{"\nClose", "", "Close"},
                                         SplitCase{"Plain", "Plain", ""},
                                         SplitCase{"a\nb\nc", "a", "b\nc"}, SplitCase{"", "", ""}));

// Without pictures, only the caption is drawn inside the 30 × 20 button, and it shifts by one
// pixel on hover and on press, the same as a picture.
TEST_F(ButtonTest, CaptionWithoutPictureShiftsWithHoverAndPress) {
    button.SetWindowText(QStringLiteral("OK"));
    button.SetCaptionColor(0xFFFF0000);
    button.resize(30, 20);
    auto captionBounds = [&] {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter dc(&image);
        button.DrawInto(dc, 10, 10);
        return BoundsOf(image, [](QRgb p) { return qAlpha(p) > 100; });
    };
    const QRect normal = captionBounds();
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_TRUE(QRect(10, 10, 30, 20).contains(normal));
    skintest::Move(&button, {3, 3});
    EXPECT_EQ(captionBounds(), normal.translated(-1, -1));
    skintest::Press(&button, {3, 3});
    EXPECT_EQ(captionBounds(), normal.translated(1, 1));
}

TEST_F(ButtonTest, CaptionIsCentredWhateverTheWindowFontSize) {
    // The desktop decides the window font's size; the caption is drawn at 9
    // points of its face and must still sit in the middle of the button.
    button.resize(152, 44);
    button.SetWindowText(QStringLiteral("Logout"));
    button.SetCaptionColor(0xFFFF0000);
    // At each font size the ink's centre must lie within 2.5 pixels of 86 across (10 + 76) and
    // within 3.5 pixels of 32 down (10 + 22).
    for (int points : {6, 9, 16, 24}) {
        QFont windowFont = button.font();
        windowFont.setPointSize(points);
        button.setFont(windowFont);
        QImage image(200, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter dc(&image);
            button.DrawInto(dc, 10, 10);
        }
        const QRect ink = BoundsOf(image, [](QRgb p) { return qAlpha(p) > 60; });
        ASSERT_FALSE(ink.isEmpty()) << points;
        const double cx = ink.left() + ink.width() / 2.0, cy = ink.top() + ink.height() / 2.0;
        EXPECT_NEAR(cx, 10 + 152 / 2.0, 2.5) << points << " points";
        EXPECT_NEAR(cy, 10 + 44 / 2.0, 3.5) << points << " points";
    }
}

// Fully transparent pictures mean only caption ink is drawn; each look takes its own caption
// colour, red for normal and blue for hover.
TEST_F(ButtonTest, CaptionTakesTheColourOfTheCurrentLook) {
    button.SetImage(false, CTransButton::kNormal, Solid(30, 20, 0x00000000));
    button.SetImage(false, CTransButton::kHover, Solid(30, 20, 0x00000000));
    button.resize(30, 20);
    button.SetWindowText(QStringLiteral("OK"));
    button.SetCaptionColor(CTransButton::kNormal, 0xFFFF0000);
    button.SetCaptionColor(CTransButton::kHover, 0xFF0000FF);
    button.SetState(false);
    auto hasColour = [&](auto pred) {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter dc(&image);
        button.DrawInto(dc, 10, 10);
        return !BoundsOf(image, pred).isEmpty();
    };
    auto red = [](QRgb p) { return qRed(p) > 100 && qBlue(p) == 0; };
    auto blue = [](QRgb p) { return qBlue(p) > 100 && qRed(p) == 0; };
    EXPECT_TRUE(hasColour(red));
    EXPECT_FALSE(hasColour(blue));
    skintest::Move(&button, {3, 3});
    EXPECT_TRUE(hasColour(blue));
    EXPECT_FALSE(hasColour(red));
}

// A text too long for one line must wrap within the maximum width, which makes the tip taller than
// one and a half lines.
TEST_F(ButtonTest, TooltipUsesTheDesignedColoursAndWidth) {
    button.SetTipText(
        QStringLiteral("A long tooltip text that certainly needs more than one "
                       "line when it may be at most two hundred pixels wide"));
    CSkinTip& tip = button.ToolTip();
    EXPECT_LE(tip.width(), CSkinTip::kMaxWidth);
    EXPECT_GT(tip.height(), tip.fontMetrics().height() * 3 / 2);
    const QImage look = tip.grab().toImage();
    const int h = look.height();
    // Border colours are compared without alpha, at the middle of the leftmost and rightmost
    // columns.
    EXPECT_EQ(look.pixel(0, h / 2) & 0xFFFFFF, CSkinTip::kBorder & 0xFFFFFF);
    EXPECT_EQ(look.pixel(look.width() - 1, h / 2) & 0xFFFFFF, CSkinTip::kBorder & 0xFFFFFF);
    const QRgb top = look.pixel(2, 1), bottom = look.pixel(2, h - 2);
    EXPECT_GT(qRed(top), qRed(bottom));  // white towards RGB(228, 228, 240)
    EXPECT_NEAR(qRed(bottom), 228, 4);
    EXPECT_NEAR(qBlue(bottom), 240, 4);
    // Dark pixels mark the tooltip text.
    const QRect text = BoundsOf(look, [](QRgb p) { return qRed(p) < 120 && qGreen(p) < 140; });
    EXPECT_FALSE(text.isEmpty());
}

TEST_F(ButtonTest, TooltipStaysOnTheScreenNearItsEdges) {
    // The main window stands at the screen's right edge: its buttons' tips
    // must not run off it.
    button.SetTipText(QStringLiteral("Synchronization"));
    CSkinTip& tip = button.ToolTip();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint corners[] = {screen.bottomRight() - QPoint(5, 5),
                              QPoint(screen.right() - 10, screen.top() + 30),
                              QPoint(screen.left() + 30, screen.bottom() - 2)};
    // At each point near an edge, the whole tip must fit within the available screen area.
    for (const QPoint& at : corners) {
        tip.ShowAt(at);
        EXPECT_TRUE(screen.contains(tip.geometry())) << at.x() << "," << at.y();
    }
    tip.ShowAt(screen.topLeft() + QPoint(40, 40));
    EXPECT_EQ(tip.pos(), screen.topLeft() + QPoint(40, 40));  // moved only when needed
    tip.hide();
}

// Counts invalidation callbacks instead of rendering.
class CountingWindow : public LayeredWindow {
public:
    int m_nRenders = 0;

protected:
    void OnInvalidate() override { ++m_nRenders; }
};

// Two hover moves that change the look only once, from normal to hover, must give exactly one
// render once events are processed. The count is zeroed after the setup's own requests have been
// handled.
TEST(ButtonOwner, LookChangeAsksTheLayeredOwnerToRenderOnce) {
    CountingWindow owner;
    CTransButton button(1014, &owner);
    button.resize(10, 10);
    button.SetImage(false, CTransButton::kNormal, Solid(10, 10, kRed));
    button.SetImage(false, CTransButton::kHover, Solid(10, 10, kGreen));
    button.SetState(false);
    QCoreApplication::processEvents();
    owner.m_nRenders = 0;
    skintest::Move(&button, {3, 3});
    skintest::Move(&button, {4, 4});
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.m_nRenders, 1);
}

// With cursor 129 built in, the shared cursor is a bitmap cursor; otherwise it is the pointing
// hand.
TEST(ButtonCursor, ButtonsShowTheSharedButtonCursor) {
    QWidget parent;
    CTransButton button(1009, &parent);
    EXPECT_EQ(button.cursor().shape(), ButtonCursor().shape());
    if (QFile::exists(QStringLiteral(":/cur/129.png")))
        EXPECT_EQ(ButtonCursor().shape(), Qt::BitmapCursor);
    else
        EXPECT_EQ(ButtonCursor().shape(), Qt::PointingHandCursor);
}

}  // namespace

namespace {

// The loaded cursor's hot spot is (11, 1), and an unknown id returns the fallback shape passed in.
TEST(ButtonCursor, HotSpotComesFromTheArtworkTable) {
    if (!QFile::exists(QStringLiteral(":/cur/129.png"))) GTEST_SKIP() << "artwork not built in";
    const QCursor cursor = LoadCursorResource(IDC_BUTTON_CURSOR);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(11, 1));
    EXPECT_EQ(LoadCursorResource(59999, Qt::WaitCursor).shape(), Qt::WaitCursor);
}

}  // namespace
