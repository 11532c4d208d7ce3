// The joystick rules on plain values: the record of one joystick and how a device's readings,
// raw elements or a mapped pad's controls, fill it and steer. The joysticks' table keeps one
// record per device; the tests drive the rules with made-up readings.
#pragma once

#include <cstdint>
#include <span>

#include "platform/joystick.h"

// One joystick, the element of the joysticks' table (live while device is non-zero).
struct JoystickState {
    HidDevice device;
    bool mapped;  // read by its controls through the mapping database
    int32_t x, xMin, xMax;
    int32_t y, yMin, yMax;
    uint8_t buttons[32];    // button n at index n - 1: 1 pressed, 0 released
    uint8_t startSeenHeld;  // Start was seen pressed, its release not reported yet
};

// A device counts as a joystick when its primary usage page is generic desktop and it is neither
// a mouse nor a keyboard.
bool is_joystick_device(int usagePage, int usage);

// Stores the X and Y axes and the buttons found in the elements into the state (the last element
// of a usage wins), then lets a pressed hat switch set both axes.
void apply_joystick_elements(JoystickState& state, std::span<const HidElement> elements);

// Stores a mapped pad's controls: the left stick as X and Y in -32768..32767, a pressed D-pad
// direction as full deflection (it wins over the stick), SDL's buttons as buttons 1..21.
void apply_pad_controls(JoystickState& state, const PadControls& controls);

// -1, 0 or 1 for a value in the logical range min..max. An empty range (no such axis) gives 0.
int axis_direction(int32_t value, int32_t min, int32_t max);
