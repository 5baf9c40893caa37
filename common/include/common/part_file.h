// Temporary files this system makes beside a file it replaces: a download's
// (".NAME.quillory-part-XXXXXXXX", renamed over the target once the whole body has arrived;
// where the system can, the body is written into an unnamed file, which takes that name only
// for the rename) and a record file's new copy ("NAME.quillory-new-XXXXXXXX"). Made here and
// recognised here: the marker is one no name a user gives has, so a leftover of a killed process is
// told from a user's own file (a "profile.cfg.backup" or ".x.jpg.part-backup" is never taken for
// one).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::common {

inline constexpr std::size_t kFileNameMaxBytes = 255;
inline constexpr std::size_t kPartRandomLength = 8;  // letters a-z and digits

// "." + NAME + ".quillory-part-" for a target's file name (UTF-8). NAME is the target name,
// shortened (never inside a UTF-8 sequence) so that the temporary name with its random
// letters fits where the target's own name does.
std::string PartFilePrefix(std::string_view targetName);

// NAME + ".quillory-new-": the prefix of the new copy that replaces the file NAME whole.
std::string ReplacementFilePrefix(std::string_view targetName);

// Creates a new file in the folder named prefix + kPartRandomLength random letters and digits,
// with the mode given (less the umask; by default the way any new file is created), open for
// writing. Returns the descriptor and its path, or -1 with errno set.
int CreateMarkedFile(const std::filesystem::path& folder, std::string_view prefix,
                     std::string& strPath, unsigned nMode = 0666);

// The file name is prefix + exactly kPartRandomLength letters a-z and digits.
bool IsMarkedFileName(std::string_view fileName, std::string_view prefix);

// CreateMarkedFile beside the target with its PartFilePrefix.
int CreatePartFile(const std::filesystem::path& target, std::string& strPath);

// A new file with no name yet in the folder, open for writing: it is seen only once
// PlaceUnnamedFile gives it the target's name, and a killed process leaves nothing behind. -1 with
// errno set where the system cannot make one (then a marked file serves).
int CreateUnnamedFile(const std::filesystem::path& folder, unsigned nMode = 0666);

// Gives the unnamed file open as fd the name target, which must be free (EEXIST otherwise).
// False with errno set.
bool NameUnnamedFile(int fd, const std::filesystem::path& target);

// Gives the unnamed file open as fd the name target. A file already there (a link too) is
// replaced in one rename from a marked name, and stays as it was if that fails. False with
// errno set; no marked name is left.
bool PlaceUnnamedFile(int fd, const std::filesystem::path& target);

struct PartFileName {
    std::string_view name;  // NAME as the prefix holds it
    bool mayBeShortened;    // long enough that PartFilePrefix may have cut it
};

// NAME of a download's temporary file name of exactly that making; nothing for any other name.
std::optional<PartFileName> ParsePartFileName(std::string_view fileName);

}  // namespace quillory::common
