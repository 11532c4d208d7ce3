/*
 * Checks that building and formatting dates gives the same numbers and texts in five time zones.
 * The fixture switches TZ before each test and puts it back afterwards, so each TEST_P body runs
 * once per zone against the same constants. A DateValue counts seconds from 1970 with its parts
 * read as UTC, whatever the zone; only the current date depends on the local clock.
 */
#include "system/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Runs the body once per time zone, restoring the process's zone afterwards.
class DatesInZones : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // getenv returned.
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (hadZone_) oldZone_ = old;
        setenv("TZ", GetParam(), 1);
        tzset();
    }
    void TearDown() override {
        if (hadZone_)
            setenv("TZ", oldZone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Keeps a TZ that was unset apart from one set to an empty text, so TearDown can unset it
    // again.
    bool hadZone_ = false;
    std::string oldZone_;
};

// Seconds from the epoch to 2010-07-04 15:30:12 read as UTC.
constexpr DateValue kJuly4th2010 = 1278257412;

TEST_P(DatesInZones, InvalidPartsGiveMinusOne) {
    struct Case {
        int y, mo, d, h, mi, s;
    };
    const Case invalid[] = {
        {1900, 2, 29, 0, 0, 0}, {2011, 2, 29, 0, 0, 0}, {3600, 2, 29, 0, 0, 0},
        {2010, 2, 30, 0, 0, 0}, {2010, 4, 31, 0, 0, 0}, {2010, 11, 31, 0, 0, 0},
        {2010, 1, 1, 24, 0, 0}, {2010, 1, 1, -1, 0, 0}, {2010, 1, 1, 0, 60, 0},
        {2010, 1, 1, 0, 0, 60}, {2010, 1, 1, 0, 0, -5}, {2010, 0, 1, 0, 0, 0},
        {2010, 13, 1, 0, 0, 0}, {2010, 1, 0, 0, 0, 0},  {2010, 1, 32, 0, 0, 0},
        {0, 1, 1, 0, 0, 0},     {-4, 1, 1, 0, 0, 0},
    };
    for (const Case& c : invalid) {
        EXPECT_EQ(make_date(c.y, c.mo, c.d, c.h, c.mi, c.s), -1)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
    }
}

TEST_P(DatesInZones, ValidPartsReadBackAsUtc) {
    EXPECT_EQ(make_date(1970, 1, 1, 1, 2, 3), 3723);
    EXPECT_EQ(make_date(2010, 7, 4, 15, 30, 12), kJuly4th2010);
    EXPECT_EQ(make_date(2000, 2, 29, 0, 0, 0), 951782400);
    EXPECT_EQ(make_date(2010, 4, 30, 23, 59, 59), 1272671999);
    EXPECT_EQ(make_date(1970, 1, 2, 0, 0, 0), 86400);
    // Just before 1970. In New York, 18:59:59 on the last day of 1969 is the instant whose
    // conversion is -1, the value mktime also uses for failure: it is still a valid date.
    EXPECT_EQ(make_date(1969, 12, 31, 23, 59, 58), -2);
    // 18:59:59 is 68399 seconds into the day, 18001 short of the midnight that starts 1970.
    EXPECT_EQ(make_date(1969, 12, 31, 18, 59, 59), -18001);
}

TEST_P(DatesInZones, FormatTokens) {
    const DateValue d = make_date(2010, 7, 4, 15, 30, 12);
    EXPECT_EQ(format_date("%yyyy-%mm-%dd %hh:%ii:%ss", d), "2010-07-04 15:30:12");
    // Letter case does not matter in a token, and two year letters give the last two digits.
    EXPECT_EQ(format_date("%YY/%Mm", d), "10/07");
    // Three letters are no year token of their own: %yy gives 10 and the third y is copied as it
    // stands.
    EXPECT_EQ(format_date("%yyy", d), "10y");
    EXPECT_EQ(format_date("100%", d), "100%");
    EXPECT_EQ(format_date("%x", d), "%x");
    // A doubled percent sign is no escape: the first is copied, the second starts %dd.
    EXPECT_EQ(format_date("%%dd", d), "%04");
    EXPECT_EQ(format_date("", d), "");
    EXPECT_EQ(format_date("./screens/%yyyy%mm%dd%hh%ii%ss.png", d), "./screens/20100704153012.png");
    EXPECT_EQ(format_date("%hh:%ii:%ss", make_date(1970, 1, 1, 1, 2, 3)), "01:02:03");
}

TEST_P(DatesInZones, LongPatternsGrow) {
    std::string pattern, expected;
    for (int i = 0; i < 500; ++i) {
        pattern += "[%dd]";
        expected += "[04]";
    }
    EXPECT_EQ(format_date(pattern, kJuly4th2010), expected);
}

TEST_P(DatesInZones, CurrentDateIsTheLocalClock) {
    // Taken before current_date, so the expected value cannot be later than the result; the two
    // seconds allowed above it cover a tick between the calls.
    const std::time_t before = std::time(nullptr);
    const DateValue now = current_date();
    std::tm local{};
    localtime_r(&before, &local);
    const DateValue expected = make_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                         local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_GE(now, expected);
    EXPECT_LE(now, expected + 2);
}

INSTANTIATE_TEST_SUITE_P(Zones, DatesInZones,
                         ::testing::Values("UTC", "EET-2", "America/New_York", "Asia/Kolkata",
                                           "Australia/Sydney"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so EET-2
                             // becomes EET_2.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
