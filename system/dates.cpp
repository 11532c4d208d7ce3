/*
 * Converts between calendar parts and a 32-bit count of local seconds. The present date goes
 * through the same path as given parts: they are checked, mktime turns them into a UTC instant,
 * and the zone's offset at the epoch is added back. Formatting can therefore split the value with
 * gmtime_r and needs no time zone of its own.
 */
#include "system/dates.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {

bool is_leap_year(int32_t year) {
    if (year == 3600) return false;  // this calendar counts 3600 as a common year
    if (year % 4 != 0) return false;
    if (year % 100 != 0) return true;
    return year % 400 == 0;
}

bool parts_are_valid(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                     int32_t second) {
    if (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) return false;
    if (month == 2 && (day == 30 || day == 31)) return false;
    if (month == 2 && day == 29 && !is_leap_year(year)) return false;
    // Compared as unsigned, so that negative values fail as well.
    if (static_cast<uint32_t>(second) > 59 || static_cast<uint32_t>(minute) > 59 ||
        static_cast<uint32_t>(hour) > 23)
        return false;
    // The range test may come last because the tests above only reject: month 13 passes through
    // them and fails here.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year <= 0) return false;
    return true;
}

// True when the characters at `at` spell `token`, ignoring case.
bool token_at(std::string_view pattern, size_t at, std::string_view token) {
    // Needs at <= pattern.size(), or the unsigned subtraction wraps. A per cent sign at the very
    // end leaves 0 characters, so no token matches. Tokens must be given in lower case, as only
    // the pattern is lowered.
    if (pattern.size() - at < token.size()) return false;
    for (size_t i = 0; i < token.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(pattern[at + i])) != token[i]) return false;
    }
    return true;
}

void append_two_digits(std::string& out, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    out += text;
}

}  // namespace

DateValue make_date(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second) {
    if (!parts_are_valid(year, month, day, hour, minute, second)) return INVALID_DATE;
    // The epoch's own day is plain arithmetic without the time zone: 01:02:03 gives 3723.
    if (year == 1970 && month == 1 && day == 1) return hour * 3600 + minute * 60 + second;

    // The local offset at the epoch: what the local clock read at 1970-01-01 00:00:00 UTC.
    // West of Greenwich that is the evening of 31 December, a negative offset.
    std::time_t epoch = 0;
    std::tm epochLocal{};
    if (!localtime_r(&epoch, &epochLocal)) return INVALID_DATE;
    int offsetHours = epochLocal.tm_hour;
    // Five hours west the epoch reads 19:00 on the 31st, giving 19 - 24 = -5. Minutes stay
    // positive: 3:30 west reads 20:30, so -4 hours plus 30 minutes.
    if (offsetHours > 11 && epochLocal.tm_mday == 31) offsetHours -= 24;
    const int offsetMinutes = epochLocal.tm_min;

    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // Uses the epoch's summer-time flag so that mktime's shift matches the offset added below. One
    // hour east, noon in July with flag 0 becomes 11:00 UTC, and adding the hour restores 12:00.
    parts.tm_isdst = epochLocal.tm_isdst;
    // -1 is both mktime's failure and the conversion of one second before 1970 UTC, a valid
    // date west of Greenwich. Only a successful conversion fills in the day of the week.
    parts.tm_wday = -1;
    const std::time_t local = std::mktime(&parts);
    if (local == static_cast<std::time_t>(-1) && parts.tm_wday == -1) return INVALID_DATE;

    const long long value = static_cast<long long>(offsetHours) * 3600 + offsetMinutes * 60 + local;
    // The sum is made in 64 bits so that a date too late for DateValue is caught here instead of
    // wrapping.
    if (value < std::numeric_limits<DateValue>::min() ||
        value > std::numeric_limits<DateValue>::max())
        return INVALID_DATE;
    return static_cast<DateValue>(value);
}

DateValue current_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return INVALID_DATE;
    return make_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
}

std::string format_date(std::string_view pattern, DateValue date) {
    const std::time_t instant = date;
    std::tm utc{};
    // When the split fails, every field prints as zeros. INVALID_DATE gets no special treatment:
    // -1 prints as the last second of 1969.
    const bool known = gmtime_r(&instant, &utc) != nullptr;

    std::string out;
    out.reserve(pattern.size() + 16);
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '%') {
            out += pattern[i++];
            continue;
        }
        const size_t at = i + 1;
        // Must be tested before "yy", which would also match here and leave the other two letters
        // as plain text.
        if (token_at(pattern, at, "yyyy")) {
            char text[16];
            std::snprintf(text, sizeof text, "%04d", known ? utc.tm_year + 1900 : 0);
            out += text;
            i += 5;
        } else if (token_at(pattern, at, "yy")) {
            if (known) {
                const std::string year = std::to_string(utc.tm_year + 1900);
                // Takes the third and fourth digits, so 1987 gives "87".
                out += year.size() > 2 ? year.substr(2, 2) : std::string();
            } else {
                out += "00";
            }
            i += 3;
        } else if (token_at(pattern, at, "mm")) {
            append_two_digits(out, known ? utc.tm_mon + 1 : 0);
            i += 3;
        } else if (token_at(pattern, at, "dd")) {
            append_two_digits(out, known ? utc.tm_mday : 0);
            i += 3;
        } else if (token_at(pattern, at, "hh")) {
            append_two_digits(out, known ? utc.tm_hour : 0);
            i += 3;
        } else if (token_at(pattern, at, "ii")) {
            append_two_digits(out, known ? utc.tm_min : 0);
            i += 3;
        } else if (token_at(pattern, at, "ss")) {
            append_two_digits(out, known ? utc.tm_sec : 0);
            i += 3;
        } else {
            // Only the sign is consumed, so scanning resumes at the next character: "%%dd" on the
            // 5th gives "%05".
            out += '%';
            i += 1;
        }
    }
    return out;
}
