// The captures the window benchmarks show: a third each pictures, text clips and recordings.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QString>

namespace bench {

struct Capture {
    QString strPath;
    int nKind;
};

// Writes the file or ends the benchmark saying why.
void WriteFile(const std::filesystem::path& path, const std::string& content);

// nCount captures "captureN" in data, newest first: pictures are hard links to the given photos
// in turn, text clips about 300 characters, recordings 2 KB.
std::vector<Capture> MakeCaptures(const std::filesystem::path& data, int nCount,
                                  const std::vector<std::filesystem::path>& photos);

}  // namespace bench
