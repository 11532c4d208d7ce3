// Image files: a list of decoders that recognise their format from the data itself (BMP and
// PNG are offered), and a list of encoders chosen by a 32-bit format tag (PNG). One image is
// opened, decoded and closed at a time through the process-wide decode state.
#pragma once

#include <cstddef>
#include <cstdint>

struct DecodeState;

// A decoder's three steps. accept fills width, height and depth (24 or 32) and any private
// state and returns 1 when the data is in its format; on 0 it leaves nothing allocated.
// decode writes height rows of width pixels (R, G, B or R, G, B, A) one row every pitch bytes,
// top row first, or bottom row first when flags has IMAGE_BOTTOM_UP. close frees the private
// state.
struct ImageDecoder {
    int (*accept)(DecodeState& state);
    int (*decode)(DecodeState& state, uint8_t* buffer, int pitch, int flags);
    void (*close)(DecodeState& state);
};

struct DecodeState {
    const ImageDecoder* decoder;
    const uint8_t* data;
    size_t length;
    int fromMemory;
    int width;
    int height;
    int depth;
    void* privateState;
};

// The largest image any decoder hands on, in pixels: 8192 x 8192, far above any sprite (the
// game's largest is 128 x 128), and small enough that the pixel buffers for it can be made.
// Each side must also fit the 16 bits a sprite keeps. Decoders refuse a larger image from its
// header, before they make any buffer for its pixels.
inline constexpr int64_t MAX_IMAGE_PIXELS = int64_t{8192} * 8192;
inline constexpr int MAX_IMAGE_SIDE = 32767;

// True for a size a decoder may accept: both sides 1..MAX_IMAGE_SIDE and at most
// MAX_IMAGE_PIXELS pixels in all.
bool image_size_allowed(int64_t width, int64_t height);

// Rows are stored (or wanted) bottom row first.
inline constexpr int IMAGE_BOTTOM_UP = 2;

// The tag of the PNG encoder: 'P', 'N', 'G' in the low three bytes, 'P' lowest.
inline constexpr uint32_t PNG_FORMAT_TAG = 0x474E50;

using EncodeFn = int (*)(const char* path, const uint8_t* pixels, int width, int height, int pitch,
                         int flags, int option, int bits);

struct ImageEncoder {
    uint32_t tag;
    EncodeFn encode24;  // 3-byte RGB input
    EncodeFn encode32;  // 4-byte RGBA input, or null
};

// Empties the decoder list and resets the decode state.
void init_image_decoding();
void register_decoder(const ImageDecoder* decoder);
void register_encoder(const ImageEncoder* encoder);
void register_bmp_decoder();
void register_png_decoder();  // once, however often it is called
void register_png_encoder();  // once

// Offers the data to the decoders in the order they were registered. Returns 1 when one
// accepted it with a size image_size_allowed takes and a depth of 24 or 32; the data must stay
// in place until decode_image.
int open_image_data(const uint8_t* data, size_t length);
int image_width();
int image_height();
int image_depth();
// Decodes the open image into buffer and closes it whatever the result.
int decode_image(uint8_t* buffer, int pitch, int flags);
// Closes the open image without decoding it.
void close_image();

// Writes pixels through the encoder registered under formatTag. bitsPerPixel 24 takes 3-byte
// RGB rows, 32 takes 4-byte RGBA rows (when the encoder has that path). Returns 1 / 0; an
// unknown tag creates no file.
int save_image(const char* path, const uint8_t* pixels, uint32_t formatTag, int width, int height,
               int pitch, int bitsPerPixel, int flags, int option, int requestedBits);

// The table of image objects: start-up makes it and the end empties it. Nothing in this system
// creates an image object, so it stays empty.
int init_image_objects();
void release_all_image_objects();
