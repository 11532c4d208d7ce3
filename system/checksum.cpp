/*
 * Turns the platform's MD5 digest into text or into an array returned by value.
 */
#include "system/checksum.h"

#include <algorithm>
#include <cstdint>

#include "platform/md5.h"

std::string md5_hex(std::string_view bytes) {
    uint8_t digest[MD5_BYTES];
    md5_digest(bytes, digest);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * MD5_BYTES);
    for (uint8_t b : digest) {
        // High half first, so byte 10 becomes "0a": zeros are kept and the text has a fixed
        // length.
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::array<uint8_t, 16> md5_bytes(std::string_view bytes) {
    static_assert(MD5_BYTES == 16);
    uint8_t raw[MD5_BYTES];
    md5_digest(bytes, raw);
    std::array<uint8_t, 16> digest{};
    std::copy(raw, raw + MD5_BYTES, digest.begin());
    return digest;
}
