// Text building for the fatal-signal handler: a fixed buffer, no allocation,
// no locale, nothing outside the async-signal-safe set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crashreporter {

class CReportText {
public:
    static constexpr std::size_t kCapacity = 4096;

    // Text beyond the capacity is dropped; Overflowed() tells.
    void Append(const char* psz);
    void Append(const char* pText, std::size_t nLength);
    void AppendChar(char c);
    void AppendDecimal(std::int64_t nValue);
    void AppendUnsigned(std::uint64_t nValue);
    // "0x" and lower-case digits, without leading zeros ("0x0" for zero).
    void AppendHex(std::uint64_t nValue);
    // "YYYY-MM-DD hh:mm:ss UTC" for seconds since 1970, proleptic Gregorian.
    void AppendUtcDateTime(std::int64_t nSeconds);

    const char* Data() const { return m_szText; }
    std::size_t Size() const { return m_nSize; }
    bool Overflowed() const { return m_bOverflowed; }
    void Clear();

    // Writes everything (retrying short writes and EINTR), then clears.
    bool WriteTo(int fd);

private:
    void AppendPadded(std::int64_t nValue, int nWidth);

    char m_szText[kCapacity];
    std::size_t m_nSize = 0;
    bool m_bOverflowed = false;
};

}  // namespace crashreporter
