// Whether a folder can be read as an account folder, before anything is made in it.
#pragma once

#include <filesystem>
#include <string>

namespace quillory_sync {

// Empty when the folder and its profile.cfg can be read; otherwise what is wrong, in words.
std::string AccountFolderProblem(const std::filesystem::path& folder);

}  // namespace quillory_sync
