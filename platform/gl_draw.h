// Thin GL layer for the display modules: 2D textures of 8-bit R, G, B, A texels (create,
// upload, read back, delete), frame-buffer read-back, and textured quads drawn by one small
// shader program, with alpha blending. Only the OpenGL ES 3.0 subset is used, which is also
// WebGL 2's: the same calls run on a desktop GL ES 3 context and in a browser.
//
// Texture coordinates are texels (pixels of the texture, row 0 at the bottom), as the drawing
// modules think of them; the quad program makes them the texture's own. Every texture made or
// filled here samples its nearest texel and clamps at its edges. All calls need the screen's
// GL context to be current on the calling thread.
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
// (1 = tightly packed, 4 = rows padded to a multiple of 4 bytes). The GL itself only ever sees
// R, G, B, A: 3-component rows are widened (alpha opaque) on the way in and narrowed on the
// way out, which costs a pass over the pixels; the per-frame paths use 4 components.
struct GlPixels {
    int components;
    int alignment;
};

// Replaces the texture's image with width x height pixels, rows bottom first: an RGBA texture
// whose alpha is opaque where the rows have 3 components. Returns false on a GL error (or
// when memory for widening runs out).
bool gl_upload_texture(uint32_t texture, int width, int height, const uint8_t* pixels,
                       GlPixels layout);

// Reads the whole width x height texture (rows bottom first) into out, through a framebuffer
// that has it attached. Returns false on a GL error.
bool gl_read_texture(uint32_t texture, int width, int height, uint8_t* out, GlPixels layout);

// Reads the rectangle whose lower-left corner is at (x, y) of what is being drawn (the back
// buffer, or the offscreen picture while there is one), rows bottom first. Returns false on a
// GL error.
bool gl_read_frame(int x, int y, int width, int height, uint8_t* out, GlPixels layout);

// Reads the rectangle at (x, y) of what is being drawn as R, G, B, A bytes into rows that lie
// rowPixels pixels apart in memory, bottom row first, out pointing at its first pixel.
bool gl_read_frame_rows(int x, int y, int width, int height, uint8_t* out, int rowPixels);

// Makes the texture's image width x height RGBA texels (contents undefined).
bool gl_allocate_texture(uint32_t texture, int width, int height);
// Replaces the rectangle at (x, y) of the texture with R, G, B, A pixels whose rows (bottom
// first) lie rowPixels pixels apart in memory: the texture's own format, taken as it is.
// Returns false on a GL error.
bool gl_update_texture(uint32_t texture, int x, int y, int width, int height, const uint8_t* rgba,
                       int rowPixels);

// Waits until the GL has done everything asked of it (for measuring).
void gl_finish();

// A quad of the width x height texture: corners in context pixels (x, y pairs) and texel
// coordinates, in the order lower-left, lower-right, upper-right, upper-left. blend: the texels,
// their alpha multiplied by alpha, go over what is there (source-alpha over
// one-minus-source-alpha); otherwise they replace it, opaque, and alpha is not used.
// Quads in a row with the same texture, size, blending and alpha are queued and drawn as one
// call, in their order, two triangles each as a fan of the corners would make them: before any
// other call of this layer or the context module does its work (each calls gl_flush_quads), so
// what is drawn and read back is as if each quad had been drawn at once. A texture must not be
// changed by anything but this layer while a quad of it may be queued.
void gl_draw_quad(uint32_t texture, int width, int height, const float corners[8],
                  const float texels[8], float alpha, bool blend);

// Draws the queued quads now (nothing without a quad program).
void gl_flush_quads();

// Draws the queued quads and turns blending off at the end of a pass of quads.
void gl_end_quads();

// For the context module. The quad program is made with each new current context (false when
// the driver refuses it) and deleted while that context is still current, before it goes; the
// view tells it the size in pixels of what it draws on, with the origin at its bottom left.
bool gl_make_quad_program();
void gl_delete_quad_program();
void gl_set_quad_view(int width, int height);
