// The project's UTF-16 helpers (common/utf_text.h) under the names the library's code uses.
#pragma once

#include <string>
#include <string_view>

#include <common/utf_text.h>

namespace tidewell {

using quillory::common::BoundedLength;
using quillory::common::ToPath;

inline std::string ToUtf8(std::u16string_view text) {
    return quillory::common::Utf8FromUtf16(text);
}
inline std::u16string FromUtf8(std::string_view text) {
    return quillory::common::Utf16FromUtf8(text);
}

}  // namespace tidewell
