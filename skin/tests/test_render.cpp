// The layered-window renderer: constant alpha, composition of background
// and controls, background loading, and the transparent-pixel clearing.
#include <ostream>

#include <QPainter>
#include <QWindow>
#include <QtMath>
#include <gtest/gtest.h>

#include "skin/controls.h"
#include "skin/render.h"

#include "skin_test_util.h"

using skintest::Solid;

namespace {

constexpr unsigned kMissingId = 59999;
constexpr unsigned kMarginPicture = 60001;  // 8 × 8, see data/make_test_art.cpp
constexpr unsigned kBluePicture = 60002;    // 40 × 30 opaque blue

// A pop-up with one skinned button, rendered the way every skinned pop-up is.
class PadWindow : public LayeredWindow, public _GDIplusWindow {
public:
    // Button id 1013 gets a 10 × 10 opaque red normal picture; placed at (5, 5), it covers pixels
    // 5..14 on both axes of the composed image.
    PadWindow() : m_button(1013, this) {
        m_button.SetImage(false, CTransButton::kNormal, Solid(10, 10, 0xFFFF0000));
        m_button.resize(10, 10);
        m_button.SetState(false);
        m_button.move(5, 5);
        m_plug.Connect(this);
    }
    // The plug calls this while rendering, after drawing the background; the count and the size
    // passed let tests check how often controls were composed and at what size.
    void DrawControls(QPainter& dc, int cx, int cy) override {
        m_nDrawCalls++;
        m_size = QSize(cx, cy);
        DrawIfVisible(m_button, dc);
    }
    QWidget* GetHwnd() override { return this; }

    // The renderer under test, wired to this window by Connect in the constructor.
    GdiPlug m_plug;
    CTransButton m_button;
    // Counts DrawControls calls, and m_size keeps the last width and height passed to it.
    int m_nDrawCalls = 0;
    QSize m_size;
};

// One row of the alpha table: a requested opacity percent and the constant alpha it must give.
struct AlphaCase {
    int percent;
    int alpha;
};

// Names each parameterised case by its percent in the test output.
void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.percent << "%"; }

class RenderAlpha : public testing::TestWithParam<AlphaCase> {};

// The same alpha is checked in three places: the static conversion, the plug's blend record and
// the window's layered alpha. The format field must read 1 for every percent.
TEST_P(RenderAlpha, ConstantAlphaIsTruncatedPercentTimes255Over100) {
    PadWindow window;
    window.m_plug.SetBackground(Solid(40, 30, 0xFF0000FF));
    window.m_plug.Render(false, GetParam().percent);
    EXPECT_EQ(GdiPlug::ConstantAlpha(GetParam().percent), GetParam().alpha);
    EXPECT_EQ(window.m_plug.Blend().SourceConstantAlpha, GetParam().alpha);
    EXPECT_EQ(window.LayeredAlpha(), GetParam().alpha);
    EXPECT_EQ(window.m_plug.Blend().AlphaFormat, 1);
}

// Worked rows: 50 × 255 / 100 = 127.5 truncates to 127, 99 gives 252.45 → 252 and 3 gives 7.65 →
// 7. Both 100 and 150 give 254 rather than 255, and −5 gives 0, so every result stays within
// 0..254.
INSTANTIATE_TEST_SUITE_P(Percents, RenderAlpha,
                         testing::Values(AlphaCase{0, 0}, AlphaCase{50, 127}, AlphaCase{99, 252},
                                         AlphaCase{100, 254}, AlphaCase{150, 254}, AlphaCase{3, 7},
                                         AlphaCase{-5, 0}));

// The window starts at 100 × 100 and must end at the 40 × 30 background size, with DrawControls
// called once at that size. The red button spans 5..14, and pixel 15 is background again.
TEST(Render, ComposesBackgroundWithControlsOnTopAtTheBackgroundSize) {
    PadWindow window;
    window.resize(100, 100);
    ASSERT_TRUE(window.m_plug.SetBackground(Solid(40, 30, 0xFF0000FF)));
    window.m_plug.Render(false, 100);

    EXPECT_EQ(window.size(), QSize(40, 30));
    EXPECT_EQ(window.m_nDrawCalls, 1);
    EXPECT_EQ(window.m_size, QSize(40, 30));
    const QImage& shown = window.LayeredImage();
    ASSERT_EQ(shown.size(), QSize(40, 30));
    EXPECT_EQ(shown.pixel(1, 1), 0xFF0000FFu);    // background
    EXPECT_EQ(shown.pixel(5, 5), 0xFFFF0000u);    // button's top-left
    EXPECT_EQ(shown.pixel(14, 14), 0xFFFF0000u);  // button's bottom-right
    EXPECT_EQ(shown.pixel(15, 15), 0xFF0000FFu);
    EXPECT_TRUE(window.IsLayered());
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
}

