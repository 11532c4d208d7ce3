// The PNG decoder on inputs whose chunk checksums are made right first, so that mutations of
// the header, the palette, the transparency chunk and the compressed rows reach the decoder
// instead of stopping at a wrong checksum.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "display/image_codec.h"
#include "fuzz/image_input.h"

namespace {

uint32_t big_endian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Rewrites the checksum of every whole chunk after the signature.
void fix_checksums(std::vector<uint8_t>& png) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = big_endian(&png[at]);
        if (length > png.size() - at - 12) break;
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0, &png[at + 4], static_cast<uInt>(length + 4)));
        uint8_t* out = &png[at + 8 + length];
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    init_image_decoding();
    register_png_decoder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    fix_checksums(png);
    fuzz_image_input(png.data(), png.size());
    return 0;
}
