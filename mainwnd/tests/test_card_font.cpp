// The card texts follow the desktop's font size between the designed size
// and the largest the cards' layout holds.
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "mainwnd/card_font.h"
#include "mainwnd/media_player.h"

namespace {

QFont DesktopFont(int pixels) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

TEST(CardFont, FollowsTheDesktopSizeBetweenTheDesignedSizeAndTheCap) {
    const struct {
        int desktop;
        int card;
    } cases[] = {{8, 12}, {12, 12}, {13, 13}, {15, 15}, {16, 15}, {30, 15}};
    for (const auto& c : cases) {
        const QFont card = CCardFont::ForCards(DesktopFont(c.desktop));
        EXPECT_EQ(card.pixelSize(), c.card) << c.desktop;
        EXPECT_EQ(card.family(), QStringLiteral("DejaVu Sans")) << c.desktop;
    }
    // A desktop font given in points is measured in pixels as drawn.
    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSizeF(24);
    EXPECT_EQ(CCardFont::ForCards(points).pixelSize(), CCardFont::kMaxPixels);
}

TEST(CardFont, AtTheCapTheNarrowCardStillHoldsItsLabelAndFiveTextLines) {
    const QFontMetrics metrics(DesktopFont(CCardFont::kMaxPixels));
    // The narrow card's time label is centred in the 30 rows under its picture.
    EXPECT_LE(metrics.height(), 30);
    const QRect text = CMediaPlayer::TextBox(CMediaPlayer::SkinRect({0, 0}, false));
    EXPECT_GE(text.height() / metrics.lineSpacing(), 5);
}
