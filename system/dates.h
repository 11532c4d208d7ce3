// Dates as plain integers: seconds since 1970-01-01 00:00:00 counted in local wall-clock time,
// so that reading a date value back as UTC gives the local date and time that went in. -1 stands
// for an invalid date. Offers the present date, a date from its parts and a text made from a
// date by a pattern of %-tokens (%yyyy %yy %mm %dd %hh %ii %ss, any case).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using DateValue = int32_t;

inline constexpr DateValue INVALID_DATE = -1;

// The present local time as a date value.
DateValue current_date();

// The date value of the given local parts, or -1 when they do not form a valid date (or the
// value does not fit in 32 bits).
DateValue make_date(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second);

// The pattern with every token replaced by the matching field of the date read as UTC. A per
// cent sign that starts no token is copied unchanged.
std::string format_date(std::string_view pattern, DateValue date);
