// MD5 digests (through libmd) as 32 lower-case hexadecimal characters.
#pragma once

#include <string>
#include <string_view>

std::string md5_hex(std::string_view bytes);
