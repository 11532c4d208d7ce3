// The frame loop, the only driver of the game. Motion is a fixed amount per world step; only
// timers, animation and the 500 ms music beat read the clock, once per step. Two paces:
// - classic (the desktop's default): one pass is one frame and one step, its phases in a fixed
//   order, with a 10 ms wait; the pace follows the frame rate;
// - steady (--steady): STEPS_PER_SECOND steps a second on the schedule of steady_pace.h, the
//   picture drawn at the display's rate between the last two steps (picture_blend.h).
// Either way a step is the same: the input devices' view, one world step with that input
// record (run_world_step) and then the toggle and quit keys (handle_keys).
#pragma once

#include <cstdint>

#include "shell/replay_file.h"
#include "shell/steady_pace.h"
#include "world/world_frame.h"

// Runs frames at the chosen pace until game.quitRequested is set or a termination signal
// arrived.
void run_frame_loop();
// One pass of that loop: a frame, or a held pass while paused or hidden. False, without a
// pass, once the game is to end. The browser's page calls it once per display frame.
bool run_loop_pass();

// One frame of the classic pace.
void run_frame();

// The pace the loop runs the world at, as a replay names it.
ReplayPace game_pace();

// One display frame of the steady pace at this clock reading, without presenting: the window
// events, the steps due on the schedule (each with the keys after it), then the picture at the
// weight the schedule gives. A new run is never blended with the run before it. Steps stop
// early when the run is held or the game is to quit; they are then still due. The desktop
// calls it through run_steady_pass once per display frame, as the browser does from its
// animation frames.
void run_steady_frame(StepSchedule& schedule, int64_t nowUs);

// One world step with this input record: noted in the run's recording while one is made
// (record_step), update_frame, then what moves with every step on the screen: the score text slides
// in, backdrop blocks left behind come round again, the centre message types on or goes. Everything
// of a step that is not a key's doing.
void run_world_step(const FrameInput& input);

// The world's part of a step, without devices or drawing: the world's steps, the consequences
// of a touch (game over when health runs out), the retry prompt and the distance and record.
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
// Drawing changes nothing of the game.
void draw_frame();
// The sky colour of this frame: white during the intro, else the tints dimmed within the beat.
int sky_colour();
