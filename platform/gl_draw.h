// Thin GL layer for the display modules: rectangle textures (create, upload, read back, delete),
// frame-buffer read-back, textured quads with alpha blending, and the end-of-pass state. Every
// texture holds 8-bit texels addressed in pixels, row 0 at the bottom. All calls need the
// screen's GL context to be current on the calling thread.
#pragma once

#include <cstdint>

// A new texture name, or 0 when the context gives none.
uint32_t gl_new_texture();
void gl_delete_texture(uint32_t texture);

// The largest width or height a texture may have (0 without a context).
int gl_max_texture_size();

// Forgets pending GL errors; gl_ok tells whether none was raised since.
void gl_clear_errors();
bool gl_ok();

// Pixel rows in memory: components per pixel (3 = R, G, B; 4 = R, G, B, A) and row alignment
// (1 = tightly packed, 4 = rows padded to a multiple of 4 bytes).
struct GlPixels {
    int components;
    int alignment;
};

// Replaces the texture's image with width x height pixels, rows bottom first. A 3-component
// upload makes an RGB texture, whose alpha reads as opaque. nearest: also set the minification
// and magnification filters to nearest. Returns false on a GL error.
bool gl_upload_texture(uint32_t texture, int width, int height, const uint8_t* pixels,
                       GlPixels layout, bool nearest);

// Reads the whole texture (rows bottom first) into out. Returns false on a GL error.
bool gl_read_texture(uint32_t texture, uint8_t* out, GlPixels layout);

// Reads the rectangle whose lower-left corner is at (x, y) of the current read buffer (the back
// buffer), rows bottom first. Returns false on a GL error.
bool gl_read_frame(int x, int y, int width, int height, uint8_t* out, GlPixels layout);

// Rows of 8-bit B, G, R, A texels: the order GL drivers keep their textures and frames in,
// which they take and give without converting each pixel.
//
// Makes the texture's image width x height such texels (contents undefined), nearest filtered,
// stored in that order where the driver can: the internal format is left to it, told only the
// order the uploads come in.
bool gl_allocate_texture_bgra(uint32_t texture, int width, int height);
// Replaces the rectangle at (x, y) of the texture with pixels whose rows (bottom first) lie
// rowPixels pixels apart in memory. Returns false on a GL error.
bool gl_update_texture_bgra(uint32_t texture, int x, int y, int width, int height,
                            const uint8_t* bgra, int rowPixels);

// Reads the rectangle at (x, y) of the current read buffer as R, G, B bytes into rows that lie
// rowPixels pixels apart in memory, bottom row first, out pointing at its first pixel.
bool gl_read_frame_rgb_rows(int x, int y, int width, int height, uint8_t* out, int rowPixels);

// Waits until the GL has done everything asked of it (for measuring).
void gl_finish();

// A quad of the texture: corners in context pixels (x, y pairs) and texel coordinates, in the
// order lower-left, lower-right, upper-right, upper-left, drawn at depth 0 with the colour
// (1, 1, 1, alpha). blend: source-alpha over one-minus-source-alpha, else blending off.
void gl_draw_quad(uint32_t texture, const float corners[8], const float texels[8], float alpha,
                  bool blend);

// Turns blending off and the colour back to opaque white. Texture filtering is left alone: it
// is a texture's own, set when its pixels are uploaded.
void gl_end_quads();
