// The one image type of the tests that look at pixels from outside: a window or the whole
// screen captured from the X server, or an image file the game wrote. Plain 8-bit RGB.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace harness {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A rectangle of pixels: x0 <= x < x1, y0 <= y < y1, cut to the image it is used on.
struct Box {
    int x0 = 0, y0 = 0, x1 = INT_MAX, y1 = INT_MAX;
};

// How many pixels matched, and their mean position (-1, -1 when none did).
struct Spot {
    int count = 0;
    double x = -1, y = -1;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel

    // An image without pixels: a capture or a read that failed.
    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y); the caller keeps inside 0 <= x < width, 0 <= y < height.
    Rgb at(int x, int y) const;
    // Whether the pixel is within `tolerance` of the colour in each component.
    bool is(int x, int y, Rgb colour, int tolerance = 0) const;
    // The pixels within `tolerance` of the colour inside the box.
    Spot find(Rgb colour, Box box = {}, int tolerance = 0) const;
    int count(Rgb colour, Box box = {}, int tolerance = 0) const;
    // Pixels inside the box that are none of the colours.
    int count_other(const std::vector<Rgb>& colours, Box box = {}) const;
    // The horizontal runs of exactly this colour in row y: [first x, last x], left to right.
    std::vector<std::pair<int, int>> runs(int y, Rgb colour) const;

    bool operator==(const Image&) const = default;
};

// Reads a binary PPM (P6, maximum value 255); an empty image when it is anything else.
Image read_ppm(const std::string& path);

// Reads any image file ImageMagick knows (PNG, BMP, ...); an empty image when it cannot.
Image read_image_file(const std::string& path);

}  // namespace harness
