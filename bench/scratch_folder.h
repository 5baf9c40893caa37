// A folder of its own under /tmp for one benchmark run, removed with all it
// holds when the run ends.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class ScratchFolder {
public:
    // Made, or the benchmark ends saying why.
    explicit ScratchFolder(const std::string& name) {
        std::string pattern = "/tmp/" + name + ".XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("cannot make a scratch folder under /tmp");
            std::exit(1);
        }
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace bench
