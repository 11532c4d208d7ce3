// Game pads and joysticks: found with examine_joysticks (numbered 0, 1, ... in the platform's
// device order), followed as they come and go with update_joysticks, and read on demand.
// joystick_x and joystick_y give -1, 0 or 1 by the halves rule: at or below half the axis
// minimum is -1, at or above half the maximum is 1. A pressed D-pad steers too and wins over the
// stick. Buttons are numbered 1..32.
//
// A pad that SDL's mapping database knows is read by its named controls: the left stick is the
// X and Y axis, the D-pad (a hat or buttons, as the mapping says) steers, and the buttons are
// SDL's controller buttons in order, so A is button 1, B is button 2 and Start is button 7
// (joystick_start_released). Any other device keeps the raw rules: axis 0 is X, axis 1 is Y,
// its buttons 1..32 in the device's order, a pressed hat wins over the stick.
#pragma once

// Forgets earlier joysticks and numbers the ones attached now; returns how many there are.
int examine_joysticks();

// Follows the devices: when pads were attached or removed since the devices were last listed,
// examines them again (a removed pad's record is gone at once). Returns the number of joysticks.
// Meant to run once per frame before the pad is read; cheap when nothing changed.
int update_joysticks();

// The most mapping lines a pad mapping file gives: SDL takes each in a time that grows with the
// number it already has, and SDL's own community file holds far fewer for one platform.
inline constexpr int MAX_PAD_MAPPINGS = 2000;

// Adds the pad mappings of a file in SDL's gamecontrollerdb.txt format (lines for other
// platforms are skipped), the first MAX_PAD_MAPPINGS of them; *skipped (when given) is set to
// the number of mapping lines after those, which are left out. Call before examine_joysticks.
// Returns how many were added, -1 when the file is missing, unreadable, not a regular file or
// over 4 MiB.
int load_pad_mappings(const char* path, int* skipped = nullptr);

// Reads joystick n's axes and buttons; 1 if read, 0 if n holds no joystick or it is gone (the
// last values then stay).
int read_joystick(int n);

// -1 left, 0, 1 right (and -1 up, 1 down) from the last reading; 0 without a joystick.
int joystick_x(int n);
int joystick_y(int n);

// Button 1..32 from the last reading: 1 pressed; 0 without a joystick or for other numbers.
int joystick_button(int n, int button);

// 1 once after Start of a mapped pad went up, when an earlier call saw it pressed (the key
// release rule, on the readings); 0 for unmapped devices and numbers without a joystick.
int joystick_start_released(int n);

// Releases every joystick record.
void end_joysticks();
