// Writing a screen canvas back onto the frame: what the canvas drew on goes into a texture of
// the screen in the texture's own R, G, B, A format, straight from the canvas's rows, and is
// drawn as opaque quads over the frame. The two commits are the screen canvases' commit
// functions (canvas.h); the screen tells this module when a frame is presented and when its
// context goes.
#pragma once

#include "display/canvas.h"

// For the screen canvas: its pixels (width x height of R, G, B and a fourth byte, rows bottom
// first), the runs it holds and its unwritten boxes, all empty, lent until it is written back. They
// are kept from one canvas to the next while the screen keeps its size. False when memory runs out.
bool lend_screen_canvas_memory(int width, int height, uint8_t** pixels, CanvasRows** held,
                               CanvasBoxes** boxes);

// The screen canvas that copies only what its drawing reaches: writes back only the runs it
// holds, as rectangles of rows with the same pieces, each one quad of the pass's texture: a
// stretch of eight or more pixels of one colour is a piece drawn from a single texel of that
// colour, what lies between such stretches a piece of pixels packed into the texture, all of
// them put in with one upload. The canvas's unwritten boxes are solid pieces as they are,
// never scanned. The sky between what was drawn is neither uploaded nor drawn,
// nor are stretches of the sky's colour where the canvas started from a screen holding only
// its clear colour. With
// keep false, or without an open screen, nothing is drawn. The canvas lets go of the pixels.
void commit_screen(Canvas& canvas, bool keep);

// The plain round trip's canvas: writes all of it back through a texture of its own.
void commit_full_screen(Canvas& canvas, bool keep);

// The frame was presented: its queued drawing is done, both write-back textures are free.
void write_back_frame_presented();

// The screen's context is about to go: frees the write-back textures while it is current, and
// the screen canvases' pixels and runs (those a canvas still has once it is written back).
void release_write_back();
