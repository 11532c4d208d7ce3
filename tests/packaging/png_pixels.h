// Reads a PNG file into 32-bit ARGB words (alpha in the top byte), the layout X uses for
// window icons, through libpng's simplified API.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace png_pixels {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // top row first
    uint32_t pixel(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

inline bool load(const std::string& path, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    const size_t count = size_t(png.width) * png.height;
    std::vector<uint8_t> rgba(count * 4);
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    image->width = int(png.width);
    image->height = int(png.height);
    image->argb.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &rgba[i * 4];
        image->argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

}  // namespace png_pixels
