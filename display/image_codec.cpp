/*
 * Holds the one open image and the two lists that serve it. Opening offers the data to the
 * registered decoders in turn until one accepts; decoding then goes through that decoder and
 * closes the image. Decoder and caller share the single decode state, so an image has to be
 * decoded or closed before the next open, which closes whatever is still there. Saving uses none
 * of that state: it picks an encoder by tag and passes the pixels straight on.
 */
#include "display/image_codec.h"

#include <vector>

#include "display/bmp_decoder.h"
#include "display/registry.h"
#include "platform/png_codec.h"

namespace {

std::vector<const ImageDecoder*> decoders;
std::vector<const ImageEncoder*> encoders;
DecodeState state{};
ObjectTable* imageObjects = nullptr;

bool has_decoder(const ImageDecoder* decoder) {
    for (const ImageDecoder* d : decoders)
        if (d == decoder) return true;
    return false;
}

bool has_encoder(const ImageEncoder* encoder) {
    for (const ImageEncoder* e : encoders)
        if (e == encoder) return true;
    return false;
}

// --- PNG through libpng ----------------------------------------------------------------------

int png_accept(DecodeState& s) {
    // The reader fills width, height and depth itself; it stays in privateState until png_finish
    // closes it.
    PngReader* reader =
        png_open(s.data, s.length, MAX_IMAGE_SIDE, MAX_IMAGE_PIXELS, &s.width, &s.height, &s.depth);
    if (reader == nullptr) return 0;
    s.privateState = reader;
    return 1;
}

int png_decode(DecodeState& s, uint8_t* buffer, int pitch, int flags) {
    return png_read_rows(static_cast<PngReader*>(s.privateState), buffer, pitch,
                         (flags & IMAGE_BOTTOM_UP) != 0);
}

void png_finish(DecodeState& s) {
    png_close(static_cast<PngReader*>(s.privateState));
    s.privateState = nullptr;
}

const ImageDecoder pngDecoder{png_accept, png_decode, png_finish};

int png_encode24(const char* path, const uint8_t* pixels, int width, int height, int pitch,
                 int flags, int, int) {
    return png_write_file(path, pixels, width, height, pitch, false,
                          (flags & IMAGE_BOTTOM_UP) != 0);
}

int png_encode32(const char* path, const uint8_t* pixels, int width, int height, int pitch,
                 int flags, int, int) {
    return png_write_file(path, pixels, width, height, pitch, true, (flags & IMAGE_BOTTOM_UP) != 0);
}

const ImageEncoder pngEncoder{PNG_FORMAT_TAG, png_encode24, png_encode32};

}  // namespace

// The sides are tested before the product, which is then at most 32767 * 32767 and fits 64 bits
// easily. For example, 32767 x 2048 passes with 67106816 pixels, while 32767 x 2049 exceeds the
// 67108864 allowed.
bool image_size_allowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE &&
           width * height <= MAX_IMAGE_PIXELS;
}

void init_image_decoding() {
    // Must come before the state is reset, since the decoder's close needs the privateState held
    // there.
    close_image();
    // The encoder list is kept, so a repeated start-up relies on has_encoder to avoid a second PNG
    // entry.
    decoders.clear();
    state = DecodeState{};
}

void register_decoder(const ImageDecoder* decoder) {
    if (decoder != nullptr) decoders.push_back(decoder);
}

void register_encoder(const ImageEncoder* encoder) {
    if (encoder != nullptr) encoders.push_back(encoder);
}

void register_bmp_decoder() {
    register_decoder(&bmpDecoder);
}

void register_png_decoder() {
    if (!has_decoder(&pngDecoder)) register_decoder(&pngDecoder);
}

void register_png_encoder() {
    if (!has_encoder(&pngEncoder)) register_encoder(&pngEncoder);
}

int open_image_data(const uint8_t* data, size_t length) {
    close_image();
    state = DecodeState{};
    state.fromMemory = 1;
    state.data = data;
    state.length = length;
    if (data == nullptr || length == 0) return 0;
    for (const ImageDecoder* decoder : decoders) {
        if (decoder->accept(state) == 1) {
            // Set before the size check so that close_image, on a refusal, reaches this decoder
            // and frees its private state.
            state.decoder = decoder;
            // Every decoder of this game checks the size itself before it allocates; this
            // holds the rule for any other decoder too.
            if (image_size_allowed(state.width, state.height) &&
                (state.depth == 24 || state.depth == 32))
                return 1;
            close_image();
            state.width = state.height = state.depth = 0;
            return 0;
        }
        // Clears what a refusing decoder may have written, so that the next one starts from the
        // same empty state.
        state.width = state.height = state.depth = 0;
        state.privateState = nullptr;
    }
    return 0;
}

int image_width() {
    return state.width;
}
int image_height() {
    return state.height;
}
int image_depth() {
    return state.depth;
}

int decode_image(uint8_t* buffer, int pitch, int flags) {
    if (state.decoder == nullptr) return 0;
    // A null buffer gives 0, but the image is still closed below.
    const int result = buffer != nullptr ? state.decoder->decode(state, buffer, pitch, flags) : 0;
    close_image();
    return result;
}

// Clearing the decoder makes a second call harmless. Width, height and depth stay, so they can
// still be asked for after decode_image.
void close_image() {
    if (state.decoder != nullptr) state.decoder->close(state);
    state.decoder = nullptr;
}

int save_image(const char* path, const uint8_t* pixels, uint32_t formatTag, int width, int height,
               int pitch, int bitsPerPixel, int flags, int option, int requestedBits) {
    if (path == nullptr || path[0] == '\0' || pixels == nullptr || width <= 0 || height <= 0)
        return 0;
    // The first encoder with the tag decides: if it has no function for this pixel depth the save
    // fails, and later entries are not tried.
    for (const ImageEncoder* encoder : encoders) {
        if (encoder->tag != formatTag) continue;
        EncodeFn encode = bitsPerPixel == 24   ? encoder->encode24
                          : bitsPerPixel == 32 ? encoder->encode32
                                               : nullptr;
        if (encode == nullptr) return 0;
        return encode(path, pixels, width, height, pitch, flags, option, requestedBits);
    }
    return 0;
}

int init_image_objects() {
    // A repeated call keeps the existing table.
    if (imageObjects == nullptr) imageObjects = create_table(sizeof(uint32_t), 16, nullptr);
    return imageObjects != nullptr ? 1 : 0;
}

void release_all_image_objects() {
    if (imageObjects != nullptr) release_all(imageObjects);
}
