// The one conversion between UTF-16 (interfaces, records) and UTF-8 (wire, file system)
// of the whole project, so a name means the same text on every way it travels.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillory::common {

// An unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// Malformed input becomes U+FFFD once per maximal ill-formed part: a lead byte and the
// continuation bytes that may follow it, up to the first byte that cannot. Overlong forms,
// surrogates and values beyond U+10FFFF are refused at the byte that makes them so.
std::u16string Utf16FromUtf8(std::string_view bytes);

// Length of a zero-terminated text, reading at most nMax units (a caller's fixed buffer
// need not hold a terminator).
std::size_t BoundedLength(const char16_t* psz, std::size_t nMax);

// A file-system path for a UTF-16 name.
std::filesystem::path ToPath(std::u16string_view text);

}  // namespace quillory::common
