#include "util/created_time.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace HarborKestrel {

// Fewer than six groups: a missing month or day reads as 1 and a missing hour, minute or
// second as 0, so "2012-10-10" is that day's midnight rather than a day earlier. A text
// without any digit leaves all six at 0. A group too large for the calendar fields makes
// the date invalid (-1).
std::int64_t ParseCreatedTime(std::string_view text) {
    text = text.substr(0, 127);
    constexpr long long kTooLarge = INT_MAX;
    long long group[6] = {0, 1, 1, 0, 0, 0};
    int nGroups = 0;
    bool bTooLarge = false;
    std::size_t i = 0;
    while (nGroups < 6 && i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        long long nValue = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (nValue <= kTooLarge) nValue = nValue * 10 + (text[i] - '0');
        }
        if (nValue > kTooLarge) bTooLarge = true;
        group[nGroups++] = nValue;
    }
    if (nGroups == 0) group[1] = group[2] = 0;
    if (bTooLarge) return -1;

    std::tm calendar{};
    calendar.tm_year = int(group[0] - 1900);
    calendar.tm_mon = int(group[1] - 1);
    calendar.tm_mday = int(group[2]);
    calendar.tm_hour = int(group[3]);
    calendar.tm_min = int(group[4]);
    calendar.tm_sec = int(group[5]);
    calendar.tm_isdst = 0;  // local standard time, whatever the season
    // mktime looks the time zone up again at every call, which a listing of thousands of
    // entries feels; the standard offset of the day is kept instead (a listing's entries
    // mostly share their days).
    std::tm universal = calendar;
    const std::time_t nUniversal = timegm(&universal);
    if (nUniversal == std::time_t(-1)) return std::int64_t(std::mktime(&calendar));
    const std::int64_t nDay = std::int64_t(nUniversal) / 86400 - (nUniversal < 0 ? 1 : 0);
    const char* pszZone = std::getenv("TZ");
    const std::string_view zone = pszZone ? pszZone : "\n";  // "\n": no TZ at all
    thread_local std::int64_t s_nDay = INT64_MIN;
    thread_local std::string s_strZone;
    thread_local std::int64_t s_nOffset = 0;
    if (nDay != s_nDay || zone != s_strZone) {
        const std::time_t nLocal = std::mktime(&calendar);
        if (nLocal == std::time_t(-1)) return -1;
        s_nDay = nDay;
        s_strZone = zone;
        s_nOffset = std::int64_t(nLocal) - std::int64_t(nUniversal);
    }
    return std::int64_t(nUniversal) + s_nOffset;
}

}  // namespace HarborKestrel
