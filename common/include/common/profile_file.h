// Reading and replacing a small file as a whole ("profile.cfg", "Userprofile.cfg").
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::common {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadProfileFile(const std::filesystem::path& path);

// Writes the bytes to a new file beside the target ("NAME.quillory-new-XXXXXXXX", readable by the
// user only), flushes it to disk and renames it over the target, so a crash or a full disk never
// leaves a partial file. On failure the old file stays as it was and pstrError, when given, says
// why.
bool ReplaceProfileFile(const std::filesystem::path& path, const std::string& bytes,
                        std::string* pstrError = nullptr);

// A name ReplaceProfileFile makes for its new file beside path.
bool IsReplacementLeftover(const std::filesystem::path& path, std::string_view fileName);

// Removes the new files a replacement of path left behind when its process was killed
// between making and renaming one. Only regular files of exactly that making go.
// Returns how many were removed.
int RemoveReplacementLeftovers(const std::filesystem::path& path);

}  // namespace quillory::common
