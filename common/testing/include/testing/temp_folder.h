// A fresh folder per test (an account folder, a home, a prefix), removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillory::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return m_path; }
    std::u16string u16() const;
    std::filesystem::path data() const { return m_path / "Data"; }
    std::filesystem::path profile() const { return m_path / "profile.cfg"; }

private:
    std::filesystem::path m_path;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// The names of the entries of a folder, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

}  // namespace quillory::test
