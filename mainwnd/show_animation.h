// The slide-and-fade with which the main window is shown and hidden: a
// captured picture of the window moves in steps while its opacity changes.
#pragma once

#include <vector>

#include <QRect>

struct AnimationStep {
    int nDx;       // move of the snapshot before this step's render
    int nPercent;  // opacity of this step's render
    bool operator==(const AnimationStep&) const = default;
};

class CShowAnimation {
public:
    static constexpr int kSteps = 6;
    static constexpr int kStepPixels = 6;
    static constexpr int kStepDelayMs = 20;
    // Showing starts this far right of the window and slides left.
    static constexpr int kShowStartOffset = 33;

    // Showing: six moves of 6 pixels left at 0, 20, ... 100 %; hiding: six
    // moves right at 99, 79, ... 0 % (a negative step value counts as 0).
    // With reduced motion one step makes the whole move at the end's opacity.
    static std::vector<AnimationStep> Steps(bool bShow, bool bReduced = false);
    // Where the snapshot stands before the first step, for the window at rc.
    static QPoint StartPoint(const QRect& rc, bool bShow);
    // Where the window ends once shown (the slide's net move).
    static QRect ShownRect(const QRect& rc);
};
