// UTF-16 helpers shared by the library: bounded copies and conversion for file-system paths.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <common/utf_text.h>

namespace tidewell {

// Length of a zero-terminated text, reading at most nMax units.
std::size_t BoundedLength(const char16_t* psz, std::size_t nMax);

// The project's one conversion (see common/utf_text.h).
inline std::string ToUtf8(std::u16string_view text) {
    return quillory::common::Utf8FromUtf16(text);
}
inline std::u16string FromUtf8(std::string_view text) {
    return quillory::common::Utf16FromUtf8(text);
}

std::filesystem::path ToPath(std::u16string_view text);

}  // namespace tidewell
