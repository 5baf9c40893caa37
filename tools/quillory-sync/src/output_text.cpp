/*
 * Converts UTF-16 text into a UTF-8 output field, writing every control byte (below 0x20, and
 * 0x7F) as \xHH. A tab or newline in a name therefore cannot split a line or a field. Bytes of
 * multi-byte UTF-8 characters are all 0x80 or above, so they pass through unchanged.
 */
#include "output_text.h"

#include <cstdio>

#include <common/utf_text.h>

namespace quillory_sync {

std::string FieldText(std::u16string_view text) {
    const std::string utf8 = quillory::common::Utf8FromUtf16(text);
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            // Four characters plus the terminator fit in escaped. For example, a tab (9) becomes
            // "\x09".
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace quillory_sync
