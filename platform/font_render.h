// Fonts by family name (found through font_lookup.h), rendered with FreeType: measuring a
// string at a pixel size and drawing it anti-aliased, white on black, into a memory bitmap.
// Strings are bytes taken as ISO Latin-1. Faces stay loaded until font_release.
#pragma once

#include <cstdint>
#include <string_view>

// A face found for the family name and style bits (1 bold, 2 italic), or 0 when the system has
// no font of that family (or of one the system treats as the same, as Liberation Sans for
// Arial). The empty name gives the system's default sans-serif face.
uint32_t font_find(std::string_view family, int style);
void font_release(uint32_t face);

struct TextExtent {
    int width;   // sum of the advances
    int height;  // ascent plus descent of the face at the size
    int ascent;  // rows from the top of the box to the baseline
};

// false for an unknown face, an empty text or a FreeType error.
bool font_measure(uint32_t face, int pixelSize, std::string_view text, TextExtent* extent);

// Draws the text with its pen starting at column penX and its baseline at row baseline (rows
// counted from the top) into a bitmap of 4 bytes per pixel (R, G, B, ignored), pitch bytes per
// row. Coverage goes into R, G and B alike, combined with what is there by taking the larger
// value; pixels outside the bitmap are cut. Returns false on a FreeType error.
bool font_render(uint32_t face, int pixelSize, std::string_view text, uint8_t* bitmap, int width,
                 int height, int pitch, int penX, int baseline);
