/*
 * Checks the colour, number and text helpers by calling them with fixed inputs and comparing the
 * results. The tests share no state and can run in any order. Much of the weight lies on the
 * edges: values out of range, absent fields and malformed numbers must give a defined value rather
 * than an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "system/numeric.h"
#include "system/text.h"

namespace {

TEST(Colour, SwappingTheOuterBytesTurnsRrggbbIntoADrawingColour) {
    int32_t c = (18 << 16) | (52 << 8) | 86;
    // c is 0x123456 and the result 0x563412: make_colour puts its first argument in the lowest
    // byte, while colour_red takes 18 from the highest.
    int32_t swapped = make_colour(colour_red(c), colour_green(c), colour_blue(c));
    EXPECT_EQ(swapped, (86 << 16) | (52 << 8) | 18);
    EXPECT_EQ(make_colour(300, 0, 0), 300);  // no masking: carries into green
    EXPECT_EQ(make_colour(255, 0, 255), 0xFF00FF);
}

TEST(Numeric, AnglesAndDegrees) {
    // x comes first, the reverse of atan2: (0, 1) points along y, a quarter turn.
    EXPECT_FLOAT_EQ(angle_to(0, 1), float(M_PI / 2));
    EXPECT_FLOAT_EQ(angle_to(-1, 0), float(M_PI));
    EXPECT_EQ(degrees_to_radians(180), float(M_PI));
    EXPECT_DOUBLE_EQ(log_base10(1000), 3.0);
    EXPECT_DOUBLE_EQ(natural_log(std::exp(2.0)), 2.0);
}

TEST(Numeric, ToIntegerTruncatesAndMapsSpecialValues) {
    uint64_t ones = ~uint64_t(0);
    double allOnesNan;
    // Copying the bits keeps this NaN distinct from std::nan(""), which maps to low instead of 0.
    std::memcpy(&allOnesNan, &ones, sizeof allOnesNan);
    const double inf = std::numeric_limits<double>::infinity();
    const int32_t low = std::numeric_limits<int32_t>::min();
    struct Case {
        double in;
        int32_t out;
    };
    // The fraction goes before the range counts: 2147483647.9 still fits, 2147483648.0 does not.
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {inf, 0},
        {-inf, 0},
        {allOnesNan, 0},
        {std::nan(""), low},
        {1e12, low},
        {-1e12, low},
        {2147483647.9, 2147483647},
        {-2147483648.0, low},
        {2147483648.0, low},
    };
    for (const Case& c : cases) EXPECT_EQ(to_integer(c.in), c.out) << c.in;
}

TEST(Text, FieldsCountsAndCase) {
    EXPECT_EQ(lower_case("-F Abc"), "-f abc");
    EXPECT_EQ(left_text("balloon", 3), "bal");
    EXPECT_EQ(left_text("ab", 5), "ab");
    EXPECT_EQ(left_text("ab", -1), "");
    EXPECT_EQ(text_field("a,b,,c", ',', 1), "a");
    EXPECT_EQ(text_field("a,b,,c", ',', 3), "");
    EXPECT_EQ(text_field("a,b,,c", ',', 4), "c");
    // A field past the end reads the same as the empty third one; count_separator tells them
    // apart.
    EXPECT_EQ(text_field("a,b,,c", ',', 5), "");
    EXPECT_EQ(text_field("whole", ',', 1), "whole");
    EXPECT_EQ(count_separator("a,b,,c", ','), 3);
}

TEST(Text, NumberParsingStopsAtTheFirstForeignByte) {
    EXPECT_FLOAT_EQ(parse_decimal("12.5 ABU"), 12.5f);
    EXPECT_FLOAT_EQ(parse_decimal("-3e2x"), -300.0f);
    EXPECT_FLOAT_EQ(parse_decimal(".5"), 0.5f);
    EXPECT_FLOAT_EQ(parse_decimal("0x10"), 0.0f);
    EXPECT_FLOAT_EQ(parse_decimal("inf"), 0.0f);
    EXPECT_FLOAT_EQ(parse_decimal(""), 0.0f);
    // An exponent mark without digits is left out, and the 7 before it stands.
    EXPECT_FLOAT_EQ(parse_decimal("7e"), 7.0f);

    EXPECT_EQ(parse_hex("$FF00ff"), 0xFF00FF);
    EXPECT_EQ(parse_hex("$12zz"), 0x12);
    EXPECT_EQ(parse_hex("$"), 0);
    EXPECT_EQ(parse_hex("$green"), 0);
    EXPECT_EQ(parse_hex("$FFFFFFFF"), -1);

    // 12.25 is exact in binary, so this is a true tie, and it goes to the even digit.
    EXPECT_EQ(format_real1(12.25), "12.2");
    EXPECT_EQ(format_real1(0), "0.0");
    EXPECT_EQ(format_hex(0xab0c), "AB0C");
    EXPECT_EQ(format_hex(0), "0");
}

}  // namespace
