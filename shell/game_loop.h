// The frame loop, the only driver of the game: one pass is one frame, its phases in a fixed
// order. Motion is a fixed amount per frame; only timers, animation and the 500 ms music beat
// read the clock, once per frame.
#pragma once

#include "world/world_frame.h"

// Runs frames until game.quitRequested is set or a termination signal arrived.
void run_frame_loop();

// One frame.
void run_frame();

// The frame's updates, without devices or drawing: the world's steps, the consequences of a
// touch (game over when health runs out), the retry prompt and the distance and record.
void update_frame(const FrameInput& input);

// Phases that other phases and tests use on their own.
// Window events until none is left; the close box sets game.quitRequested.
void pump_window_events();
// Steps 13 to 15 of a frame: clears the sky, runs the flat pass and the transformed-sprite
// pass. Returns whether the sprite pass could start (the centre message waits for one that did).
bool draw_world_picture();
// The flat pass alone, on the screen canvas: backdrop and ground strip, texts, the string.
void draw_flat_pass();
// The frame's whole picture, not yet presented: draw_world_picture, then the centre message.
void draw_frame();
// The sky colour of this frame: white during the intro, else the tints dimmed within the beat.
int sky_colour();
