// Checksums of byte strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The MD5 digest of the bytes as 32 lower-case hexadecimal characters.
std::string md5_hex(std::string_view bytes);
// The same digest as its 16 bytes.
std::array<uint8_t, 16> md5_bytes(std::string_view bytes);
