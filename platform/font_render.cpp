#include "platform/font_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/font_lookup.h"

namespace {

FT_Library library = nullptr;

// A rendered glyph of one byte at one size, kept for every later use.
struct Glyph {
    bool loaded = false;
    FT_Pos advance = 0;  // 26.6
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> coverage;  // width x rows
};

struct Size {
    FT_Pos ascender = 0, descender = 0;  // 26.6
    std::array<Glyph, 256> glyphs;
};

struct Face {
    FT_Face face = nullptr;
    int currentSize = 0;        // the size FreeType is set to
    std::map<int, Size> sizes;  // by pixel size
};

// Faces by number: slot i holds face number i + 1; released slots are empty.
std::vector<Face> faces;

bool start() {
    if (library != nullptr) return true;
    return FT_Init_FreeType(&library) == 0;
}

Face* face_of(uint32_t face) {
    if (face == 0 || face > faces.size() || faces[face - 1].face == nullptr) return nullptr;
    return &faces[face - 1];
}

bool use_size(Face& f, int pixelSize) {
    if (f.currentSize == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    f.currentSize = pixelSize;
    return true;
}

// The face's cache at the size, or null for a size the face cannot take.
Size* size_of(Face& f, int pixelSize) {
    if (pixelSize <= 0) return nullptr;
    auto found = f.sizes.find(pixelSize);
    if (found != f.sizes.end()) return &found->second;
    if (!use_size(f, pixelSize)) return nullptr;
    Size& size = f.sizes[pixelSize];
    size.ascender = f.face->size->metrics.ascender;
    size.descender = f.face->size->metrics.descender;
    return &size;
}

const Glyph* glyph(Face& f, int pixelSize, Size& size, unsigned char ch) {
    Glyph& g = size.glyphs[ch];
    if (g.loaded) return &g;
    if (!use_size(f, pixelSize) || FT_Load_Char(f.face, ch, FT_LOAD_RENDER) != 0) return nullptr;
    const FT_GlyphSlot slot = f.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    g.advance = slot->advance.x;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
    for (int row = 0; row < g.rows; ++row) {
        const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (int col = 0; col < g.width; ++col) {
            // Anti-aliased glyphs hold one byte per pixel; a bitmap-only face may give one bit.
            const uint8_t v = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                  ? ((src[col / 8] >> (7 - col % 8)) & 1 ? 255 : 0)
                                  : src[col];
            g.coverage[static_cast<size_t>(row) * g.width + col] = v;
        }
    }
    g.loaded = true;
    return &g;
}

}  // namespace

uint32_t font_find(std::string_view family, int style) {
    if (!start()) return 0;
    const std::optional<FontFile> file = font_file_for(family, style);
    if (!file) return 0;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file->path.c_str(), file->index, &face) != 0) return 0;
    faces.emplace_back();
    faces.back().face = face;
    return static_cast<uint32_t>(faces.size());
}

void font_release(uint32_t face) {
    Face* f = face_of(face);
    if (f == nullptr) return;
    FT_Done_Face(f->face);
    *f = Face{};
}

bool font_measure(uint32_t face, int pixelSize, std::string_view text, TextExtent* extent) {
    Face* f = face_of(face);
    if (f == nullptr || text.empty() || extent == nullptr) return false;
    Size* size = size_of(*f, pixelSize);
    if (size == nullptr) return false;
    FT_Pos advance = 0;
    for (unsigned char ch : text) {
        const Glyph* g = glyph(*f, pixelSize, *size, ch);
        if (g == nullptr) return false;
        advance += g->advance;
    }
    // 26.6 fixed point; scalable faces already give whole pixels for the size metrics.
    extent->width = static_cast<int>((advance + 32) >> 6);
    extent->ascent = static_cast<int>((size->ascender + 32) >> 6);
    extent->height = static_cast<int>((size->ascender - size->descender + 32) >> 6);
    return true;
}

bool font_render(uint32_t face, int pixelSize, std::string_view text, uint8_t* bitmap, int width,
                 int height, int pitch, int penX, int baseline) {
    Face* f = face_of(face);
    if (f == nullptr || bitmap == nullptr) return false;
    Size* size = size_of(*f, pixelSize);
    if (size == nullptr) return false;
    // Positions in 64 bits: pen, baseline and glyph offsets may lie anywhere in int range, and
    // only the part of each glyph inside the bitmap is touched.
    int64_t pen = int64_t{penX} * 64;
    for (unsigned char ch : text) {
        const Glyph* g = glyph(*f, pixelSize, *size, ch);
        if (g == nullptr) return false;
        const int64_t left = ((pen + 32) >> 6) + g->left;
        const int64_t top = int64_t{baseline} - g->top;
        const int64_t from = std::max<int64_t>(0, -left);
        const int64_t to = std::min<int64_t>(g->width, int64_t{width} - left);
        for (int row = 0; row < g->rows && from < to; ++row) {
            const int64_t y = top + row;
            if (y < 0 || y >= height) continue;
            const uint8_t* src = g->coverage.data() + static_cast<size_t>(row) * g->width;
            uint8_t* dst = bitmap + static_cast<ptrdiff_t>(y) * pitch;
            for (int64_t col = from; col < to; ++col) {
                uint8_t* p = dst + 4 * (left + col);
                const uint8_t v = std::max(p[0], src[col]);
                p[0] = p[1] = p[2] = v;
            }
        }
        pen += g->advance;
    }
    return true;
}
