#include "platform/font_render.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

FT_Library library = nullptr;
// Faces by number: slot i holds face number i + 1; released slots are null.
std::vector<FT_Face> faces;

bool start() {
    if (library != nullptr) return true;
    if (FcInit() == FcFalse) return false;
    return FT_Init_FreeType(&library) == 0;
}

FT_Face face_of(uint32_t face) {
    if (face == 0 || face > faces.size()) return nullptr;
    return faces[face - 1];
}

// True when the family the match came back with is one that the configuration binds strongly
// to the request (the name itself or its metric-compatible aliases), not a generic fallback.
bool is_requested_family(FcPattern* request, FcPattern* match) {
    FcChar8* found = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) != FcResultMatch) return false;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0;
         FcPatternGetWithBinding(request, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (binding != FcValueBindingStrong || value.type != FcTypeString) continue;
        if (strcasecmp(reinterpret_cast<const char*>(value.u.s),
                       reinterpret_cast<const char*>(found)) == 0)
            return true;
    }
    return false;
}

bool set_size(FT_Face face, int pixelSize) {
    return pixelSize > 0 && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
}

}  // namespace

uint32_t font_find(std::string_view family, int style) {
    if (!start()) return 0;
    const bool fallback = family.empty();
    const std::string name = fallback ? std::string("sans-serif") : std::string(family);
    FcPattern* request = FcPatternCreate();
    if (request == nullptr) return 0;
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(request, FC_WEIGHT, (style & 1) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request, FC_SLANT, (style & 2) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(request, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, request, &result);
    uint32_t number = 0;
    FcChar8* file = nullptr;
    int index = 0;
    if (match != nullptr && (fallback || is_requested_family(request, match)) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FT_Face face = nullptr;
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) == 0) {
            faces.push_back(face);
            number = static_cast<uint32_t>(faces.size());
        }
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(request);
    return number;
}

void font_release(uint32_t face) {
    FT_Face f = face_of(face);
    if (f == nullptr) return;
    FT_Done_Face(f);
    faces[face - 1] = nullptr;
}

bool font_measure(uint32_t face, int pixelSize, std::string_view text, TextExtent* extent) {
    FT_Face f = face_of(face);
    if (f == nullptr || text.empty() || extent == nullptr || !set_size(f, pixelSize)) return false;
    FT_Pos advance = 0;
    for (unsigned char ch : text) {
        if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT) != 0) return false;
        advance += f->glyph->advance.x;
    }
    // Size metrics are in 26.6 fixed point, already whole pixels for scalable faces.
    extent->width = static_cast<int>((advance + 32) >> 6);
    extent->ascent = static_cast<int>((f->size->metrics.ascender + 32) >> 6);
    extent->height =
        static_cast<int>((f->size->metrics.ascender - f->size->metrics.descender + 32) >> 6);
    return true;
}

bool font_render(uint32_t face, int pixelSize, std::string_view text, uint8_t* bitmap, int width,
                 int height, int pitch, int penX, int baseline) {
    FT_Face f = face_of(face);
    if (f == nullptr || bitmap == nullptr || !set_size(f, pixelSize)) return false;
    FT_Pos pen = static_cast<FT_Pos>(penX) * 64;
    for (unsigned char ch : text) {
        if (FT_Load_Char(f, ch, FT_LOAD_RENDER) != 0) return false;
        const FT_GlyphSlot glyph = f->glyph;
        const FT_Bitmap& g = glyph->bitmap;
        const int left = static_cast<int>((pen + 32) >> 6) + glyph->bitmap_left;
        const int top = baseline - glyph->bitmap_top;
        for (int row = 0; row < static_cast<int>(g.rows); ++row) {
            const int y = top + row;
            if (y < 0 || y >= height) continue;
            const uint8_t* src = g.buffer + static_cast<ptrdiff_t>(row) * g.pitch;
            uint8_t* dst = bitmap + static_cast<ptrdiff_t>(y) * pitch;
            for (int col = 0; col < static_cast<int>(g.width); ++col) {
                const int x = left + col;
                if (x < 0 || x >= width) continue;
                uint8_t* p = dst + 4 * x;
                const uint8_t v = std::max(p[0], src[col]);
                p[0] = p[1] = p[2] = v;
            }
        }
        pen += glyph->advance.x;
    }
    return true;
}
