// The screen's GL context: one double-buffered OpenGL ES 3.0 context at a time (the subset
// WebGL 2 also has), made on a host window, with the pixel coordinate set-up every drawing
// module relies on (a view in pixels with the origin bottom-left, drawn by gl_draw's quad
// program).
#pragma once

#include <cstdint>

#include "platform/video.h"

// The texture target every sprite uses: GL_TEXTURE_2D, addressed in texels by the quad
// program.
inline constexpr uint32_t SPRITE_TEXTURE_TARGET = 0x0DE1;

// Makes the context on the window and makes it current; false (and no context) on failure,
// also when the driver cannot run the quad program.
bool create_gl_context(HostWindow window);
void destroy_gl_context();
bool gl_context_exists();
// Whether the context is OpenGL ES (else a desktop core context, where the driver has no ES).
bool gl_context_is_es();

// Sets the viewport and a scissor box to the rectangle (x, y, width, height) of the drawable,
// in GL's bottom-left pixel coordinates, with width x height pixels on it for the quads.
// Clears colour and depth.
void set_up_gl_view(int x, int y, int width, int height);

// Clears the colour buffer (within the view) to the colour.
void clear_gl_colour(float red, float green, float blue, float alpha);

// 0: present at once; 1: wait for the display's vertical refresh; -1: wait for it unless the
// frame is late (adaptive). False if refused.
bool set_gl_swap_interval(int interval);

// Presents the back buffer of the context's window.
void swap_gl_buffers();

// Reads one RGBA pixel of what is being drawn (the back buffer, or the offscreen picture while
// there is one) at GL coordinates (x, y), row 0 at the bottom.
uint32_t read_gl_pixel(int x, int y);

// Size in pixels of the drawable of the context's window: what a frame covers when presented.
bool gl_drawable_size(int* width, int* height);

// An offscreen picture of width x height 8-bit RGBA pixels. While it exists every clear, draw
// and read goes to it instead of the window, and present_gl_offscreen shows it. Replaces an
// earlier one; false (and none) when the driver refuses the size.
// It goes with the context. Set the view again after making or dropping one.
bool create_gl_offscreen(int width, int height);
void destroy_gl_offscreen();
bool gl_offscreen_exists();

// Presents the offscreen picture stretched (linearly filtered) onto the rectangle (x, y, width,
// height) of the drawable, in GL's bottom-left coordinates, with black everywhere around it.
// Drawing then goes on into the picture, whose contents stay.
void present_gl_offscreen(int x, int y, int width, int height);
