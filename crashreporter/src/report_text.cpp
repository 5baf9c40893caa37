/*
 * Implements the append methods of CReportText, which turn text and numbers into characters
 * without allocation or locale. Every append ends in AppendChar, which stores bytes up to
 * kCapacity and after that only raises the overflow flag. Numbers are built in reverse into small
 * stack arrays and then emitted most significant digit first. WriteTo sends the collected bytes to
 * a descriptor and then clears the size and the flag, so one object can build and flush several
 * pieces in turn.
 */
#include "report_text.h"

#include <unistd.h>

#include <cerrno>

namespace crashreporter {

// psz must be NUL-terminated; the terminator itself is not stored.
void CReportText::Append(const char* psz) {
    while (*psz) AppendChar(*psz++);
}

void CReportText::Append(const char* pText, std::size_t nLength) {
    for (std::size_t i = 0; i < nLength; ++i) AppendChar(pText[i]);
}

void CReportText::AppendChar(char c) {
    // Once full, further characters are dropped rather than wrapped, so the text kept is always a
    // prefix of what was appended.
    if (m_nSize < kCapacity) {
        m_szText[m_nSize++] = c;
    } else {
        m_bOverflowed = true;
    }
}

void CReportText::AppendUnsigned(std::uint64_t nValue) {
    // Twenty places hold the largest 64-bit value, 18446744073709551615.
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + nValue % 10);
        nValue /= 10;
    } while (nValue != 0);
    while (n > 0) AppendChar(digits[--n]);
}

void CReportText::AppendDecimal(std::int64_t nValue) {
    if (nValue < 0) {
        AppendChar('-');
        // Negated in unsigned arithmetic so the most negative value survives.
        AppendUnsigned(0 - static_cast<std::uint64_t>(nValue));
    } else {
        AppendUnsigned(static_cast<std::uint64_t>(nValue));
    }
}

void CReportText::AppendHex(std::uint64_t nValue) {
    static const char kDigits[] = "0123456789abcdef";
    char digits[16];
    int n = 0;
    do {
        digits[n++] = kDigits[nValue & 0xF];
        nValue >>= 4;
    } while (nValue != 0);
    Append("0x");
    while (n > 0) AppendChar(digits[--n]);
}

// Pads with zeros up to nWidth digits for non-negative values; for width 4 and value 7, limit
// becomes 1000, the loop emits three zeros while limit falls to 1, giving "0007".
void CReportText::AppendPadded(std::int64_t nValue, int nWidth) {
    std::int64_t limit = 1;
    for (int i = 1; i < nWidth; ++i) limit *= 10;
    for (; limit > 1 && nValue < limit; limit /= 10) AppendChar('0');
    AppendDecimal(nValue);
}

void CReportText::AppendUtcDateTime(std::int64_t nSeconds) {
    // Floor division, so instants before 1970 fall on the right day.
    std::int64_t days = nSeconds / 86400;
    std::int64_t secondOfDay = nSeconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Days to a civil date, counting in 400-year eras that start on 1 March
    // so the leap day is the last day of each counted year.
    const std::int64_t z = days + 719468;
    // Floors the era for negative day counts; for nSeconds 0, z is 719468, era 4, and the steps
    // below yield year 1970, month 1, day 1.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    if (year < 0) {
        AppendChar('-');
        AppendPadded(-year, 4);
    } else {
        AppendPadded(year, 4);
    }
    AppendChar('-');
    AppendPadded(month, 2);
    AppendChar('-');
    AppendPadded(day, 2);
    AppendChar(' ');
    AppendPadded(secondOfDay / 3600, 2);
    AppendChar(':');
    AppendPadded(secondOfDay / 60 % 60, 2);
    AppendChar(':');
    AppendPadded(secondOfDay % 60, 2);
    Append(" UTC");
}

void CReportText::Clear() {
    m_nSize = 0;
    m_bOverflowed = false;
}

bool CReportText::WriteTo(int fd) {
    std::size_t done = 0;
    bool ok = true;
    while (done < m_nSize) {
        const ssize_t n = ::write(fd, m_szText + done, m_nSize - done);
        // An interrupted write is simply retried; a zero-byte write counts as a failure so the
        // loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Clears even after a failure, so a later report does not resend stale text.
    Clear();
    return ok;
}

}  // namespace crashreporter
