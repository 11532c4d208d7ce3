// Game pads over SDL. A pad that SDL's GameController mapping database knows (its built-in
// mappings, SDL_GAMECONTROLLERCONFIG, and any mapping file added here) is read as a controller:
// left stick, D-pad (whether the pad has a hat or buttons for it) and SDL's named buttons. Every
// other device is seen the way USB HID describes it, over SDL's joystick API: a device list with
// each device's primary usage page and usage, and per device a list of input elements with usage
// page, usage, logical range and current value. SDL axis 0 is X (usage 0x30), axis 1 is Y (0x31),
// the rest follow from Z (0x32); SDL buttons 0..31 are buttons 1..32 (page 9); each hat is a hat
// switch (usage 0x39, logical range 0..7 clockwise from up, 8 when released).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A device reference: never 0.
using HidDevice = int32_t;

inline constexpr int HID_PAGE_GENERIC_DESKTOP = 1;
inline constexpr int HID_PAGE_BUTTON = 9;
inline constexpr int HID_USAGE_MOUSE = 2;
inline constexpr int HID_USAGE_JOYSTICK = 4;
inline constexpr int HID_USAGE_GAMEPAD = 5;
inline constexpr int HID_USAGE_KEYBOARD = 6;
inline constexpr int HID_USAGE_X = 0x30;
inline constexpr int HID_USAGE_Y = 0x31;
inline constexpr int HID_USAGE_HAT_SWITCH = 0x39;
inline constexpr int32_t HID_HAT_RELEASED = 8;

struct HidDeviceEntry {
    HidDevice device;  // 0 when the device could not be opened
    int usagePage;
    int usage;
    bool mapped;  // opened as a controller through the mapping database
};

// A mapped pad's controls: the left stick (-32768..32767, y growing downward), the D-pad, and
// SDL's controller buttons in its order, A, B, X, Y, Back, Guide, Start, left and right stick,
// left and right shoulder, D-pad up, down, left, right, and the extra buttons after them.
inline constexpr int PAD_BUTTON_COUNT = 21;
inline constexpr int PAD_BUTTON_A = 0;
inline constexpr int PAD_BUTTON_B = 1;
inline constexpr int PAD_BUTTON_START = 6;
struct PadControls {
    int32_t leftX, leftY;
    bool up, down, left, right;
    uint8_t buttons[PAD_BUTTON_COUNT];
};

struct HidElement {
    int usagePage;
    int usage;
    int32_t logicalMin, logicalMax;
    int32_t value;
};

// Opens every attached device and lists it in the platform's order. False when there is no
// device list at all (the joystick service could not start).
bool hid_device_list(std::vector<HidDeviceEntry>& devices);

// Whether the device is still attached.
bool hid_device_valid(HidDevice device);

// The device's input elements with their values read now.
void hid_read_elements(HidDevice device, std::vector<HidElement>& elements);

// A mapped device's controls read now; false for a device that is not mapped or gone.
bool hid_read_pad(HidDevice device, PadControls& controls);

// Whether devices were attached or removed since the last hid_device_list: the attached devices
// are not the ones that list saw. False while the joystick service has not started.
bool hid_devices_changed();

// Adds the controller mappings of a file in SDL's gamecontrollerdb.txt format before devices
// are listed: at most `limit` of the lines for this platform (SDL ignores the others), in file
// order; *skipped (when given) tells how many more there were. Returns the number of mappings
// added, or -1 when the file cannot be read (a missing file is not an error for the game).
// Starts the joystick service.
int hid_add_pad_mappings(const char* path, int limit, int* skipped);

// Gives up this program's hold on the device.
void hid_close_device(HidDevice device);

// Ends the joystick service once no device is open any more.
void hid_shutdown();

// --- Software pads -----------------------------------------------------------------------------
// A pad that exists only in this program (SDL's virtual joystick), for tests and demos. Attach
// returns a pad number for the setters, or 0 when none could be made. Values are SDL's: axes
// -32768..32767, buttons 0 or 1, hats as the hat switch positions above. A pad of the
// controller kind with at least 6 axes, 15 buttons and no hat gets SDL's mapping for virtual
// controllers (buttons in SDL's controller order, D-pad as buttons 11..14); any other pad is left
// unmapped unless a mapping for its GUID was added.
int hid_attach_virtual_pad(int axes, int buttons, int hats, bool controller = false);
// The GUID text of a virtual pad as a mapping line names it; empty for an unknown pad.
std::string hid_virtual_pad_guid(int pad);
void hid_set_virtual_axis(int pad, int axis, int32_t value);
void hid_set_virtual_button(int pad, int button, int pressed);
void hid_set_virtual_hat(int pad, int hat, int32_t position);
void hid_detach_virtual_pad(int pad);
