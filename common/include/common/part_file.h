// The temporary file a download is written into beside its target: ".NAME.part-XXXXXX",
// renamed over the target once the whole body has arrived. Made here and recognised here,
// so a leftover of a killed process can be told from anything a user put there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::common {

inline constexpr std::size_t kFileNameMaxBytes = 255;
inline constexpr std::size_t kPartRandomLength = 6;  // letters a-z and digits

// "." + NAME + ".part-" for a target's file name (UTF-8). NAME is the target name,
// shortened (never inside a UTF-8 sequence) so that the temporary name with its random
// letters fits where the target's own name does.
std::string PartFilePrefix(std::string_view targetName);

// Creates a new temporary file beside the target, the way any new file is created (0666
// less the umask), open for writing. Returns the descriptor and its path, or -1 with errno set.
int CreatePartFile(const std::filesystem::path& target, std::string& strPath);

struct PartFileName {
    std::string_view name;  // NAME as the prefix holds it
    bool mayBeShortened;    // long enough that PartFilePrefix may have cut it
};

// NAME of a file name of exactly that making; nothing for any other name.
std::optional<PartFileName> ParsePartFileName(std::string_view fileName);

}  // namespace quillory::common
