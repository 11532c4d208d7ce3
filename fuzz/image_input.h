// What the image fuzz targets share: one input through the decoder list as a sprite load takes
// it. An image that opens must have a size within the decoding bound and a depth of 24 or 32;
// it is then decoded into a buffer of exactly its announced size (top or bottom row first), so
// that the address sanitizer sees any row written outside it.
#pragma once

#include <cstddef>
#include <cstdint>

// Pixels above this are opened and closed without decoding, to keep each run quick; their
// rows go through the same code as those of smaller images.
inline constexpr int64_t FUZZ_DECODE_PIXELS = int64_t{1} << 20;

void fuzz_image_input(const uint8_t* data, size_t size);
