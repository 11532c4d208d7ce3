#include "display/bmp_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;
constexpr size_t INFO_HEADER_SIZE = 40;

enum Compression : uint32_t { PLAIN = 0, RLE8 = 1, RLE4 = 2, BIT_FIELDS = 3 };

struct BmpInfo {
    int width;
    int height;    // always positive
    bool topDown;  // a negative height in the file: rows stored top row first
    int bitCount;
    uint32_t compression;
    size_t pixelOffset;
    size_t rowBytes;          // stored bytes per row of an uncompressed image
    uint8_t palette[256][3];  // R, G, B
    int paletteSize;
};

uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Bit-field files are taken only when their masks (right after the 40 bytes of the info
// header, in every header version) are the plain layout of that bit count.
bool plain_masks(const uint8_t* data, size_t length, int bitCount) {
    const size_t masks = FILE_HEADER_SIZE + INFO_HEADER_SIZE;
    if (masks + 12 > length) return false;
    const uint32_t r = u32(data + masks), g = u32(data + masks + 4), b = u32(data + masks + 8);
    if (bitCount == 32) return r == 0xFF0000 && g == 0xFF00 && b == 0xFF;
    if (bitCount == 16) return r == 0x7C00 && g == 0x3E0 && b == 0x1F;
    return false;
}

int bmp_accept(DecodeState& state) {
    const uint8_t* data = state.data;
    const size_t length = state.length;
    if (length < FILE_HEADER_SIZE + INFO_HEADER_SIZE) return 0;
    if (data[0] != 'B' || data[1] != 'M' || u32(data + 6) != 0) return 0;

    const uint32_t headerSize = u32(data + 14);
    const int32_t width = static_cast<int32_t>(u32(data + 18));
    const int32_t rawHeight = static_cast<int32_t>(u32(data + 22));
    const int bitCount = u16(data + 28);
    const uint32_t compression = u32(data + 30);
    const uint32_t coloursUsed = u32(data + 46);
    const size_t pixelOffset = u32(data + 10);

    if (headerSize < INFO_HEADER_SIZE || headerSize > length - FILE_HEADER_SIZE) return 0;
    // In 64 bits: the height of a top-down file is negative, and -INT32_MIN has no int.
    const int64_t absHeight = rawHeight < 0 ? -int64_t{rawHeight} : rawHeight;
    if (!image_size_allowed(width, absHeight)) return 0;
    const int height = static_cast<int>(absHeight);
    switch (bitCount) {
        case 1:
        case 4:
        case 24:
            if (compression != PLAIN) return 0;
            break;
        case 8:
            if (compression != PLAIN && compression != RLE8) return 0;
            break;
        case 16:
        case 32:
            if (compression != PLAIN &&
                !(compression == BIT_FIELDS && plain_masks(data, length, bitCount)))
                return 0;
            break;
        default:
            return 0;
    }
    // Run-length data is coded bottom row first; a top-down file cannot be compressed.
    if (rawHeight < 0 && compression == RLE8) return 0;
    if (pixelOffset >= length) return 0;
    const size_t rowBytes = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    if (compression != RLE8 && rowBytes * height > length - pixelOffset) return 0;

    auto* info = static_cast<BmpInfo*>(std::calloc(1, sizeof(BmpInfo)));
    if (info == nullptr) return 0;
    info->width = width;
    info->height = height;
    info->topDown = rawHeight < 0;
    info->bitCount = bitCount;
    info->compression = compression;
    info->pixelOffset = pixelOffset;
    info->rowBytes = rowBytes;
    if (bitCount <= 8) {
        // B, G, R, X entries right after the info header, as many as are declared and fit
        // before the pixel data; indices past them decode as black.
        const size_t start = FILE_HEADER_SIZE + headerSize;
        size_t count = coloursUsed != 0 ? coloursUsed : size_t{1} << bitCount;
        if (count > 256) count = 256;
        const size_t end = pixelOffset > start ? pixelOffset : length;
        const size_t room = end > start ? (end - start) / 4 : 0;
        if (count > room) count = room;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* entry = data + start + 4 * i;
            info->palette[i][0] = entry[2];
            info->palette[i][1] = entry[1];
            info->palette[i][2] = entry[0];
        }
        info->paletteSize = static_cast<int>(count);
        if (bitCount == 1 && count < 2) {
            // A monochrome file without a usable palette shows 0 as black and 1 as white.
            std::memset(info->palette[1], 255, 3);
            info->paletteSize = 2;
        }
    }
    state.width = width;
    state.height = height;
    state.depth = 24;
    state.privateState = info;
    return 1;
}

