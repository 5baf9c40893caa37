#include "card_font.h"

#include <QFontInfo>

QFont CCardFont::ForCards(const QFont& desktop) {
    // Smaller than designed would only waste the cards' room; larger than the
    // cap breaks their layout, which is drawn to fixed pictures.
    const int pixels = qBound(kDesignedPixels, QFontInfo(desktop).pixelSize(), kMaxPixels);
    QFont font = desktop;
    font.setPixelSize(pixels);
    return font;
}
