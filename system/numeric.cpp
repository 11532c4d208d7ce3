/*
 * Packs colour components and converts or computes single numbers, keeping no state between calls.
 */
#include "system/numeric.h"

#include <cmath>
#include <cstring>
#include <limits>

int32_t make_colour(int32_t r, int32_t g, int32_t b) {
    // Unsigned arithmetic keeps large components well defined; the sum is what callers expect.
    return int32_t(uint32_t(r) + uint32_t(g) * 256u + uint32_t(b) * 65536u);
}

float angle_to(float x, float y) {
    return std::atan2(y, x);
}

int32_t to_integer(double d) {
    if (std::isinf(d)) return 0;
    if (std::isnan(d)) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return bits == ~uint64_t(0) ? 0 : std::numeric_limits<int32_t>::min();
    }
    // These bounds are the first whole values whose truncation leaves the range: -2147483648.5
    // still passes and truncates to the minimum. Casting a value beyond them would be undefined
    // behaviour.
    if (d <= -2147483649.0 || d >= 2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(d);
}

float degrees_to_radians(float degrees) {
    return float(double(degrees) * 0.017453292519943295);
}

double natural_log(double d) {
    return std::log(d);
}

double log_base10(double d) {
    return std::log10(d);
}
