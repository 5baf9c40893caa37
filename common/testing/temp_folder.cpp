/*
 * Test helpers: TempFolder makes a uniquely named folder under the system temp directory and, when
 * destroyed, removes it with everything inside. The free functions read, write and list files.
 */
#include "testing/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillory::test {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillory-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the buffer must be writable; failure throws
    // instead of leaving an empty path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::u16string TempFolder::u16() const {
    const std::string s = m_path.string();  // ASCII under the temp directory
    // Each byte is widened to one UTF-16 unit, which is right only for ASCII paths.
    return std::u16string(s.begin(), s.end());
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorting removes the dependence on directory order, so tests can compare vectors directly.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quillory::test
