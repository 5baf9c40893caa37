// Temporary files this system makes beside a file it replaces: a download's
// (".NAME.quillory-part-XXXXXXXX", renamed over the target once the whole body has arrived) and a
// record file's new copy ("NAME.quillory-new-XXXXXXXX"). Made here and recognised here: the marker
// is one no name a user gives has, so a leftover of a killed process is told from a user's own
// file (a "profile.cfg.backup" or ".x.jpg.part-backup" is never taken for one).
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

struct PartFileName {
    std::string_view name;  // NAME as the prefix holds it
    bool mayBeShortened;    // long enough that PartFilePrefix may have cut it
};

// NAME of a download's temporary file name of exactly that making; nothing for any other name.
std::optional<PartFileName> ParsePartFileName(std::string_view fileName);

}  // namespace quillory::common
