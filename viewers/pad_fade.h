// The fade of an action pad or a player: the percentages it is rendered at,
// 0, 3, ..., 99 coming in and 99, 96, ..., 0 going out; with reduced
// motion only the end: 99 coming in, 0 going out.
#pragma once

#include <vector>

class CPadFade {
public:
    static constexpr int kStep = 3;
    static constexpr int kLast = 99;

    static std::vector<int> Steps(bool bShow, bool bReduced = false);
};
