// PNG reading and writing through libpng. Reading works on a block of memory in two steps: a
// probe reads the header and settles the output form (8-bit RGB or RGBA: palettes, grey and
// low bit depths are expanded, transparency chunks become alpha, 16-bit samples are reduced),
// then the rows are read. Every libpng error comes back as a failed result.
#pragma once

#include <cstddef>
#include <cstdint>

struct PngReader;

// The header of a PNG held in memory, or null when the data is not a readable PNG or announces
// a side above maxSide or more than maxPixels pixels; such an image is refused from its header,
// before any row buffer is made. The data must stay in place until png_close. *depth is 24
// (RGB) or 32 (RGBA).
PngReader* png_open(const uint8_t* data, size_t length, int maxSide, int64_t maxPixels, int* width,
                    int* height, int* depth);

// Writes height rows of width pixels (3 or 4 bytes each, by depth) one row every pitch bytes;
// top row first, or bottom row first when bottomUp. Rows after a failure are left as they were.
// Returns 1, or 0 when the data is damaged.
int png_read_rows(PngReader* reader, uint8_t* buffer, ptrdiff_t pitch, bool bottomUp);

void png_close(PngReader* reader);

// Writes an 8-bit RGB (withAlpha false) or RGBA PNG without filtering at compression level 9.
// The rows are taken from pixels one every pitch bytes, starting at the last row when
// bottomUp. The image goes to a temporary file of this process's own beside path (path + "." +
// the process id + ".new"), which is renamed to path once it is complete and on the disk: a
// full disk or a crash never leaves a partial image under path, and a failure removes the
// temporary file. Returns 1, or 0 when the file cannot be created or written.
int png_write_file(const char* path, const uint8_t* pixels, int width, int height, ptrdiff_t pitch,
                   bool withAlpha, bool bottomUp);
