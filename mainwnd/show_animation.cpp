/*
 * Computes the show and hide slide as a list of snapshot moves with opacities, and derives from it
 * where the snapshot starts and where the window lands.
 */
#include "show_animation.h"

#include <algorithm>

std::vector<AnimationStep> CShowAnimation::Steps(bool bShow, bool bReduced) {
    if (bReduced) return {{(bShow ? -kStepPixels : kStepPixels) * kSteps, bShow ? 100 : 0}};
    std::vector<AnimationStep> steps;
    steps.reserve(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        if (bShow)
            steps.push_back({-kStepPixels, i * 20});
        else
            steps.push_back({kStepPixels, std::max(0, 99 - i * 20)});
    }
    return steps;
}

QPoint CShowAnimation::StartPoint(const QRect& rc, bool bShow) {
    return bShow ? rc.topLeft() + QPoint(kShowStartOffset, 0) : rc.topLeft();
}

QRect CShowAnimation::ShownRect(const QRect& rc) {
    int dx = kShowStartOffset;
    // Adds every show step onto the start offset: 33 + 6 × (−6) = −3, so the shown window stands 3
    // pixels left of rc.
    for (const AnimationStep& step : Steps(true)) dx += step.nDx;
    return rc.translated(dx, 0);
}
