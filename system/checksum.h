// Checksums of byte strings.
#pragma once

#include <string>
#include <string_view>

// The MD5 digest of the bytes as 32 lower-case hexadecimal characters.
std::string md5_hex(std::string_view bytes);
