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

// The balloon's movement limits: its x relative to the view and the height of the top edge of
// its 64-unit square.
inline constexpr float BALLOON_MIN_X = 10;
inline constexpr float BALLOON_MAX_X = 566;
inline constexpr float BALLOON_MIN_Y = 79;
inline constexpr float BALLOON_MAX_Y = 465;
// The horizontal speed limit, units per frame either way.
inline constexpr float BALLOON_MAX_SPEED_X = 10;
// Where each run puts the balloon (x relative to the view).
inline constexpr float BALLOON_START_X = 693;
inline constexpr float BALLOON_START_Y = 256;
// The health each run starts with; the string shows it.
inline constexpr int START_HEALTH = 10;
// The string's anchor lies this share of the balloon image's height from the image's centre;
// shots leave from the same distance.
inline constexpr float STRING_ANCHOR_SHARE = 0.4f;

// Horizontal speed limit, movement, wobble phase and position limits.
void move_balloon();

// Tilt, wobble offset and world position; after the camera has moved.
void update_balloon_pose();

// Moves the string points after the balloon.
void update_string();

// Start-up: the movement limits, the boosts at 1, and the sizes of a balloon image of the given
// width and height (the start-up's sprite number 0).
void set_balloon_limits(int imageWidth, int imageHeight);

// Run start: balloon position and motion (tilt and wobble included) back to the start.
void start_balloon();

// Run start, once health is set: a fresh string hanging straight down from under the balloon,
// 1 + 3 x (health - 1) points 7.5 apart.
void lay_out_string();
