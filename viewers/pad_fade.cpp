/*
 * Lists the opacity percentages that a pad fade steps through.
 */
#include "pad_fade.h"

#include <algorithm>

std::vector<int> CPadFade::Steps(bool bShow, bool bReduced) {
    if (bReduced) return {bShow ? kLast : 0};
    std::vector<int> steps;
    // This gives 34 values from 0 to 99, which are reversed for hiding.
    for (int percent = 0; percent <= kLast; percent += kStep) steps.push_back(percent);
    if (!bShow) std::reverse(steps.begin(), steps.end());
    return steps;
}
