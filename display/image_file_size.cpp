#include "display/image_file_size.h"

#include <cstdint>
#include <fstream>

namespace {

uint32_t big_endian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

ImageFileSize png_file_size(const std::string& path) {
    // The signature, then the IHDR chunk: length, type, width and height.
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
    for (int i = 0; i < 8; ++i)
        if (header[i] != SIGNATURE[i]) return {0, 0};
    const uint32_t width = big_endian(header + 16), height = big_endian(header + 20);
    // A header may claim any 31-bit size; such a number is no height of ours.
    if (width > INT32_MAX || height > INT32_MAX) return {0, 0};
    return {int(width), int(height)};
}
