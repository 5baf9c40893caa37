// A file system whose free space a test scripts: each question takes the next answer, the last
// one standing for every later question.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sync_pass/free_space.h"

namespace tidewell::test {

class FakeFreeSpace final : public IFreeSpaceProbe {
public:
    explicit FakeFreeSpace(std::vector<std::int64_t> answers) : m_answers(std::move(answers)) {}

    std::int64_t FreeBytes(const std::u16string& folder) override {
        folders.push_back(folder);
        if (m_answers.empty()) return -1;
        return m_answers[std::min(folders.size(), m_answers.size()) - 1];
    }

    std::vector<std::u16string> folders;  // asked about, in order

private:
    std::vector<std::int64_t> m_answers;
};

}  // namespace tidewell::test
