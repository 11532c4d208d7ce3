/*
 * Searches RGB pixels for colours and loads images from disk. The box searches first cut their box
 * to the image, which keeps every at() call in range. Files in other formats are converted to a
 * temporary PPM and then go through read_ppm, so its checks apply to them too.
 */
#include "tests/support/image.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/support/command.h"

namespace harness {

namespace {

// The box cut to the image.
Box inside(const Image& image, Box box) {
    // A box wholly outside the image comes out with its start at or past its end, so the callers'
    // loops run zero times.
    return {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, image.width),
            std::min(box.y1, image.height)};
}

}  // namespace

Rgb Image::at(int x, int y) const {
    // Widened to size_t before multiplying. In an image 4 wide, pixel (2, 1) starts at byte (1 * 4
    // + 2) * 3 = 18.
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
}

bool Image::is(int x, int y, Rgb colour, int tolerance) const {
    const Rgb p = at(x, y);
    return std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
           std::abs(p.b - colour.b) <= tolerance;
}

Spot Image::find(Rgb colour, Box box, int tolerance) const {
    const Box b = inside(*this, box);
    Spot spot;
    double sx = 0, sy = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            if (is(x, y, colour, tolerance)) {
                ++spot.count;
                sx += x;
                sy += y;
            }
    // Without a match the division is skipped and the position stays at -1, -1. Matches at x 3 and
    // 4 give 3.5.
    if (spot.count > 0) {
        spot.x = sx / spot.count;
        spot.y = sy / spot.count;
    }
    return spot;
}

int Image::count(Rgb colour, Box box, int tolerance) const {
    return find(colour, box, tolerance).count;
}

int Image::count_other(const std::vector<Rgb>& colours, Box box) const {
    const Box b = inside(*this, box);
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            n += std::find(colours.begin(), colours.end(), at(x, y)) == colours.end();
    return n;
}

std::vector<std::pair<int, int>> Image::runs(int y, Rgb colour) const {
    std::vector<std::pair<int, int>> found;
    if (y < 0 || y >= height) return found;
    for (int x = 0; x < width; ++x) {
        if (!(at(x, y) == colour)) continue;
        int end = x;
        while (end + 1 < width && at(end + 1, y) == colour) ++end;
        found.emplace_back(x, end);
        // The loop's ++x then moves past the run: a row A A B A gives [0, 1] and [3, 3] for A.
        x = end;
    }
    return found;
}

Image read_ppm(const std::string& path) {
    Image image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> image.width >> image.height >> maxValue) || magic != "P6" ||
        maxValue != 255 || image.width <= 0 || image.height <= 0 || image.width > 1 << 14 ||
        image.height > 1 << 14)
        return {};
    in.get();  // the one white-space byte before the pixels
    image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    // Width and height are already set here, so returning image would make a truncated file look
    // non-empty.
    if (!in) return {};
    return image;
}

Image read_image_file(const std::string& path) {
    const std::string folder = make_temp_folder("sf-image");
    if (folder.empty()) return {};
    const std::string ppm = folder + "/image.ppm";
    Image image;
    // "[0]": the first frame only, "ppm:" whatever the name says.
    if (run({"convert", path + "[0]", "-depth", "8", "ppm:" + ppm}).status == 0)
        image = read_ppm(ppm);
    // The file has to go first, as rmdir removes only an empty folder.
    unlink(ppm.c_str());
    rmdir(folder.c_str());
    return image;
}

}  // namespace harness
