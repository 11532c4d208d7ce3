// The player's balloon and its string: steering with double-tap boosts, movement limits,
// tilt, wobble and world position, the string's follow rule, and the balloon's part of start-up
// and of every run start. The balloon's x is kept relative to the camera (game.balloonX).
#pragma once

// One frame's steering input: held directions and whether a key of each axis was let go.
struct SteeringInput {
    bool left = false, right = false, up = false, down = false;
    bool horizontalReleased = false, verticalReleased = false;
};

// Changes the velocities from the input; the double tap within 300 ms of a release boosts.
void steer_balloon(const SteeringInput& input);

// Horizontal speed limit, movement, wobble phase and position limits.
void move_balloon();

// Tilt, wobble offset and world position; after the camera has moved.
void update_balloon_pose();

// Moves the string points after the balloon.
void update_string();

// Start-up: the movement limits, the boosts at 1 and the sizes read from sprite number 0.
void set_balloon_limits();

// Run start: balloon position and motion (tilt and wobble included) back to the start.
void start_balloon();

// Run start, once health is set: a fresh string hanging straight down from under the balloon,
// 1 + 3 x (health - 1) points 7.5 apart.
void lay_out_string();
