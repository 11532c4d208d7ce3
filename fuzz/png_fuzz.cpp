// The PNG decoder as a sprite load reaches it: the decoder list with the PNG decoder, the
// header's size and depth, then every row. Most mutations break a chunk's checksum and stop at
// it; png_fixed_crc_fuzz reaches the data behind the checksums.
#include "display/image_codec.h"
#include "fuzz/image_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    init_image_decoding();
    register_png_decoder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_image_input(data, size);
    return 0;
}
