/*
 * Converts text between UTF-8 and UTF-16, replacing each ill-formed part with U+FFFD instead of
 * failing, so any input yields some text. Both directions decode into a code point and hand it to
 * AppendUtf8 or AppendUtf16. ToPath builds a filesystem path from UTF-16 through the UTF-8
 * conversion. BoundedLength measures a zero-terminated UTF-16 string without reading past a limit.
 */
#include "common/utf_text.h"

#include <cstdint>

namespace quillory::common {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point in one to four bytes, chosen by its size. For example, U+00E9 becomes
// 0xC0|(0xE9>>6) = 0xC3 followed by 0x80|(0xE9&0x3F) = 0xA9. Both callers pass only scalar values
// up to U+10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A code point above U+FFFF becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
// 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
        return;
    }
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

}  // namespace

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // A high surrogate joins the next unit only if that unit is a low surrogate; D83C then
        // DF99 gives 0x10000 + (0x3C<<10) + 0x399 = U+1F399.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        std::size_t nExtra = 0;
        char32_t cp = 0;
        // The range the second byte must fall in; it alone rules out overlong forms,
        // surrogates and values beyond U+10FFFF.
        std::uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            nExtra = 1, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            nExtra = 2, cp = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            nExtra = 3, cp = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Continuation bytes and the leads 0xC0, 0xC1 and 0xF5 to 0xFF never start a sequence,
            // so each is replaced on its own.
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        // j counts the accepted bytes, the lead included, and input that ends mid-sequence stops
        // the loop as a bad byte does. In E0 80 AF, the 0x80 fails the 0xA0 floor at j = 1, so one
        // U+FFFD covers only the lead. The 80 and AF are then replaced separately.
        std::size_t j = 1;
        for (; j <= nExtra && i + j < bytes.size(); ++j) {
            const auto next = static_cast<std::uint8_t>(bytes[i + j]);
            if (next < low || next > high) break;
            // Only the second byte has the narrowed range; every later byte accepts any
            // continuation byte.
            low = 0x80, high = 0xBF;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (j <= nExtra) {
            // Only the bytes that belonged to the broken sequence are replaced; the byte
            // that broke it starts over.
            out += static_cast<char16_t>(kReplacement);
            i += j;
            continue;
        }
        AppendUtf16(out, cp);
        i += nExtra + 1;
    }
    return out;
}

// Stops at the terminator or after nMax units, whichever comes first, so psz must be readable up
// to one of them.
std::size_t BoundedLength(const char16_t* psz, std::size_t nMax) {
    std::size_t n = 0;
    while (n < nMax && psz[n] != 0) ++n;
    return n;
}

// The UTF-8 bytes become the path's native narrow form unchanged.
std::filesystem::path ToPath(std::u16string_view text) {
    return std::filesystem::path(Utf8FromUtf16(text));
}

}  // namespace quillory::common
