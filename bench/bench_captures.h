// The captures the window benchmarks show: a third each pictures, text clips and recordings.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QSize>
#include <QString>

namespace bench {

struct Capture {
    QString strPath;
    int nKind;
};

// Writes the file or ends the benchmark saying why.
void WriteFile(const std::filesystem::path& path, const std::string& content);

// A photo-like picture of that size that does not compress to nothing (variant: its colours).
QImage MakePhoto(int nVariant, const QSize& size);
// MakePhoto as a plain JPEG; written, or the benchmark ends saying why.
void WritePhoto(const std::filesystem::path& path, int nVariant, const QSize& size);

// The text of the nth text clip (n counts the clips only).
using TextMaker = std::function<std::string(int n)>;

// nCount captures "captureN" in data, newest first: pictures are hard links to the given photos
// in turn, text clips about 300 characters (or what makeText writes), recordings 2 KB.
std::vector<Capture> MakeCaptures(const std::filesystem::path& data, int nCount,
                                  const std::vector<std::filesystem::path>& photos,
                                  const TextMaker& makeText = {});

// The process's resident memory in KB (VmRSS); -1 when unknown.
long ResidentKb();

}  // namespace bench
