// Thin GL layer for the display modules: rectangle textures (create, upload, read back, delete),
// frame-buffer read-back and write-back, and textured quads with alpha blending. Every texture
// holds 8-bit RGBA texels addressed in pixels, row 0 at the bottom. All calls need the screen's
// GL context to be current on the calling thread.
#pragma once

#include <cstdint>

// A new texture name, or 0 when the context gives none.
uint32_t gl_new_texture();
void gl_delete_texture(uint32_t texture);
