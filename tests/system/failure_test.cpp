// The libraries' own reasons for failures, from real failing calls into SDL, libpng and
// vorbisfile.
#include "system/failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio_output.h"
#include "platform/png_codec.h"
#include "platform/vorbis.h"

namespace {

// A PNG signature and an IHDR chunk whose checksum is wrong.
bool open_png_with_a_damaged_header() {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0,
                                      13,   'I', 'H', 'D', 'R',  0,    0,    0,    4, 0, 0,
                                      0,    4,   8,   6,   0,    0,    0,    1,    2, 3, 4};
    int w = 0, h = 0, depth = 0;
    PngReader* reader = png_open(png.data(), png.size(), 8192, 1 << 26, &w, &h, &depth);
    // Reached only if the damaged header is accepted; the reader is then released and the caller's
    // assertion fails.
    if (reader) png_close(reader);
    return reader != nullptr;
}

// A read position over a block of bytes, the state behind the read callback below.
struct Bytes {
    std::vector<uint8_t> data;
    size_t at = 0;
};

bool open_vorbis_from_text() {
    // Static, and refilled on each call with the position back at 0, so the address handed to the
    // stream stays valid after this function returns.
    static Bytes source;
    source = {std::vector<uint8_t>(8192, 'x'), 0};
    const VorbisSource callbacks = {
        [](void* into, size_t size, size_t count, void* from) -> size_t {
            // Follows the fread contract: copies no more than what is left, moves the position and
            // returns whole items, which is 0 at the end. The test on size avoids dividing by
            // zero.
            Bytes& b = *static_cast<Bytes*>(from);
            const size_t n = std::min(size * count, b.data.size() - b.at);
            std::copy_n(b.data.begin() + long(b.at), n, static_cast<uint8_t*>(into));
            b.at += n;
            return size ? n / size : 0;
        },
        nullptr, nullptr, nullptr};
    VorbisStream* stream = vorbis_open_source(&source, callbacks);
    if (stream) vorbis_close(stream);
    return stream != nullptr;
}

bool open_audio_on_a_missing_driver() {
    // SDL takes its audio driver's name from this variable; it stays set for the rest of the
    // process.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const int opened = audio_output_open([](void*, uint8_t*, int) {}, nullptr);
    if (opened) audio_output_close();
    return opened != 0;
}

TEST(PlatformFailure, KeepsTheLibrarysOwnReason) {
    const struct {
        const char* what;
        bool (*attempt)();
        std::string reason;  // the start of the kept reason
    } cases[] = {
        {"damaged PNG header", open_png_with_a_damaged_header, "libpng: "},
        {"text as Ogg Vorbis", open_vorbis_from_text, "vorbisfile: not Vorbis data"},
        {"missing audio driver", open_audio_on_a_missing_driver, "SDL: "},
    };
    for (const auto& c : cases) {
        // Clears the reason kept from the row before, which could otherwise pass for this row's.
        forget_platform_failure();
        ASSERT_FALSE(c.attempt()) << c.what;
        const std::string reason = platform_failure();
        EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << c.what << ": " << reason;
        // The reason must go on after its prefix: "libpng: " has its space at index 7, so at least
        // 9 characters are needed.
        EXPECT_GT(reason.size(), c.reason.find(' ') + 1) << c.what << " gave no words";
    }
    forget_platform_failure();
    EXPECT_EQ(platform_failure(), "");
}

}  // namespace
