/*
 * Checks and shapes capture names for the Data folder. IsSafeFileName and HasSupportedExtension
 * test a name, and FileNamePart strips any leading path. LocalFileName maps a record's name to the
 * name of its file on disk. It calls FitsFileName first, so a short name passes through unchanged
 * without any hashing.
 */
#include "file_set/file_name.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include <common/part_file.h>

#include "text/utf16.h"

namespace tidewell {

bool IsSafeFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find(u'/') == std::u16string_view::npos &&
           name.find(u'\0') == std::u16string_view::npos;
}

std::u16string_view FileNamePart(std::u16string_view name) {
    if (name.size() < 2) return name;
    // The loop starts at the second-to-last unit, so a trailing separator is not a split point:
    // "a/b" gives "b", while "ab/" comes back whole. Names of fewer than two units return at once.
    for (std::size_t i = name.size() - 1; i-- > 0;) {
        const char16_t c = name[i];
        if (c == u'\\' || c == u'/' || c == u':') return name.substr(i + 1);
    }
    return name;
}

bool HasSupportedExtension(std::u16string_view name) {
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return false;
    const std::u16string_view ext = name.substr(dot);
    static constexpr std::array<std::u16string_view, 6> kSupported = {u".png", u".jpg", u".txt",
                                                                      u".aac", u".mp3", u".m4a"};
    for (const auto& supported : kSupported) {
        if (ext.size() != supported.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < ext.size(); ++i) {
            char16_t c = ext[i];
            // Only ASCII capitals are folded, so ".PNG" matches but a full-width letter does not.
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            same = c == supported[i];
        }
        if (same) return true;
    }
    return false;
}

bool FitsFileName(std::u16string_view name) {
    // A UTF-16 unit takes at most three UTF-8 bytes.
    return name.size() * 3 <= quillory::common::kFileNameMaxBytes ||
           ToUtf8(name).size() <= quillory::common::kFileNameMaxBytes;
}

std::u16string LocalFileName(std::u16string_view name) {
    if (FitsFileName(name)) return std::u16string(name);
    const std::string bytes = ToUtf8(name);
    // The mark depends on every UTF-8 byte of the name, not only on the stem that is kept.
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(hash));
    // An extension is kept only when it is one; a long tail after a dot is part of the stem.
    std::size_t dot = name.rfind(u'.');
    // For "clip.recorded-on-the-balcony" the tail from the dot runs past 16 units, so it stays in
    // the stem and the suffix is the mark alone.
    if (dot == std::u16string_view::npos || dot == 0 || name.size() - dot > 16) dot = name.size();
    const std::u16string suffix = FromUtf8(mark) + std::u16string(name.substr(dot));
    // With a 255-byte limit and a ".png" name, the suffix ("~", eight hex digits and ".png") takes
    // 13 bytes, leaving 242 bytes for the stem.
    std::size_t room = quillory::common::kFileNameMaxBytes - ToUtf8(suffix).size();
    // Whole characters of the stem while their UTF-8 form fits the room.
    std::size_t kept = 0;
    while (kept < dot) {
        // A high surrogate followed by a low one is one character and is kept or dropped whole, so
        // the cut never splits a pair.
        const bool pair = kept + 1 < dot && name[kept] >= 0xD800 && name[kept] <= 0xDBFF &&
                          name[kept + 1] >= 0xDC00 && name[kept + 1] <= 0xDFFF;
        const std::size_t units = pair ? 2 : 1;
        const std::size_t need = ToUtf8(name.substr(kept, units)).size();
        if (need > room) break;
        room -= need;
        kept += units;
    }
    return std::u16string(name.substr(0, kept)) + suffix;
}

}  // namespace tidewell
