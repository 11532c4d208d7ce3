// An image's size read from its file's header alone, without decoding it or opening a screen:
// what the world's rules need of a sprite where no screen is open (the tests and benchmarks).
#pragma once

#include <string>

// Width and height of a PNG image from its header; 0 x 0 when the file cannot be read, does not
// start as a PNG does, or claims a side past what an int holds.
struct ImageFileSize {
    int width, height;
};
ImageFileSize png_file_size(const std::string& path);
