// A small modal colour picker window of our own (SDL window and software renderer). The player
// picks hue on a vertical bar and saturation and value on a square, with the mouse or the keys:
// arrows move in the square (Shift: ten steps), Page Up / Page Down move the hue, Return or OK
// confirms, Escape, Cancel or the close box cancel, and so does a termination signal
// (quit_signals.h), so that the game can go on to quit. The new colour is shown beside the colour
// the picker started from. Runs on the main thread until answered; other windows' events that
// arrive meanwhile are handed back to the queue when it ends.
#pragma once

#include <cstdint>

// Components are 16-bit (an 8-bit value c is passed as c * 256) and come back the same way.
// Returns true and the chosen colour when confirmed, false when cancelled or when the window
// could not be opened.
bool pick_colour(const char* title, uint16_t* red, uint16_t* green, uint16_t* blue);

// Layout of the picker window, in pixels of its content, for its users and tests.
namespace picker_layout {
inline constexpr int WIDTH = 341, HEIGHT = 205;
inline constexpr int SQUARE_X = 12, SQUARE_Y = 12, SQUARE_SIZE = 181;  // saturation x, value y
inline constexpr int HUE_X = 205, HUE_Y = 12, HUE_WIDTH = 24, HUE_ROWS = 180;  // 2 degrees a row
inline constexpr int SIDE_X = 241, SIDE_WIDTH = 88;
inline constexpr int NEW_Y = 12, NEW_HEIGHT = 44;  // the colour being picked
inline constexpr int OLD_Y = 56, OLD_HEIGHT = 28;  // the colour the picker started from
inline constexpr int OK_Y = 125, CANCEL_Y = 159, BUTTON_HEIGHT = 34;
}  // namespace picker_layout
