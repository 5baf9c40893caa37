// Rules for the names of captures kept in the Data folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tidewell {

// A name that, joined to the Data folder, stays a single entry inside it:
// not empty, not "." or "..", and without a path separator.
bool IsSafeFileName(std::u16string_view name);

// What follows the last backslash, slash or colon that has a further character after it.
std::u16string_view FileNamePart(std::u16string_view name);

// The extension (from the last dot) is one of the six capture types, in any letter case.
bool HasSupportedExtension(std::u16string_view name);

// The name of a capture's own file in Data for a record's name: the name itself while its
// UTF-8 form fits a file name (255 bytes); otherwise its stem cut at a character boundary,
// "~", eight hex digits of the whole name's hash and its extension, so that it fits, keeps
// its type, is the same at every pass and differs between names that share a beginning.
std::u16string LocalFileName(std::u16string_view name);
// Whether a name is its own local file name, without making one (the common case).
bool FitsFileName(std::u16string_view name);

// Looked up by a view of a name, without making a string of it.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const {
        return std::hash<std::u16string_view>{}(name);
    }
};
using NameSet = std::unordered_set<std::u16string, NameHash, std::equal_to<>>;

}  // namespace tidewell
