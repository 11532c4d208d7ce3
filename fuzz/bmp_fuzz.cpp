// The BMP decoder alone behind the decoder list: every bit count, run-length coding, top-down
// files, palettes of any declared size and offsets anywhere in the data.
#include "display/image_codec.h"
#include "fuzz/image_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    init_image_decoding();
    register_bmp_decoder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_image_input(data, size);
    return 0;
}
