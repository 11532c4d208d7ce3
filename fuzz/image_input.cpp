#include "fuzz/image_input.h"

#include <cstdlib>
#include <vector>

#include "display/image_codec.h"

void fuzz_image_input(const uint8_t* data, size_t size) {
    if (open_image_data(data, size) == 0) return;
    const int width = image_width(), height = image_height(), depth = image_depth();
    if (!image_size_allowed(width, height) || (depth != 24 && depth != 32)) std::abort();
    if (int64_t{width} * height > FUZZ_DECODE_PIXELS) {
        close_image();
        return;
    }
    const int pitch = width * (depth / 8);
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * height);
    // The last byte picks the row order, so both orders are tried on the same images.
    decode_image(pixels.data(), pitch, (data[size - 1] & 1) != 0 ? IMAGE_BOTTOM_UP : 0);
}
