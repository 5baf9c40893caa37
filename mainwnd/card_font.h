// The font of the card texts (a text clip's lines, the time labels): the
// desktop's font, at its size only while the cards' lines still fit.
#pragma once

#include <QFont>

class CCardFont {
public:
    // The designed size: the dialog font at 9 points on a 96 dpi screen.
    static constexpr int kDesignedPixels = 12;
    // The largest size the cards hold: the narrow card's time label stays
    // inside its 30-row strip and a narrow text card still shows five lines.
    // Larger desktop fonts are drawn at this size.
    static constexpr int kMaxPixels = 15;

    // `desktop` at its own size held between the designed size and the cap,
    // in pixels (designed pixels, so the same at any device pixel ratio).
    static QFont ForCards(const QFont& desktop);
};