// After the button is hidden, the second render must show background where the button was, so each
// render starts again from the background rather than from the previous picture.
TEST(Render, HiddenControlIsLeftOutAndEachRenderComposesAfresh) {
    PadWindow window;
    window.m_plug.SetBackground(Solid(40, 30, 0xFF0000FF));
    window.m_plug.Render(false, 100);
    EXPECT_EQ(window.LayeredImage().pixel(6, 6), 0xFFFF0000u);
    window.m_button.hide();
    window.m_plug.Render(false, 100);
    EXPECT_EQ(window.LayeredImage().pixel(6, 6), 0xFF0000FFu);
    EXPECT_EQ(window.m_nDrawCalls, 2);
}

// The left half of the background is green and the right half blue. With SetSize(40, 20) and the
// first Render argument true, the picture stretches to 40 × 20, so a point near the bottom-left
// stays green and one near the top-right stays blue.
TEST(Render, ScalesBackgroundToASizeSetByTheOwner) {
    PadWindow window;
    QImage two = Solid(10, 10, 0xFF00FF00);
    QPainter(&two).fillRect(5, 0, 5, 10, QColor(0, 0, 255));
    window.m_plug.SetBackground(two);
    window.m_plug.SetSize(40, 20);
    window.m_plug.Render(true, 100);
    EXPECT_EQ(window.size(), QSize(40, 20));
    EXPECT_EQ(window.LayeredImage().pixel(2, 18), 0xFF00FF00u);
    EXPECT_EQ(window.LayeredImage().pixel(37, 2), 0xFF0000FFu);
}

// The frame is black at alpha 0x80 with a fully transparent 10 × 10 hole at 5..14. The button is
// hidden, so only the frame is composed.
TEST(Render, KeepsTransparentPixelsTransparent) {
    PadWindow window;
    QImage frame = Solid(20, 20, 0x80000000);
    {
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Source mode writes the transparent pixels; blending transparent over the frame would
        // leave the frame unchanged.
        painter.fillRect(5, 5, 10, 10, Qt::transparent);
    }
    window.m_button.hide();
    window.m_plug.SetBackground(frame);
    // At 50 % the per-pixel alpha stays 0x80 on the border and 0 in the hole, so the opacity goes
    // into the constant alpha and not into the composed picture.
    window.m_plug.Render(false, 50);
    EXPECT_EQ(qAlpha(window.LayeredImage().pixel(10, 10)), 0);
    EXPECT_EQ(qAlpha(window.LayeredImage().pixel(1, 1)), 0x80);
}

// This reads what the shown window displays. At 50 %, both the background and the button read
// alpha of about 127 (50 × 255 / 100, within one for rounding) with full colour channels; at 0 %
// the alpha reads 0.
TEST(Render, WindowOnScreenShowsTheComposedPictureAtTheConstantAlpha) {
    PadWindow window;
    window.m_plug.SetBackground(Solid(40, 30, 0xFF0000FF));
    window.show();
    window.m_plug.Render(false, 50);
    // Converting to ARGB32 lets the pixel reads below be taken as plain, non-premultiplied
    // channels.
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(40, 30));
    EXPECT_NEAR(qAlpha(shown.pixel(1, 1)), 127, 1);
    EXPECT_EQ(qBlue(shown.pixel(1, 1)), 255);
    EXPECT_NEAR(qAlpha(shown.pixel(6, 6)), 127, 1);
    EXPECT_EQ(qRed(shown.pixel(6, 6)), 255);
    window.m_plug.Render(false, 0);
    EXPECT_EQ(qAlpha(window.grab().toImage().pixel(1, 1)), 0);
}

TEST(Render, FullyTransparentWindowLetsThePointerThrough) {
    // A card faded out to 0 % stays shown: clicks must reach what lies under
    // it instead of its invisible buttons.
    PadWindow window;
    window.m_plug.SetBackground(Solid(40, 30, 0xFF0000FF));
    window.show();
    // Show must have created the native window whose flags are checked below.
    ASSERT_NE(window.windowHandle(), nullptr);
    // Each step renders at a percent and states whether the window must then ignore input. Only 0
    // % turns that on, the other percents turn it off again, and the repeated 0 shows the switch
    // works in both directions.
    const struct {
        int percent;
        bool through;
    } steps[] = {{0, true}, {3, false}, {100, false}, {0, true}, {50, false}};
    for (const auto& step : steps) {
        window.m_plug.Render(false, step.percent);
        // Both the widget's flags and its native window's flags must agree at every step, and the
        // window must remain visible throughout.
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowTransparentForInput), step.through)
            << step.percent << "%";
        EXPECT_EQ(window.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput),
                  step.through)
            << step.percent << "%";
        EXPECT_TRUE(window.isVisible());
    }
}

