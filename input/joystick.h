// Game pads and joysticks: found once with examine_joysticks (numbered 0, 1, ... in the
// platform's device order) and read on demand. joystick_x and joystick_y give -1, 0 or 1 by the
// halves rule: at or below half the axis minimum is -1, at or above half the maximum is 1. A
// pressed D-pad steers too and wins over the stick. Buttons are numbered 1..32.
#pragma once

#include <cstdint>
#include <span>

#include "platform/joystick.h"

// One joystick, the element of the joysticks' table (live while device is non-zero).
struct JoystickState {
    HidDevice device;
    int32_t x, xMin, xMax;
    int32_t y, yMin, yMax;
    uint8_t buttons[32];  // button n at index n - 1: 1 pressed, 0 released
};

// Forgets earlier joysticks and numbers the ones attached now; returns how many there are.
int examine_joysticks();

// Reads joystick n's axes and buttons; 1 if read, 0 if n holds no joystick or it is gone (the
// last values then stay).
int read_joystick(int n);

// -1 left, 0, 1 right (and -1 up, 1 down) from the last reading; 0 without a joystick.
int joystick_x(int n);
int joystick_y(int n);

// Button 1..32 from the last reading: 1 pressed; 0 without a joystick or for other numbers.
int joystick_button(int n, int button);

// Releases every joystick record.
void end_joysticks();

// --- The rules, on plain values ---------------------------------------------------------------

// A device counts as a joystick when its primary usage page is generic desktop and it is neither
// a mouse nor a keyboard.
bool is_joystick_device(int usagePage, int usage);

// Stores the X and Y axes and the buttons found in the elements into the state (the last element
// of a usage wins), then lets a pressed hat switch set both axes.
void apply_joystick_elements(JoystickState& state, std::span<const HidElement> elements);

// -1, 0 or 1 for a value in the logical range min..max. An empty range (no such axis) gives 0.
int axis_direction(int32_t value, int32_t min, int32_t max);
