#include "bench_captures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <uikit/item_kind.h>

namespace fs = std::filesystem;

namespace bench {

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

std::vector<Capture> MakeCaptures(const fs::path& data, int nCount,
                                  const std::vector<fs::path>& photos) {
    fs::create_directories(data);
    std::vector<Capture> captures;
    captures.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        const std::string stem = "capture" + std::to_string(i);
        fs::path path;
        int kind = 0;
        switch (i % 3) {
            case 0:
                path = data / (stem + ".jpg");
                fs::create_hard_link(photos[static_cast<size_t>(i / 3) % photos.size()], path);
                kind = kKindImage;
                break;
            case 1: {
                path = data / (stem + ".txt");
                std::string text = "Note " + std::to_string(i) + ": ";
                while (text.size() < 300) text += "the quick brown fox jumps over the lazy dog, ";
                WriteFile(path, text);
                kind = kKindText;
                break;
            }
            default:
                path = data / (stem + ".m4a");
                WriteFile(path, std::string(2048, '\x5a'));
                kind = kKindRecording;
                break;
        }
        captures.push_back({QString::fromStdString(path.string()), kind});
    }
    return captures;
}

}  // namespace bench
