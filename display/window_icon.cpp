/*
 * Turns an image file into four-byte RGBA pixels and hands them to the video layer as the window
 * icon. The whole file is read into memory first, since the decoder works on bytes, and the size
 * and depth are checked before any pixel is decoded.
 */
#include "display/window_icon.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/image_codec.h"
#include "platform/video.h"

int load_window_icon(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (data.empty() || open_image_data(data.data(), data.size()) == 0) return 0;
    const int width = image_width(), height = image_height(), depth = image_depth();
    // The size bound comes before any buffer is made.
    if ((depth != 24 && depth != 32) || width <= 0 || height <= 0 || width > 1024 ||
        height > 1024) {
        close_image();
        return 0;
    }
    // A 32 x 32 image of 24 bits decodes to rows of 96 bytes, 3072 in all, and widens to 4096.
    const size_t bpp = size_t(depth / 8), count = size_t(width) * size_t(height);
    std::vector<uint8_t> decoded(count * bpp);
    if (!decode_image(decoded.data(), int(bpp) * width, 0)) return 0;
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 3; ++c) rgba[i * 4 + c] = decoded[i * bpp + c];
        rgba[i * 4 + 3] = bpp == 4 ? decoded[i * 4 + 3] : 255;
    }
    return set_window_icon_pixels(rgba.data(), width, height) ? 1 : 0;
}
