#include "pad_fade.h"

std::vector<int> CPadFade::Steps(bool bShow) {
  std::vector<int> steps;
  for (int percent = 0; percent <= kLast; percent += kStep) steps.push_back(percent);
  if (!bShow) steps.assign(steps.rbegin(), steps.rend());
  return steps;
}
