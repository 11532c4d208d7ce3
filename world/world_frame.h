// One frame of the world, its steps in the order the game's frame runs them: the intro, or the
// music loop and the steering and moving of the balloon, the camera (the world grows when it
// passes the spawn mark), the balloon's pose, firing, the shots, the string, the clock and the
// music beat, and the object pass. The world reads no device: the shell hands it the frame's input
// as a plain record, so the game loop, the benchmarks and the tests all run the same steps.
#pragma once

#include <cstdint>

#include "world/balloon.h"

// What the world needs to know about one frame from outside.
struct FrameInput {
    // The arrow keys and game pad 0 while the balloon is steered (see balloon_is_steered); all
    // false otherwise.
    SteeringInput steering;
    // The fire control is held.
    bool fire = false;
    // The clock reading of this frame. The world takes it over after the string step, so the
    // steps before that still see the previous frame's time.
    int32_t now = 0;
};

// Whether this frame steers the balloon: playing, neither the intro nor the game-over state.
// Only then does a release of a steering key count (as the first tap of a double tap).
bool balloon_is_steered();

// During the intro (game.intro 1) the balloon hangs at world x 690 while the view scrolls
// toward it; once it reaches the middle of the view the intro ends and the run is on: the music
// and "wind" start.
void update_intro();

// After the intro: starts the music again once its length has passed since it last started,
// while playing (not in game over). Without audio nothing restarts.
void loop_music();

// After the intro: the player steers (not in game over) and the balloon moves.
void steer_and_move_balloon(const SteeringInput& steering);

// Takes over the frame's clock reading and moves the beat; a new beat after the intro picks new
// sky tints (one of seven pale colours, each component 205 or 255, never all 205).
void update_clock_and_beat(int32_t now);

// Every world step of one frame, in order. Touches found by the object pass are left in
// game.hitThisFrame for apply_touch.
void update_world(const FrameInput& input);
