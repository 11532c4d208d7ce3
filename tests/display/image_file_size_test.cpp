/*
 * Checks reading a picture's size from a PNG's opening bytes. Headers built in memory, whole or
 * spoiled, are written one after another to a temporary file and read back by path; what gives no
 * size must come back as 0 x 0.
 */
#include "display/image_file_size.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The first 24 bytes of a PNG: signature, IHDR length and type, width and height.
std::string png_header(uint32_t width, uint32_t height) {
    std::string h = "\x89PNG\r\n\x1a\n";
    // The length is given because the text starts with zero bytes, where a plain C string would
    // end.
    h += std::string("\0\0\0\x0dIHDR", 8);
    // Most significant byte first: 48 becomes 00 00 00 30.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) h += char((v >> shift) & 0xFF);
    return h;
}

TEST(ImageFileSize, PngSizeComesFromTheHeaderOrIsNothing) {
    const fs::path dir =
        fs::temp_directory_path() / ("image_file_size_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const struct {
        const char* what;
        std::string bytes;
        int width, height;
    } cases[] = {
        {"a header", png_header(48, 64) + std::string(20, '\0'), 48, 64},
        {"only the header", png_header(1, 2), 1, 2},
        {"cut short", png_header(48, 64).substr(0, 23), 0, 0},
        {"not a PNG", "GIF89a" + png_header(48, 64).substr(6), 0, 0},
        {"a height past what an int holds", png_header(48, 0x80000000u), 0, 0},
        {"empty", "", 0, 0},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / "image.png";
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the read.
        std::ofstream(file, std::ios::binary) << c.bytes;
        const ImageFileSize size = png_file_size(file.string());
        EXPECT_EQ(size.width, c.width) << c.what;
        EXPECT_EQ(size.height, c.height) << c.what;
    }
    const ImageFileSize missing = png_file_size((dir / "missing.png").string());
    EXPECT_EQ(missing.width + missing.height, 0);
    fs::remove_all(dir);
}

}  // namespace
