// Writing a screen canvas back onto the frame: what the canvas drew on goes into a texture of
// the screen in the texture's own R, G, B, A format, straight from the canvas's rows, and is
// drawn as opaque quads over the frame. The two commits are the screen canvases' commit
// functions (canvas.h); the screen tells this module when a frame is presented and when its
// context goes.
#pragma once

#include "display/canvas.h"

// The screen canvas that copies only what its drawing reaches: writes back the rectangles
// around what each band of rows drew on (bands that run on into each other with the same
// columns as one), each one quad. With keep false, or without an open screen, nothing is
// drawn. The canvas's pixels are freed either way.
void commit_screen(Canvas& canvas, bool keep);

// The plain round trip's canvas: writes all of it back through a texture of its own.
void commit_full_screen(Canvas& canvas, bool keep);

// The frame was presented: its queued drawing is done, both write-back textures are free.
void write_back_frame_presented();

// The screen's context is about to go: frees the write-back textures while it is current.
void release_write_back();
