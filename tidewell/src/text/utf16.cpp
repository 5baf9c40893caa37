/*
 * Counts UTF-16 units up to a zero or a limit, and turns UTF-16 text into a filesystem path
 * through UTF-8.
 */
#include "text/utf16.h"

namespace tidewell {

std::size_t BoundedLength(const char16_t* psz, std::size_t nMax) {
    std::size_t n = 0;
    while (n < nMax && psz[n] != 0) ++n;
    return n;
}

std::filesystem::path ToPath(std::u16string_view text) {
    return std::filesystem::path(ToUtf8(text));
}

}  // namespace tidewell
