// MD5 digests through libmd.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int MD5_BYTES = 16;

// The 16-byte MD5 digest of the bytes.
void md5_digest(std::string_view bytes, uint8_t (&digest)[MD5_BYTES]);
