#pragma once

#include <common/utf_text.h>

namespace HarborKestrel {

// Wide text at the interfaces is UTF-16; every 8-bit text of this library is UTF-8.
// The project's one conversion: unpaired surrogates and malformed UTF-8 become U+FFFD.
using quillory::common::Utf16FromUtf8;
using quillory::common::Utf8FromUtf16;

}  // namespace HarborKestrel
