// The level: reading the level script from the embedded data and placing its objects, the ten
// backdrop blocks with their parallax and recycling, the ground strip, and start_run, which
// puts level, player and run state back to their start and begins a run with its intro.
#pragma once

// Places the objects of level game.levelNumber, makes the backdrop, then calls start_run.
void load_level();

// Starts a run: camera, sky, messages, the balloon and its string, a new backdrop colouring
// and spacing, world objects back to their places, the spawn threshold, the run clock.
void start_run();

// Recolours and respaces the backdrop blocks from p = 0 (widths, heights, depths stay).
void respace_backdrop();

// A random backdrop colour: three draws of random(192) for the high, middle and low byte.
int random_backdrop_colour();

// Screen x of a backdrop block's left edge for a camera at cameraX: the depth turns world x
// into parallax.
float backdrop_screen_x(float x, float depth, float cameraX);

// Once per world step: the backdrop blocks that passed out of view on the left come round
// again further on, in a new colour.
void recycle_backdrop();

// Draws the backdrop blocks on the current canvas as seen from the camera as drawn, then the
// ground strip. Part of the flat drawing pass.
void draw_backdrop();
