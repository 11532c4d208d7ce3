// Colour values and small numeric conversions.
//
// A drawing colour holds red in bits 0-7, green in 8-15 and blue in 16-23 (make_colour builds
// it). colour_red and colour_blue are named for a colour written as RRGGBB text, where red sits
// in bits 16-23, so make_colour(colour_red(c), colour_green(c), colour_blue(c)) swaps the outer
// bytes and turns an RRGGBB value into a drawing colour.
#pragma once

#include <cstdint>

inline int32_t colour_red(int32_t c) {
    return (c >> 16) & 255;
}
inline int32_t colour_green(int32_t c) {
    return (c >> 8) & 255;
}
inline int32_t colour_blue(int32_t c) {
    return c & 255;
}

// r + g * 256 + b * 65536, a plain sum: components above 255 carry into the next one.
int32_t make_colour(int32_t r, int32_t g, int32_t b);

// The angle of the vector (x, y) in radians (atan2 of y over x; note x comes first).
float angle_to(float x, float y);

// d truncated toward zero. Infinities and the all-ones NaN give 0; any other NaN and any value
// outside the 32-bit range give -2147483648.
int32_t to_integer(double d);

// degrees * pi / 180, computed in double and rounded to float.
float degrees_to_radians(float degrees);

double natural_log(double d);
double log_base10(double d);

// The float whose IEEE-754 bits are `bits`, and back, usable in constant expressions: what
// std::bit_cast does, through the builtin that GCC and clang give it with, for the standard
// libraries that do not have std::bit_cast yet.
constexpr float float_from_bits(uint32_t bits) {
    return __builtin_bit_cast(float, bits);
}
constexpr uint32_t bits_of_float(float value) {
    return __builtin_bit_cast(uint32_t, value);
}