TEST(Render, WindowMadeTransparentForInputStaysSoWhenShown) {
    // Here the window is built transparent for input rather than made so by a 0 % render; a later
    // render at alpha 254 must not clear the flag.
    LayeredWindow window(nullptr, Qt::Tool | Qt::WindowTransparentForInput);
    window.show();
    window.SetLayeredImage(Solid(10, 10, 0xFF000000), 254);
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
}

// A failed load returns false and leaves no background. The window keeps its 50 × 40 size even
// through Render, which still sets the 100 % constant alpha of 254.
TEST(Background, MissingPictureLeavesNoBackgroundAndTheSizeUnchanged) {
    PadWindow window;
    window.resize(50, 40);
    EXPECT_FALSE(window.m_plug.LoadBackground(kMissingId));
    EXPECT_EQ(window.m_plug.Background(), nullptr);
    EXPECT_EQ(window.size(), QSize(50, 40));
    window.m_plug.Render(false, 100);  // must not crash
    EXPECT_EQ(window.size(), QSize(50, 40));
    EXPECT_EQ(window.LayeredAlpha(), 254);
}

// The blue load first sizes the window to 40 × 30 through the connected plug; the failed load then
// drops that picture without resizing the window.
TEST(Background, MissingPictureReplacesAnEarlierOne) {
    PadWindow window;
    ASSERT_TRUE(window.m_plug.LoadBackground(kBluePicture));
    EXPECT_FALSE(window.m_plug.LoadBackground(kMissingId));
    EXPECT_EQ(window.m_plug.Background(), nullptr);
    EXPECT_EQ(window.size(), QSize(40, 30));
}

// Attach, on a plug separate from the window's own, points painter, window and owner at the same
// window. It also loads the 40 × 30 blue picture, sizes the window to it and sets stays-on-top.
TEST(Background, LoadSizesTheWindowAndAttachWiresTheOwner) {
    PadWindow window;
    GdiPlug plug;
    plug.Attach(&window, kBluePicture);
    EXPECT_EQ(plug.m_pPainter, &window);
    EXPECT_EQ(plug.m_hWnd, &window);
    EXPECT_EQ(plug.m_pOwner, &window);
    ASSERT_NE(plug.Background(), nullptr);
    EXPECT_EQ(plug.Width(), 40);
    EXPECT_EQ(plug.Height(), 30);
    EXPECT_EQ(window.size(), QSize(40, 30));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    plug.Render(false, 100);
    EXPECT_EQ(window.LayeredImage().pixel(20, 2), 0xFF0000FFu);
}

// Loading before any window is connected has nothing to size, so Connect must apply the loaded 40
// × 30 size, replacing the 77 × 77 set in between.
TEST(Background, ConnectSizesTheWindowToAnAlreadyLoadedBackground) {
    PadWindow window;
    GdiPlug plug;
    ASSERT_TRUE(plug.LoadBackground(kBluePicture));
    window.resize(77, 77);
    plug.Connect(&window);
    EXPECT_EQ(window.size(), QSize(40, 30));
}