void put_index(const BmpInfo& info, uint8_t* out, unsigned index) {
    if (static_cast<int>(index) < info.paletteSize) {
        std::memcpy(out, info.palette[index], 3);
    } else {
        out[0] = out[1] = out[2] = 0;
    }
}

void decode_row(const BmpInfo& info, const uint8_t* in, uint8_t* out) {
    const int width = info.width;
    switch (info.bitCount) {
        case 32:
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            break;
        case 16:
            for (int x = 0; x < width; ++x, in += 2, out += 3) {
                const unsigned v = u16(in);
                out[0] = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
                out[1] = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
                out[2] = static_cast<uint8_t>((v & 0x1F) << 3);
            }
            break;
        case 8:
            for (int x = 0; x < width; ++x) put_index(info, out + 3 * x, in[x]);
            break;
        case 4:
            for (int x = 0; x < width; ++x) {
                const unsigned byte = in[x / 2];
                put_index(info, out + 3 * x, (x & 1) != 0 ? byte & 0xF : byte >> 4);
            }
            break;
        case 1:
            for (int x = 0; x < width; ++x)
                put_index(info, out + 3 * x, (in[x / 8] >> (7 - x % 8)) & 1);
            break;
    }
}

// Run-length-coded 8-bit data. Pixels that the code skips stay black; runs past the right
// edge are cut. Returns 0 when the data ends before its end-of-bitmap code.
int decode_rle8(const BmpInfo& info, const uint8_t* data, size_t length, uint8_t* buffer,
                int pitch) {
    for (int row = 0; row < info.height; ++row)
        std::memset(buffer + static_cast<ptrdiff_t>(row) * pitch, 0,
                    static_cast<size_t>(info.width) * 3);
    size_t at = info.pixelOffset;
    int x = 0;
    int y = 0;  // counted from the bottom row
    // x stops at the right edge: everything further right on the row is cut anyway, and a long
    // stream of runs without an end of line must not carry it past the range of an int.
    auto plot = [&](unsigned index) {
        if (x >= info.width) return;
        if (y < info.height) {
            uint8_t* row = buffer + static_cast<ptrdiff_t>(info.height - 1 - y) * pitch;
            put_index(info, row + 3 * x, index);
        }
        ++x;
    };
    while (y < info.height) {
        if (length - at < 2) return 0;
        const unsigned count = data[at];
        const unsigned code = data[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count && x < info.width; ++i) plot(code);
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            return 1;
        } else if (code == 2) {
            if (length - at < 2) return 0;
            x = std::min(x + data[at], info.width);
            y += data[at + 1];
            at += 2;
        } else {
            const size_t padded = (code + 1) & ~1u;
            if (length - at < padded) return 0;
            for (unsigned i = 0; i < code && x < info.width; ++i) plot(data[at + i]);
            at += padded;
        }
    }
    return 1;  // every row was filled; a missing end-of-bitmap code does no harm
}

int bmp_decode(DecodeState& state, uint8_t* buffer, int pitch, int) {
    const auto* info = static_cast<const BmpInfo*>(state.privateState);
    if (info == nullptr || buffer == nullptr) return 0;
    if (info->compression == RLE8)
        return decode_rle8(*info, state.data, state.length, buffer, pitch);
    for (int row = 0; row < info->height; ++row) {
        const int stored = info->topDown ? row : info->height - 1 - row;
        const uint8_t* in = state.data + info->pixelOffset + info->rowBytes * stored;
        decode_row(*info, in, buffer + static_cast<ptrdiff_t>(row) * pitch);
    }
    return 1;
}

void bmp_close(DecodeState& state) {
    std::free(state.privateState);
    state.privateState = nullptr;
}

}  // namespace

const ImageDecoder bmpDecoder{bmp_accept, bmp_decode, bmp_close};