// Painting the source red and then freeing it must leave the stored green picture untouched.
// Unlike LoadBackground, this call leaves the 60 × 60 window size alone.
TEST(Background, SetBackgroundKeepsItsOwnCopyAndDoesNotResize) {
    PadWindow window;
    window.resize(60, 60);
    auto image = std::make_unique<QImage>(Solid(20, 10, 0xFF00FF00));
    ASSERT_TRUE(window.m_plug.SetBackground(*image));
    image->fill(Qt::red);
    image.reset();
    EXPECT_EQ(window.size(), QSize(60, 60));
    ASSERT_NE(window.m_plug.Background(), nullptr);
    EXPECT_EQ(window.m_plug.Background()->pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(window.m_plug.Width(), 20);
}

// A failed load must leave the 3 × 3 output image untouched; a good load replaces it with the 40 ×
// 30 picture in premultiplied ARGB.
TEST(PngResource, LoadsDecodedPremultipliedAndLeavesOutputAloneWhenMissing) {
    QImage image = Solid(3, 3, 0xFF123456);
    EXPECT_FALSE(LoadPngResource(kMissingId, QString::fromLatin1(kResPng), &image));
    EXPECT_EQ(image.size(), QSize(3, 3));
    EXPECT_EQ(image.pixel(0, 0), 0xFF123456u);
    ASSERT_TRUE(LoadPngResource(kBluePicture, QString::fromLatin1(kResPng), &image));
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    // Resource paths lower-case the type, use it as the folder and use the number as the file
    // name.
    EXPECT_EQ(SkinResourcePath(QStringLiteral("PNG"), 254), QStringLiteral(":/png/254.png"));
    EXPECT_EQ(SkinResourcePath(QStringLiteral("CUR"), 129), QStringLiteral(":/cur/129.png"));
}

// With clearing on, only pixels of alpha 0 become 0 in every channel; a pixel of alpha 1 keeps its
// colour and opaque pixels are unchanged.
TEST(ImageEx, ClearingZeroesOnlyFullyTransparentPixels) {
    CImageEx image;
    ASSERT_TRUE(image.LoadFromResource(kMarginPicture, true));
    ASSERT_EQ(image.GetWidth(), 8);
    const QImage& px = image.Image();
    EXPECT_EQ(px.pixel(0, 0), 0u);
    EXPECT_EQ(px.pixel(7, 3), 0u);
    EXPECT_EQ(px.pixel(1, 1), qRgba(0, 255, 0, 1));  // alpha 1 keeps its colour
    EXPECT_EQ(px.pixel(3, 3), qRgba(255, 0, 0, 255));
}

TEST(ImageEx, WithoutClearingTheStoredColourStays) {
    CImageEx image;
    ASSERT_TRUE(image.LoadFromResource(kMarginPicture, false));
    // Without clearing, the alpha-0 margin keeps its stored white colour.
    EXPECT_EQ(image.Image().pixel(0, 0), qRgba(255, 255, 255, 0));
}

// A failed load empties the image rather than keeping the earlier blue picture.
TEST(ImageEx, MissingResourceFailsAndDropsTheOldPicture) {
    CImageEx image;
    ASSERT_TRUE(image.LoadFromResource(kBluePicture, false));
    EXPECT_FALSE(image.LoadFromResource(kMissingId, true));
    EXPECT_TRUE(image.IsNull());
}

}  // namespace

// At a fractional ratio pieces drawn edge to edge meet on one device pixel:
// no half-covered column between them, no gap, at any place along the row.
TEST(SkinPiece, PiecesEdgeToEdgeAtAFractionalRatioLeaveNoSeam) {
    // The piece is 14 × 8 device pixels at ratio 2, so 7 × 4 in logical units, and it is opaque
    // red throughout.
    QImage piece(QSize(7, 4) * 2, QImage::Format_ARGB32_Premultiplied);
    piece.setDevicePixelRatio(2);
    piece.fill(QColor(200, 30, 30));
    for (qreal ratio : {1.25, 1.5, 1.75}) {
        QImage canvas;
        // The first call creates the canvas and returns true; a second call with the same size and
        // ratio returns false and keeps the canvas.
        ASSERT_TRUE(EnsureCanvas(canvas, QSize(61, 4), ratio));
        EXPECT_FALSE(EnsureCanvas(canvas, QSize(61, 4), ratio));  // kept as it is
        canvas.fill(Qt::transparent);
        {
            QPainter dc(&canvas);
            dc.setRenderHint(QPainter::SmoothPixmapTransform);
            dc.translate(1, 0);  // the panel's own origin inside the window
            // Eight pieces at x 0, 7, …, 49 cover logical 0..56, which the translate moves to
            // 1..57.
            for (int x = 0; x < 56; x += 7)
                DrawSkinPiece(dc, QRect(x, 0, 7, 4), piece, QRect(0, 0, 7, 4));
        }
        // Worked at ratio 1.25: first = round(1.25) = 1 and last = round(71.25) − 1 = 70, so
        // device pixels 1..70 must be fully opaque and pixel 71 must be transparent.
        const int first = qRound(1 * ratio), last = qRound(57 * ratio) - 1;
        for (int x = first; x <= last; ++x)
            EXPECT_EQ(qAlpha(canvas.pixel(x, 1)), 255) << ratio << " at " << x;
        EXPECT_EQ(qAlpha(canvas.pixel(last + 1, 1)), 0) << ratio;
    }
}
